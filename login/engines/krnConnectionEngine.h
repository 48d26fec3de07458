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
    // Whether that list holds the server, in any letter case. Only such a server
    // may be offered the tree's identity: any server can claim any tree.
    bool isServerListedByTree(const std::string& treeName, const std::string& serverName);
    absTreeList getConnectedTrees();

    // What the workstation holds already of a login a program is about to ask for.
    enum class ExistingLogin {
        None,                // a login is still needed
        ServerAuthenticated, // the server's connection is, to the server itself or through its tree
        ServerByTreeLogin,   // it was not; the login to the server's tree has just authenticated it
        TreeLoggedIn,        // no server was asked about, and the tree is logged in to
    };
    struct LoginCheck {
        ExistingLogin login = ExistingLogin::None;
        // The server and tree of the login found; no server for a tree login.
        std::string server;
        std::string tree;
        // A server that still needs a login: its own tree, where that login has to go.
        std::string serverTree;
        bool isLoggedIn() const { return login != ExistingLogin::None; }
    };
    // Looks for the server when one is named, else for the tree (an empty
    // tree finds nothing). A server asked about is answered for itself: a
    // login to some other tree is no answer for it. A server that is not
    // authenticated yet but whose tree the workstation is logged in to is
    // logged in with that tree's identity, as the directory allows, when that
    // tree's directory lists it.
    LoginCheck checkExistingLogin(const std::string& tree, const std::string& server);

private:
    // The servers of every tree-authenticated connection's tree, or of the named tree only.
    std::list<std::string> retrieveServersOf(const std::string* treeName);
    void Initialize();
    void Terminate();
};
