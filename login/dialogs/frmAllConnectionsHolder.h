#pragma once

#include "tvcConventions.h"

class frmAllConnections;

// Lets the login engine keep its connections dialog.
#pragma push_macro("TVC_REVISION")
#undef TVC_REVISION
#define TVC_REVISION "$Revision: 2982 $"
TVC_HOLDER(frmAllConnections);
#pragma pop_macro("TVC_REVISION")
