#pragma once

#include "tvcConventions.h"

class frmLogoutImpl;

// Reaches the logout dialog that a GUI login engine keeps.
TVC_HOLDER_REVISION(frmLogoutImpl, "$Revision: 2982 $");
