#pragma once

#include "tvcConventions.h"

class frmVariablesImpl;

// Reaches the login-script variables dialog that a GUI login engine keeps.
TVC_HOLDER_REVISION(frmVariablesImpl, "$Revision: 2982 $");
