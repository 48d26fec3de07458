#pragma once

#include "tvcConventions.h"

class frmTreesImpl;

// Reaches the tree picker that a GUI login engine keeps.
TVC_HOLDER_REVISION(frmTreesImpl, "$Revision: 2982 $");
