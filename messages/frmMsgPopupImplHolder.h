#pragma once

#include "tvcConventions.h"

class frmMsgPopupImpl;

// Reaches the received-message popup that the messaging engine owns.
#pragma push_macro("TVC_REVISION")
#undef TVC_REVISION
#define TVC_REVISION "$Revision: 2181 $"
TVC_HOLDER(frmMsgPopupImpl);
#pragma pop_macro("TVC_REVISION")
