#pragma once

#include "tvcConventions.h"

class guiLoginEngine;

// Reaches the GUI login engine that owns a dialog of the login family; the
// dialog never deletes it.
TVC_HOLDER_REVISION(guiLoginEngine, "$Revision: 2982 $");
