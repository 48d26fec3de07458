/*
 * Carries broadcast messages through the simulated store for one open connection. Each public call
 * opens a Session and lets an injected fault for its operation throw before any work. It then runs
 * one store transaction in which answeringServer first confirms that the connection is still the
 * workstation's and that its server answers, and only then reads or writes broadcast_messages or
 * console_messages. A waiting message is a broadcast_messages row keyed by the connection's
 * reference.
 */
#include "bcpMessanger2.h"

#include "bcpConnection2.h"
#include "bcpErrorCodes.h"
#include "bcpNetwork.h"
#include "simnetStore.h"
#include "simnetValue.h"
#include "tvcStopPoint.h"

#include <cstdio>
#include <ctime>

namespace BCP {

namespace {

const char* const kOrigin = "bcpMessanger2";

#define FAIL(code, description)                                                                                        \
    bcpNetwork::raise<bcpMessanger2::Exception>(kOrigin, (code), (description), __FILE__, __LINE__)

// The answering server of the connection, which must still be one of the workstation's.
bcpNetwork::Server answeringServer(const bcpConnection2& connection) {
    std::int64_t serverId = 0;
    if (!bcpNetwork::localConnection(connection.getReference(), &serverId))
        FAIL(INVALID_CONNECTION, "The connection " + std::to_string(connection.getReference()) + " has been closed");
    const std::optional<bcpNetwork::Server> server = bcpNetwork::serverById(serverId);
    if (!server || !server->reachable)
        FAIL(NO_SUCH_SERVER, "The server " + connection.getServerName() + " does not answer");
    return *server;
}

// Seconds since the epoch, the time stored with each queued or console message.
long long now() {
    return static_cast<long long>(std::time(nullptr));
}

} // namespace

bcpMessanger2::bcpMessanger2(bcpConnection2& connection) : m_connection(&connection) {}

std::string bcpMessanger2::getBroadcastMessage() {
    bcpNetwork::Session session;
    bcpNetwork::injectedFault<Exception>(kOrigin, "getBroadcastMessage");
    simnet::Store& store = bcpNetwork::store();
    // Each call checks its connection and server under the lock its change is made under.
    return store.transaction([&]() -> std::string {
        answeringServer(*m_connection);
        tvcStopPoint("server-checked");
        // The lowest id is taken as the oldest, and it is read and deleted inside the same
        // transaction, so the message is returned and removed as one step.
        const std::optional<simnet::Row> oldest = store.queryOne(
            "SELECT id, message FROM broadcast_messages WHERE connection_reference = ?1 ORDER BY id LIMIT 1",
            {m_connection->getReference()});
        // An empty queue and a queued empty text both return "".
        if (!oldest)
            return std::string();
        store.exec("DELETE FROM broadcast_messages WHERE id = ?1", {oldest->integer(0)});
        return oldest->text(1);
    });
}

std::list<bcpMessanger2::SEND_RESULT> bcpMessanger2::SendBroadcastMessage(const std::string& text,
                                                                          const std::list<int>& connectionNumbers) {
    bcpNetwork::Session session;
    bcpNetwork::injectedFault<Exception>(kOrigin, "SendBroadcastMessage");
    simnet::Store& store = bcpNetwork::store();
    return store.transaction([&] {
        const bcpNetwork::Server server = answeringServer(*m_connection);
        const std::string sender = m_connection->getAllInfo().getUserName();
        tvcStopPoint("server-checked");
        std::list<SEND_RESULT> results;
        for (const int number : connectionNumbers) {
            // Matches the number only among the answering server's connections, and fetches the
            // target's reference, authentication state and count of waiting messages in one row.
            const std::optional<simnet::Row> target =
                store.queryOne("SELECT c.reference, c.auth_state, (SELECT count(*) FROM broadcast_messages b WHERE "
                               "b.connection_reference = c.reference) FROM connections c WHERE c.server_id = ?1 AND "
                               "c.number = ?2",
                               {server.id, number});
            // The checks run in this order, so a missing connection is never reported as not
            // logged in. Example: a logged-in connection holding 31 messages accepts one more and
            // then holds 32, the QUEUE_LIMIT, so the next send gets SEND_QUEUE_FULL. The count is
            // read anew for each number, so a number listed twice gets two copies while room
            // lasts.
            if (!target)
                results.push_back(SEND_INVALID_CONNECTION);
            else if (target->integer(1) == 0)
                results.push_back(SEND_NOT_LOGGED_IN);
            else if (target->integer(2) >= QUEUE_LIMIT)
                results.push_back(SEND_QUEUE_FULL);
            else {
                store.exec("INSERT INTO broadcast_messages(connection_reference, sender, message, sent) "
                           "VALUES(?1, ?2, ?3, ?4)",
                           {target->integer(0), sender, simnet::Value::blob(text), now()});
                results.push_back(SEND_OK);
            }
        }
        // One result per listed number, in list order; an empty list still checks the server and
        // returns an empty list.
        return results;
    });
}

void bcpMessanger2::SendBroadcastToConsole(const std::string& text) {
    bcpNetwork::Session session;
    bcpNetwork::injectedFault<Exception>(kOrigin, "SendBroadcastToConsole");
    simnet::Store& store = bcpNetwork::store();
    store.transaction([&] {
        const bcpNetwork::Server server = answeringServer(*m_connection);
        const std::string sender = m_connection->getAllInfo().getUserName();
        tvcStopPoint("server-checked");
        store.exec("INSERT INTO console_messages(server_id, sender, message, received) VALUES(?1, ?2, ?3, ?4)",
                   {server.id, sender, simnet::Value::blob(text), now()});
    });
}

std::string toString(bcpMessanger2::SEND_RESULT result) {
    switch (result) {
    case bcpMessanger2::SEND_OK:
        return "Message sent";
    case bcpMessanger2::SEND_QUEUE_FULL:
        return "Not sent: the connection's message queue is full";
    case bcpMessanger2::SEND_INVALID_CONNECTION:
        return "Not sent: no such connection on the server";
    case bcpMessanger2::SEND_NOT_LOGGED_IN:
        return "Not sent: nobody is logged in at the connection";
    }
    // Values outside the enumeration fall through the switch to a hex form. Example: 0x8A gives
    // "Not sent: error 0x8A"; %02X pads a single digit, so 5 gives "05".
    char text[64];
    std::snprintf(text, sizeof text, "Not sent: error 0x%02X", static_cast<unsigned>(result));
    return text;
}

} // namespace BCP
