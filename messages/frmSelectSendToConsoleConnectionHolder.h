#pragma once

#include "tvcConventions.h"

class frmSelectSendToConsoleConnection;

// Lets the messaging engine keep its connection chooser for console messages.
TVC_HOLDER_REVISION(frmSelectSendToConsoleConnection, "$Revision: 2181 $");
