#pragma once

#include "tvcConventions.h"

class krnMessangerEngine;

// Reaches the messaging business engine that the messaging GUI engine owns.
#pragma push_macro("TVC_REVISION")
#undef TVC_REVISION
#define TVC_REVISION "$Revision: 2982 $"
TVC_HOLDER(krnMessangerEngine);
#pragma pop_macro("TVC_REVISION")
