#pragma once

#include "tvcConventions.h"

class frmChangePassImpl;

// Reaches the change-password dialog that a GUI login engine keeps.
#pragma push_macro("TVC_REVISION")
#undef TVC_REVISION
#define TVC_REVISION "$Revision: 2982 $"
TVC_HOLDER(frmChangePassImpl);
#pragma pop_macro("TVC_REVISION")
