#pragma once

#include "tvcConventions.h"

class frmLoginImpl;

// Reaches the login dialog that a GUI login engine keeps.
#pragma push_macro("TVC_REVISION")
#undef TVC_REVISION
#define TVC_REVISION "$Revision: 2982 $"
TVC_HOLDER(frmLoginImpl);
#pragma pop_macro("TVC_REVISION")
