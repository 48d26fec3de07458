#pragma once

#include "tvcConventions.h"

class frmServersImpl;

// Reaches the server picker that a GUI login engine keeps.
TVC_HOLDER_REVISION(frmServersImpl, "$Revision: 2982 $");
