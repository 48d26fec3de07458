/*
 * Polls each connection that krnConnectionEngine lists. readMessages calls readMessage again and
 * again for each connection, and readMessage opens a fresh bcpConnection2 for every single message
 * it takes.
 */
#include "msgReader.h"

#include "BCP.h"
#include "bcpMessanger2.h"
#include "krnConnectionEngine.h"
#include "tvcBusyWait.h"
#include "tvcConventions.h"

#include <cstdint>

namespace {

constexpr std::uint32_t OpenByReference = 1;

} // namespace

msgReader::msgReader() {
    TVC_TRACE_METHOD();
}

msgReader::~msgReader() {
    TVC_TRACE_METHOD();
}

std::list<absMessage> msgReader::readMessages() {
    TVC_TRACE_METHOD();
    std::list<absMessage> messages;
    krnConnectionEngine engine;
    // This call is outside the try, so any failure to list the connections reaches the caller.
    const std::list<absConnection> connections = engine.getConnectionList();
    try {
        for (const absConnection& connection : connections) {
            for (int taken = 0; taken < MaxMessagesPerConnection; ++taken) {
                const std::string text = readMessage(connection);
                // An empty text ends this connection, whether none waited or the read failed; a
                // connection with 3 waiting messages takes 4 calls.
                if (text.empty())
                    break;
                messages.emplace_back(connection, text);
            }
        }
    } catch (const bcpException& e) {
        if (e.getCode() != tvcNetworkBusyCode)
            throw;
        // Taken from their queues already, the messages read so far must not be lost with the rest.
        CTrace::Info("Messages are not read this time: the network is busy");
    }
    return messages;
}

std::string msgReader::readMessage(absConnection connection) {
    TVC_TRACE_METHOD();
    try {
        BCP::bcpConnection2 server(0, 0);
        server.OpenConnByRef(connection.getConnRef(), OpenByReference);
        BCP::bcpMessanger2 messenger(server);
        return messenger.getBroadcastMessage();
    } catch (const bcpException& e) {
        if (e.getCode() == tvcNetworkBusyCode)
            throw; // every other connection would find it busy too
        // Any other failure is traced here and ends only this connection's reading, through the
        // empty text.
        tvcTraceException(e);
        return std::string();
    }
}
