#pragma once

#include "tvcConventions.h"

class frmSelectContextImpl;

// Reaches the chooser of a user lookup's contexts, which a GUI login engine keeps.
TVC_HOLDER_REVISION(frmSelectContextImpl, "$Revision: 308 $");
