#pragma once

#include "tvcConventions.h"

class frmLogoutImpl;

// Reaches the logout dialog that a GUI login engine keeps.
#pragma push_macro("TVC_REVISION")
#undef TVC_REVISION
#define TVC_REVISION "$Revision: 2982 $"
TVC_HOLDER(frmLogoutImpl);
#pragma pop_macro("TVC_REVISION")
