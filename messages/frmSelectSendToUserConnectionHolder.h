#pragma once

#include "tvcConventions.h"

class frmSelectSendToUserConnection;

// Lets the messaging engine keep its connection chooser for messages to users.
#pragma push_macro("TVC_REVISION")
#undef TVC_REVISION
#define TVC_REVISION "$Revision: 2181 $"
TVC_HOLDER(frmSelectSendToUserConnection);
#pragma pop_macro("TVC_REVISION")
