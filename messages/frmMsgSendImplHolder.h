#pragma once

#include "tvcConventions.h"

class frmMsgSendImpl;

// Reaches the send-message dialog that the messaging engine owns.
TVC_HOLDER_REVISION(frmMsgSendImpl, "$Revision: 2181 $");
