#pragma once

#include "bcpException.h"

#include <cstdint>
#include <list>
#include <string>
#include <utility>

namespace BCP {

class bcpConnection2;

// Broadcast messages over an open connection: the messages waiting for this
// workstation's connection, messages to other connections of the same server
// and messages to the server's console. Texts are bytes, passed through
// unchanged in whatever code page the sender used. Failures are
// bcpMessanger2::Exception: NO_SUCH_SERVER when the server does not answer,
// INVALID_CONNECTION when the connection has been closed meanwhile.
class bcpMessanger2 {
public:
    TVC_EXCEPTION;

    // What the server did with a message for one connection number.
    enum SEND_RESULT : int {
        SEND_OK = 0x00,
        // The connection has as many messages waiting as it can hold.
        SEND_QUEUE_FULL = 0xFC,
        // The server has no connection of that number in use.
        SEND_INVALID_CONNECTION = 0xFD,
        // The connection is in use but nobody is logged in there.
        SEND_NOT_LOGGED_IN = 0xFF,
    };

    // Messages a connection holds before it refuses more with SEND_QUEUE_FULL.
    static constexpr int QUEUE_LIMIT = 32;

    // The connection must stay open while the messenger is used.
    explicit bcpMessanger2(bcpConnection2& connection);

    // Takes the oldest message waiting for the connection off its queue; "" when none waits.
    std::string getBroadcastMessage();
    // Queues the text for each connection number of the server, in order; one result per number.
    std::list<SEND_RESULT> SendBroadcastMessage(const std::string& text, const std::list<int>& connectionNumbers);
    // Hands the text to the server's console.
    void SendBroadcastToConsole(const std::string& text);

private:
    bcpConnection2* m_connection; // not owned
};

// The text of a send result, for people to read (UTF-8).
std::string toString(bcpMessanger2::SEND_RESULT result);

} // namespace BCP
