#pragma once

#include "tvcConventions.h"

class guiMountEngine;

// Lets the mapping dialogs reach the GUI mount engine that made them.
TVC_HOLDER(guiMountEngine);
