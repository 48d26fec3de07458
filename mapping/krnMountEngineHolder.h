#pragma once

#include "tvcConventions.h"

class krnMountEngine;

// Reaches the business mount engine that the GUI mount engine owns.
TVC_HOLDER(krnMountEngine);
