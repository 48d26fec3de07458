#pragma once

#include "tvcConventions.h"

class guiMessangerEngine;

// Reaches the messaging engine from its dialogs and pickers, which never own it.
TVC_HOLDER_REVISION(guiMessangerEngine, "$Revision: 2181 $");
