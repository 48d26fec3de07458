#pragma once

#include "tvcConventions.h"

class guiMessangerEngine;

// Reaches the messaging engine from its dialogs and pickers, which never own it.
#pragma push_macro("TVC_REVISION")
#undef TVC_REVISION
#define TVC_REVISION "$Revision: 2181 $"
TVC_HOLDER(guiMessangerEngine);
#pragma pop_macro("TVC_REVISION")
