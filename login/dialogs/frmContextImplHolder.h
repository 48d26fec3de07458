#pragma once

#include "tvcConventions.h"

class frmContextImpl;

// Reaches the context picker that a GUI login engine keeps.
#pragma push_macro("TVC_REVISION")
#undef TVC_REVISION
#define TVC_REVISION "$Revision: 2982 $"
TVC_HOLDER(frmContextImpl);
#pragma pop_macro("TVC_REVISION")
