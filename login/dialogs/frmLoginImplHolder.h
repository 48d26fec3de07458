#pragma once

#include "tvcConventions.h"

class frmLoginImpl;

// Reaches the login dialog that a GUI login engine keeps.
TVC_HOLDER_REVISION(frmLoginImpl, "$Revision: 2982 $");
