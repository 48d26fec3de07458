#pragma once

#include "tvcConventions.h"

class frmMsgSendResultImpl;

// Reaches the send-result dialog that the messaging engine owns.
#pragma push_macro("TVC_REVISION")
#undef TVC_REVISION
#define TVC_REVISION "$Revision: 2181 $"
TVC_HOLDER(frmMsgSendResultImpl);
#pragma pop_macro("TVC_REVISION")
