#pragma once

// The directory service of the network client.

#include "absTreeList.h"
#include "qdsContext.h"
#include "qdsContextHandles.h"
#include "qdsErrorCodes.h"

namespace QDS {

// The trees the workstation is logged in to, each with the full name it is
// logged in as, in the order of the logins.
absTreeList getConnectedTrees();

} // namespace QDS
