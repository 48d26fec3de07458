#pragma once

#include "tvcConventions.h"

class guiOptionsEngine;

// Reaches the GUI options engine; the tray engine deletes the engine itself.
TVC_HOLDER(guiOptionsEngine);
