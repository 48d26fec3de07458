#pragma once

#include "tvcConventions.h"

class frmSelectTreeToChangePassword;

// Lets the login engine keep its tree chooser for password changes.
#pragma push_macro("TVC_REVISION")
#undef TVC_REVISION
#define TVC_REVISION "Undefined"
TVC_HOLDER(frmSelectTreeToChangePassword);
#pragma pop_macro("TVC_REVISION")
