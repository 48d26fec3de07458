#pragma once

#include "tvcConventions.h"

class frmMsgSysConSendImpl;

// Reaches the send-to-console dialog that the messaging engine owns.
#pragma push_macro("TVC_REVISION")
#undef TVC_REVISION
#define TVC_REVISION "$Revision: 2181 $"
TVC_HOLDER(frmMsgSysConSendImpl);
#pragma pop_macro("TVC_REVISION")
