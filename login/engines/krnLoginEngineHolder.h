#pragma once

#include "tvcConventions.h"

class krnLoginEngine;

// Reaches the login engine that a GUI login engine owns.
TVC_HOLDER_REVISION(krnLoginEngine, "$Revision: 3338 $");
