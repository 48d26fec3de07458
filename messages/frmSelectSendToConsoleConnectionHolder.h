#pragma once

#include "tvcConventions.h"

class frmSelectSendToConsoleConnection;

// Lets the messaging engine keep its connection chooser for console messages.
#pragma push_macro("TVC_REVISION")
#undef TVC_REVISION
#define TVC_REVISION "$Revision: 2181 $"
TVC_HOLDER(frmSelectSendToConsoleConnection);
#pragma pop_macro("TVC_REVISION")
