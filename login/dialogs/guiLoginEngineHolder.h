#pragma once

#include "tvcConventions.h"

class guiLoginEngine;

// Reaches the GUI login engine that owns a dialog of the login family; the
// dialog never deletes it.
#pragma push_macro("TVC_REVISION")
#undef TVC_REVISION
#define TVC_REVISION "$Revision: 2982 $"
TVC_HOLDER(guiLoginEngine);
#pragma pop_macro("TVC_REVISION")
