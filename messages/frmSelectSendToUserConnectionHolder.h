#pragma once

#include "tvcConventions.h"

class frmSelectSendToUserConnection;

// Lets the messaging engine keep its connection chooser for messages to users.
TVC_HOLDER_REVISION(frmSelectSendToUserConnection, "$Revision: 2181 $");
