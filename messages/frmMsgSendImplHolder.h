#pragma once

#include "tvcConventions.h"

class frmMsgSendImpl;

// Reaches the send-message dialog that the messaging engine owns.
#pragma push_macro("TVC_REVISION")
#undef TVC_REVISION
#define TVC_REVISION "$Revision: 2181 $"
TVC_HOLDER(frmMsgSendImpl);
#pragma pop_macro("TVC_REVISION")
