#pragma once

#include "tvcConventions.h"

class krnLoginEngine;

// Reaches the login engine that a GUI login engine owns.
#pragma push_macro("TVC_REVISION")
#undef TVC_REVISION
#define TVC_REVISION "$Revision: 3338 $"
TVC_HOLDER(krnLoginEngine);
#pragma pop_macro("TVC_REVISION")
