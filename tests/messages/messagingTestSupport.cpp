/*
 * Builds the simulated network for the messaging tests and the helpers that act on it. A
 * workstation object loads the network from JSON, adds two connection rows of its own, logs the
 * test user in, and reads or writes the store's message tables. Every query, insert and tool run
 * goes through the SimNet member, which owns the store. The tests log in before they take a
 * connection, because connection() searches the workstation's connections. BoxWatch installs its
 * answering callback at construction, then closes and records each dialog that appears.
 */
#include "messagingTestSupport.h"

#include "absLoginObject.h"
#include "frmExceptionImpl.h"
#include "krnConnectionEngine.h"
#include "krnLoginEngine.h"
#include "vkMessageBox.h"

#include <QAbstractButton>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tvctest {

namespace {

// The network as JSON: one tree with containers, users, a profile object and three groups, two
// servers with a SYS volume each, and four connections held by other stations. FS1 is given 40
// slots, while FS2 sets no maximum.
const char* const kNetwork = R"({
  "workstation": { "address": "10.1.0.15" },
  "trees": [ { "name": "ACME", "default_context": "Sales.Acme", "objects": [
    { "name": "Acme", "class": "Organization" },
    { "name": "Sales.Acme", "class": "Organizational Unit" },
    { "name": "admin.Acme", "class": "User", "password": "admin-pw" },
    { "name": "alice.Sales.Acme", "class": "User", "password": "alice-pw" },
    { "name": "bob.Sales.Acme", "class": "User", "password": "bob-pw" },
    { "name": "carol.Sales.Acme", "class": "User", "password": "carol-pw" },
    { "name": "dave.Sales.Acme", "class": "User", "password": "dave-pw" },
    { "name": "Gateway.Sales.Acme", "class": "Profile" },
    { "name": "Team.Sales.Acme", "class": "Group", "members": ["alice.Sales.Acme", "bob.Sales.Acme"] },
    { "name": "Night.Sales.Acme", "class": "Group", "members": ["carol.Sales.Acme", "dave.Sales.Acme"] },
    { "name": "Crew.Sales.Acme", "class": "Group", "members": ["bob.Sales.Acme", "carol.Sales.Acme"] }
  ] } ],
  "servers": [
    { "name": "FS1", "tree": "ACME", "address": "10.1.0.1", "default_context": "Sales.Acme", "max_connections": 40,
      "volumes": [ { "name": "SYS", "number": 0 } ] },
    { "name": "FS2", "tree": "ACME", "address": "10.1.0.2", "default_context": "Sales.Acme",
      "volumes": [ { "name": "SYS", "number": 0 } ] }
  ],
  "connections": [
    { "server": "FS1", "user": "bob.Sales.Acme", "station": "10.1.0.77", "number": 3 },
    { "server": "FS1", "user": "bob.Sales.Acme", "station": "10.1.0.78", "number": 7 },
    { "server": "FS1", "user": "carol.Sales.Acme", "station": "10.1.0.80", "number": 17 },
    { "server": "FS2", "user": "dave.Sales.Acme", "station": "10.1.0.81", "number": 2 }
  ]
})";

} // namespace

// Members are built in declaration order: m_net, then m_home, then m_homeEnv. The temporary home
// therefore exists when HOME is pointed at it. Each insert resolves its ids with a SELECT by name,
// so the rows use the ids the store assigned.
MessagingWorkstation::MessagingWorkstation() : m_net(kNetwork), m_homeEnv("HOME", m_home.path().c_str()) {
    // A slot in use with nobody logged in there, and one held by an object that is no user.
    store().exec("INSERT INTO connections(server_id, number, auth_state, local, station_address) "
                 "SELECT id, 12, 0, 0, '10.1.0.90' FROM servers WHERE name = 'FS1'");
    // Slot 9 gets a user_id that points at the Profile object, so it looks logged in while naming
    // no user object.
    store().exec("INSERT INTO connections(server_id, number, auth_state, user_id, licensed, local, station_address) "
                 "SELECT s.id, 9, 2, o.id, 1, 0, '10.1.0.79' FROM servers s, objects o WHERE s.name = 'FS1' AND "
                 "o.full_name = 'Gateway.Sales.Acme'");
}

// The empty server string makes the first pass a tree login. The second pass logs in through the
// named server. Each pass uses its own login object and engine.
void MessagingWorkstation::loginAlice(const std::string& server) {
    // The tree first, so the server connection is authenticated through it, as in the tray.
    for (const std::string& through : {std::string(), server}) {
        absLoginObject object;
        object.setUserName("alice");
        object.setContext("Sales.Acme");
        object.setPassword("alice-pw");
        object.setTree("ACME");
        object.setServer(through);
        krnLoginEngine engine;
        engine.doLoginOperation(&object);
    }
}

// Returns the first connection whose server name matches. If none matches, it records a nonfatal
// failure and returns a default absConnection, so the test goes on.
absConnection MessagingWorkstation::connection(const std::string& server) {
    krnConnectionEngine engine;
    for (const absConnection& connection : engine.getConnectionList())
        if (connection.getServer() == server)
            return connection;
    ADD_FAILURE() << "the workstation holds no connection to " << server;
    return absConnection();
}

void MessagingWorkstation::broadcastToAlice(const std::string& from, const std::string& text) {
    // A nonzero status from the broadcast tool fails the test and prints the tool's error output.
    // The ASSERT returns from this helper only.
    const SimNet::ToolResult result = m_net.runTool({"broadcast", "--to", "alice", "--from", from, text});
    ASSERT_EQ(result.status, 0) << result.err;
}

void MessagingWorkstation::queueFor(const absConnection& connection, const std::string& bytes) {
    // The sender is always 'test'. The bytes are bound as a blob, so they are stored exactly as
    // given, non-UTF-8 ones included.
    store().exec("INSERT INTO broadcast_messages(connection_reference, sender, message) VALUES(?1, 'test', ?2)",
                 {static_cast<long long>(connection.getConnRef()), simnet::Value::blob(bytes)});
}

std::vector<std::string> MessagingWorkstation::queueAt(const std::string& server, int number) {
    std::vector<std::string> messages;
    // The joins pick messages by server name and slot number. Ordering by message id gives the
    // oldest first, and a slot with no messages gives an empty vector.
    for (const simnet::Row& row :
         store().query("SELECT b.message FROM broadcast_messages b JOIN connections c ON c.reference = "
                       "b.connection_reference JOIN servers s ON s.id = c.server_id WHERE s.name = ?1 AND "
                       "c.number = ?2 ORDER BY b.id",
                       {server, number}))
        messages.push_back(row.text(0));
    return messages;
}

std::vector<std::string> MessagingWorkstation::consoleOf(const std::string& server) {
    std::vector<std::string> messages;
    // The same kind of query for the server's console messages, oldest first.
    for (const simnet::Row& row : store().query("SELECT m.message FROM console_messages m JOIN servers s ON s.id = "
                                                "m.server_id WHERE s.name = ?1 ORDER BY m.id",
                                                {server}))
        messages.push_back(row.text(0));
    return messages;
}

void MessagingWorkstation::setReachable(const std::string& server, bool reachable) {
    // A nonzero status fails the test, as in broadcastToAlice.
    const SimNet::ToolResult result = m_net.runTool({"set", "server", server, "reachable", reachable ? "yes" : "no"});
    ASSERT_EQ(result.status, 0) << result.err;
}

BoxWatch::BoxWatch()
    : m_answer([this](QDialog& dialog) {
          if (auto* error = dynamic_cast<frmExceptionImpl*>(&dialog)) {
              m_errors.emplace_back(error->getException().getCode(), error->getException().getDescription());
              error->findChild<QPushButton*>("PushButton_Ok")->click();
              return;
          }
          auto* box = dynamic_cast<QMessageBox*>(&dialog);
          // Any other dialog must be a QMessageBox, or the test fails.
          ASSERT_NE(box, nullptr) << "an unexpected dialog";
          // The icon is stored as an int so that ShownBox needs no QMessageBox type.
          m_boxes.push_back({box->windowTitle(), box->text(), static_cast<int>(box->icon())});
          ASSERT_FALSE(box->buttons().isEmpty());
          // Presses the first button in the box's button order and never its default.
          box->buttons().first()->click();
      }) {}

} // namespace tvctest
