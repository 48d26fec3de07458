#pragma once

#include "tvcConventions.h"

class frmMsgSendResultImpl;

// Reaches the send-result dialog that the messaging engine owns.
TVC_HOLDER_REVISION(frmMsgSendResultImpl, "$Revision: 2181 $");
