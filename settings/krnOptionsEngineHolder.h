#pragma once

#include "tvcConventions.h"

class krnOptionsEngine;

// Reaches an options engine that somebody else owns.
TVC_HOLDER(krnOptionsEngine);
