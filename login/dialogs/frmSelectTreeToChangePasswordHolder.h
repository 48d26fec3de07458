#pragma once

#include "tvcConventions.h"

class frmSelectTreeToChangePassword;

// Lets the login engine keep its tree chooser for password changes.
TVC_HOLDER_REVISION(frmSelectTreeToChangePassword, "Undefined");
