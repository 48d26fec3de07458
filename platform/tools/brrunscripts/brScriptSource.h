#pragma once

#include <cstdint>
#include <string>

namespace simnet {
class Store;
}

// Where the scripts of one user come from: the simulated directory of the
// workstation. Run in this order, as the directory's login does:
//   1. the container's script: "Login Script" of the container that holds the user;
//   2. the profile script: "Login Script" of the profile object named on the command
//      line, or for "<DEFAULT>"/empty of the object the user's "Profile" attribute names;
//   3. the user's script: the local file named on the command line, or for
//      "<DEFAULT>"/empty the user's own "Login Script".
// Throws bcpException when the tree or the user is not in the directory.
class brScriptSource {
public:
    // user: a full name ("alice.Sales.Acme", also with a leading dot or typed as
    // "CN=alice.OU=Sales.O=Acme"), or a name relative to context.
    brScriptSource(simnet::Store& store, const std::string& tree, const std::string& user, const std::string& context);

    const std::string& treeName() const { return m_tree; }         // as the directory spells it
    const std::string& userFullName() const { return m_fullName; } // typeless, dotted
    const std::string& loginName() const { return m_loginName; }   // the leaf name, unescaped
    const std::string& userContext() const { return m_context; }
    std::string fullName() const; // the "Full Name" attribute

    std::string containerScript() const;
    // Throws when a named profile does not exist.
    std::string profileScript(const std::string& profileName) const;
    // Throws when a named file cannot be read.
    std::string userScript(const std::string& loginScriptFile) const;

    // True for a script option that means "the directory's own".
    static bool isDefault(const std::string& option);

private:
    std::string attribute(std::int64_t objectId, const std::string& name) const;
    std::int64_t findObject(const std::string& fullName) const;

    simnet::Store& m_store;
    std::int64_t m_treeId = 0;
    std::int64_t m_userId = 0;
    std::int64_t m_containerId = 0;
    std::string m_tree;
    std::string m_fullName;
    std::string m_loginName;
    std::string m_context;
};
