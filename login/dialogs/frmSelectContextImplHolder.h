#pragma once

#include "tvcConventions.h"

class frmSelectContextImpl;

// Reaches the chooser of a user lookup's contexts, which a GUI login engine keeps.
#pragma push_macro("TVC_REVISION")
#undef TVC_REVISION
#define TVC_REVISION "$Revision: 308 $"
TVC_HOLDER(frmSelectContextImpl);
#pragma pop_macro("TVC_REVISION")
