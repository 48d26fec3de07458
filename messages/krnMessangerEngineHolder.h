#pragma once

#include "tvcConventions.h"

class krnMessangerEngine;

// Reaches the messaging business engine that the messaging GUI engine owns.
TVC_HOLDER_REVISION(krnMessangerEngine, "$Revision: 2982 $");
