#pragma once

#include "tvcConventions.h"

class frmMsgPopupImpl;

// Reaches the received-message popup that the messaging engine owns.
TVC_HOLDER_REVISION(frmMsgPopupImpl, "$Revision: 2181 $");
