#pragma once

#include "tvcConventions.h"

class krnConnectionEngine;

// Lets an engine keep a connection engine that somebody else owns.
TVC_HOLDER_REVISION(krnConnectionEngine, "$Revision: 3277 $");
