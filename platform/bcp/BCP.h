#pragma once

// The core protocol of the network client: connections, references, the
// library's start-up object, and the questions about the workstation's
// connections that need no connection object.

#include "InitUbiq.h"
#include "absTree.h"
#include "bcpAuthenticationState.h"
#include "bcpConnection2.h"
#include "bcpConnectionInfo.h"
#include "bcpConnectionRef.h"
#include "bcpConnectionRefList.h"
#include "bcpErrorCodes.h"

#include <string>

namespace BCP {

// Rewrites a tree name (or the name of a server, which stands for its tree)
// to the tree's stored spelling. NO_SUCH_SERVER (0x8847) when neither exists.
void ResolveTree(std::string* tree);

// True when the workstation holds a connection to the server that is
// authenticated (to the server or through its tree). An unknown server is not.
bool isServerAuthenticated(const std::string& server);

// Every connection of the workstation, oldest first.
bcpConnectionRefList getConnectedReferences();
// The connections to servers of that tree (its name compared ignoring case); none for an unknown tree.
bcpConnectionRefList getConnectedReferences(const absTree& tree);

} // namespace BCP
