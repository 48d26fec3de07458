#pragma once

#include "tvcConventions.h"

class krnConnectionEngine;

// Lets an engine keep a connection engine that somebody else owns.
#pragma push_macro("TVC_REVISION")
#undef TVC_REVISION
#define TVC_REVISION "$Revision: 3277 $"
TVC_HOLDER(krnConnectionEngine);
#pragma pop_macro("TVC_REVISION")
