#pragma once

#include "absConnection.h"
#include "qStringPrinter.h"
#include "simnetFixture.h"
#include "vkModal.h"

#include <QString>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tvctest {

// The network of the messaging tests:
//   tree ACME (default context Sales.Acme): alice, bob, carol, dave in Sales.Acme (passwords
//     "<name>-pw"), admin.Acme; groups Team (alice, bob), Night (carol, dave), Crew (bob, carol);
//     Gateway.Sales.Acme, a Profile object that holds a connection like a user would
//   server FS1 (context Sales.Acme, 40 slots); other stations hold bob at 3 and 7, carol at 17,
//     Gateway at 9; a connection at 12 is open but nobody is logged in there
//   server FS2 (context Sales.Acme); other stations hold dave at 2
// This workstation logs alice in through FS1 (connection 1) and, when asked, FS2 (connection 1).
class MessagingWorkstation {
public:
    MessagingWorkstation();

    SimNet& net() { return m_net; }
    simnet::Store& store() { return m_net.store(); }

    // Logs alice in to the tree and then to the server, as the login dialog would.
    void loginAlice(const std::string& server = "FS1");
    // The workstation's connection to the server as the connection list gives it.
    absConnection connection(const std::string& server);

    // Queues a message for every connection alice holds here, as another station would ("simnet broadcast").
    void broadcastToAlice(const std::string& from, const std::string& text);
    // Queues raw bytes for one connection of the workstation.
    void queueFor(const absConnection& connection, const std::string& bytes);
    // The messages waiting at a connection slot of a server, oldest first.
    std::vector<std::string> queueAt(const std::string& server, int number);
    // What the server's console received, oldest first.
    std::vector<std::string> consoleOf(const std::string& server);
    void setReachable(const std::string& server, bool reachable);

private:
    SimNet m_net;
    TempDir m_home;
    ScopedEnv m_homeEnv;
};

// A message box as the user saw it.
struct ShownBox {
    QString caption;
    QString text;
    int icon = 0;
};

// Answers every message box with its first button and the error dialog with OK, and records them.
class BoxWatch {
public:
    BoxWatch();
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;

    const std::vector<ShownBox>& boxes() const { return m_boxes; }
    // Codes and descriptions of the error dialogs shown.
    const std::vector<std::pair<int, std::string>>& errors() const { return m_errors; }

private:
    std::vector<ShownBox> m_boxes;
    std::vector<std::pair<int, std::string>> m_errors;
    vkModal::ScopedAnswer m_answer;
};

} // namespace tvctest
