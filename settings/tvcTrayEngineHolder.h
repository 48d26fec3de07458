#pragma once

#include "tvcConventions.h"

class tvcTrayEngine;

// Reaches the tray engine without owning it.
TVC_HOLDER(tvcTrayEngine);
