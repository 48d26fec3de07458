#pragma once

#include "absConnection.h"
#include "absTreeList.h"

#include <list>
#include <string>

// Answers what the workstation holds right now: its authenticated
// connections, the trees it is logged in to and the servers those trees
// know. Nothing is cached; every call asks the client libraries afresh, so
// logins made meanwhile by any program of the workstation show at once.
// Made on the stack for one operation; what the libraries throw passes on.
class krnConnectionEngine {
public:
    krnConnectionEngine();
    virtual ~krnConnectionEngine();

    // One element per authenticated connection, in the library's order. Tree,
    // context, user and address are filled for tree-authenticated ones only.
    // A connection that cannot be read is traced and listed with what could
    // be read; only a failure to list the connections at all passes on.
    std::list<absConnection> getConnectionList();
    // The servers the trees of the tree-authenticated connections know,
    // sorted byte-wise, one name per search hit.
    std::list<std::string> retrieveAllServersList();
    // The same for the one tree: the servers its own directory lists.
    std::list<std::string> retrieveServersListOfTree(const std::string& treeName);
    absTreeList getConnectedTrees();

private:
    // The servers of every tree-authenticated connection's tree, or of the named tree only.
    std::list<std::string> retrieveServersOf(const std::string* treeName);
    void Initialize();
    void Terminate();
};
