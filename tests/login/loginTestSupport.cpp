/*
 * Shared fixtures for the login tests: a confirmation double with queued answers, the JSON
 * description of the simulated network, and a workstation that builds that network and points HOME
 * at a temporary directory. The network has two trees, ACME and OTHER. Its users are in distinct
 * states: expired passwords with various grace settings, disabled, address-restricted,
 * connection-limited, and a name with an escaped dot. Among the servers are one marked
 * unreachable, one with no tree and one only claiming ACME. The workstation's query helpers read
 * local connections for a named server from the network's store.
 */
#include "loginTestSupport.h"

#include "QDS.h"

#include <gtest/gtest.h>

namespace tvctest {

// Records each question, then hands out queued answers in first-in, first-out order. When the
// queue is empty it records a test failure and answers ButtonCancel instead of aborting.
int ScriptedConfirm::doConfirmation(std::string message, std::string caption, int kind, int buttons) {
    m_asked.push_back({message, caption, kind, buttons});
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << message;
        return ButtonCancel;
    }
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

// Alice's login script maps her directory on FS1's DATA volume, where she holds trustee rights.
// Erin, limited to one connection, already has one from another station. Dave's only allowed
// address is not the workstation's.
const char* loginTestNetwork() {
    return R"JSON({
  "crypt_cost": 1,
  "workstation": { "address": "10.1.0.15" },
  "trees": [ {
    "name": "ACME", "default_context": "Sales.Acme",
    "objects": [
      { "name": "Acme", "class": "Organization",
        "attribute_rights": [ { "trustee": "admin.Acme", "attribute": "[All Attributes Rights]", "rights": "S" } ] },
      { "name": "Sales.Acme", "class": "Organizational Unit" },
      { "name": "admin.Acme", "class": "User", "password": "admin-pw" },
      { "name": "alice.Sales.Acme", "class": "User", "password": "alice-pw",
        "login_script": "WRITE \"Hello %LOGIN_NAME\"\nMAP ROOT H:=FS1/DATA:home/alice\n",
        "attribute_rights": [ { "trustee": "alice.Sales.Acme", "attribute": "Login Script", "rights": "RW" } ] },
      { "name": "bob.Sales.Acme", "class": "User", "password": "bob-pw", "password_expired": true,
        "grace_logins_limit": 6, "grace_logins": 2 },
      { "name": "gina.Sales.Acme", "class": "User", "password": "gina-pw", "password_expired": true,
        "grace_logins_limit": 6, "grace_logins": 1 },
      { "name": "hank.Sales.Acme", "class": "User", "password": "hank-pw", "password_expired": true,
        "grace_logins_limit": 0 },
      { "name": "ivan.Sales.Acme", "class": "User", "password": "ivan-pw", "password_expired": true,
        "grace_logins_limit": 6, "grace_logins": 0 },
      { "name": "carol.Sales.Acme", "class": "User", "password": "carol-pw", "disabled": true },
      { "name": "dave.Sales.Acme", "class": "User", "password": "dave-pw", "allowed_addresses": ["10.9.9.9"] },
      { "name": "erin.Sales.Acme", "class": "User", "password": "erin-pw", "max_connections": 1 },
      { "name": "frank.Sales.Acme", "class": "User", "password": "frank-pw", "password_minimum_length": 6,
        "password_unique_required": true, "previous_passwords": ["frank-old"],
        "attribute_rights": [ { "trustee": "frank.Sales.Acme", "attribute": "Login Script", "rights": "RW" } ] },
      { "name": "j\\.doe.Sales.Acme", "class": "User", "password": "jdoe-pw" },
      { "name": "Team.Sales.Acme", "class": "Group", "members": ["alice.Sales.Acme"] }
    ] }, {
    "name": "OTHER", "default_context": "Other",
    "objects": [
      { "name": "Other", "class": "Organization" },
      { "name": "olga.Other", "class": "User", "password": "olga-pw",
        "attribute_rights": [ { "trustee": "olga.Other", "attribute": "Login Script", "rights": "RW" } ] }
    ] } ],
  "servers": [
    { "name": "FS1", "tree": "ACME", "context": "Acme", "address": "10.1.0.1", "default_context": "Sales.Acme",
      "volumes": [ { "name": "SYS", "number": 0 },
                   { "name": "DATA", "number": 1,
                     "files": [ { "path": "home/alice", "directory": true, "owner": "alice.Sales.Acme" } ],
                     "trustees": [ { "path": "home/alice", "object": "alice.Sales.Acme", "rights": "RWCEMF" } ] } ] },
    { "name": "Alpha", "tree": "ACME", "address": "10.1.0.3", "volumes": [ { "name": "SYS", "number": 0 } ] },
    { "name": "fs3", "tree": "ACME", "address": "10.1.0.4", "volumes": [ { "name": "SYS", "number": 0 } ] },
    { "name": "FS2", "tree": "ACME", "address": "10.1.0.2", "reachable": false,
      "volumes": [ { "name": "SYS", "number": 0 } ] },
    { "name": "OS1", "tree": "OTHER", "address": "10.2.0.1", "default_context": "Other",
      "volumes": [ { "name": "SYS", "number": 0,
                     "trustees": [ { "path": "", "object": "olga.Other", "rights": "RF" } ] } ] },
    { "name": "LONE", "address": "10.3.0.1", "volumes": [ { "name": "SYS", "number": 0 } ] },
    { "name": "ROGUE", "claims_tree": "ACME", "address": "10.3.0.2", "volumes": [ { "name": "SYS", "number": 0 } ] } ],
  "connections": [ { "server": "FS1", "user": "erin.Sales.Acme", "station": "10.7.7.7" } ]
})JSON";
}

// HOME is set to m_home's path, so files tests expect in HOME land in m_home's temporary
// directory.
LoginWorkstation::LoginWorkstation() : m_net(loginTestNetwork()), m_homeEnv("HOME", m_home.path().c_str()) {}

// Reads the logged name from QDS's connected trees, not from the simulated store.
std::string LoginWorkstation::loggedName(const std::string& tree) {
    return QDS::getConnectedTrees().FindTree(tree).getLoggedName();
}

// Takes auth_state from the lowest-reference local connection to the server. It falls back to -1
// when there is no such connection.
int LoginWorkstation::connectionState(const std::string& server) {
    return static_cast<int>(m_net.store()
                                .scalar("SELECT c.auth_state FROM connections c JOIN servers s ON s.id = c.server_id "
                                        "WHERE c.local = 1 AND s.name = ?1 ORDER BY c.reference LIMIT 1",
                                        {server}, simnet::Value(std::int64_t(-1)))
                                .integer());
}

// Counts only connections marked local, and only those to the named server.
int LoginWorkstation::connectionCount(const std::string& server) {
    return static_cast<int>(m_net.store()
                                .scalar("SELECT count(*) FROM connections c JOIN servers s ON s.id = c.server_id "
                                        "WHERE c.local = 1 AND s.name = ?1",
                                        {server})
                                .integer());
}

} // namespace tvctest
