#pragma once

#include "tvcConventions.h"

class frmMsgSysConSendImpl;

// Reaches the send-to-console dialog that the messaging engine owns.
TVC_HOLDER_REVISION(frmMsgSysConSendImpl, "$Revision: 2181 $");
