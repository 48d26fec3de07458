#pragma once

#include "tvcConventions.h"

class frmContextImpl;

// Reaches the context picker that a GUI login engine keeps.
TVC_HOLDER_REVISION(frmContextImpl, "$Revision: 2982 $");
