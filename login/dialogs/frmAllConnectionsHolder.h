#pragma once

#include "tvcConventions.h"

class frmAllConnections;

// Lets the login engine keep its connections dialog.
TVC_HOLDER_REVISION(frmAllConnections, "$Revision: 2982 $");
