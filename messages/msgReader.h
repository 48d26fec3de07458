#pragma once

#include "absConnection.h"
#include "absMessage.h"

#include <list>
#include <string>

// Collects the broadcast messages waiting for the workstation: every
// connection of the workstation is read until it has none left. Made and
// dropped within one poll; it keeps nothing.
class msgReader {
public:
    // Messages taken from one connection in one call at most; the rest waits
    // for the next call, so a server that never runs dry cannot hold up the
    // program for good.
    static constexpr int MaxMessagesPerConnection = 100;

    msgReader();
    ~msgReader();
    msgReader(const msgReader&) = delete;
    msgReader& operator=(const msgReader&) = delete;

    // Connections in the connection list's order, each one's messages in the
    // server's order. A connection that fails is traced and skipped; a failing
    // connection list is thrown. A network found busy ends the reading: the
    // messages taken so far are returned, and the rest waits for the next call.
    std::list<absMessage> readMessages();
    // The next message waiting on the connection; "" when none waits or reading
    // failed. A busy network is thrown (tvcNetworkBusyCode).
    std::string readMessage(absConnection connection);
};
