#pragma once

#include "tvcConventions.h"

class frmChangePassImpl;

// Reaches the change-password dialog that a GUI login engine keeps.
TVC_HOLDER_REVISION(frmChangePassImpl, "$Revision: 2982 $");
