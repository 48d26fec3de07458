// The questions about a server's connection slots, asked over an open connection.
#include "bcpBinder2.h"
#include "bcpConnection2.h"
#include "bcpErrorCodes.h"
#include "bcpNetwork.h"
#include "simnetStore.h"

namespace BCP {

namespace {

const char* const kOrigin = "bcpConnection2";

#define FAIL(code, description)                                                                                        \
    bcpNetwork::raise<bcpConnection2::Exception>(kOrigin, (code), (description), __FILE__, __LINE__)

} // namespace

// The server is read afresh on every call, so one that stopped answering after the connection
// opened raises NO_SUCH_SERVER here.
int bcpConnection2::getMaxConnections() const {
    bcpNetwork::Session session;
    requireOpen();
    bcpNetwork::injectedFault<bcpConnection2::Exception>(kOrigin, "getMaxConnections");
    const std::optional<bcpNetwork::Server> server = bcpNetwork::serverById(m_serverId);
    if (!server || !server->reachable)
        FAIL(NO_SUCH_SERVER, "The server " + m_info.getServerName() + " does not answer");
    return server->maxConnections;
}

bcpLoggedInObjectInfo bcpConnection2::getLoggedInObjectInfo(int connectionNumber) const {
    bcpNetwork::Session session;
    // getMaxConnections also does the open check and the server lookup, so a server that does not
    // answer fails before the range check.
    const int slots = getMaxConnections();
    bcpNetwork::injectedFault<bcpConnection2::Exception>(kOrigin, "getLoggedInObjectInfo");
    // Example: with 250 slots, 0 and 251 raise INVALID_CONNECTION, while 1 to 250 are looked up.
    if (connectionNumber < 1 || connectionNumber > slots)
        FAIL(INVALID_CONNECTION,
             "The server " + m_info.getServerName() + " has no connection slot " + std::to_string(connectionNumber));
    const auto number = static_cast<std::uint16_t>(connectionNumber);
    const std::optional<simnet::Row> slot = bcpNetwork::store().queryOne(
        "SELECT c.auth_state, c.user_id, o.base_class FROM connections c LEFT JOIN objects o ON o.id = c.user_id "
        "WHERE c.server_id = ?1 AND c.number = ?2",
        {m_serverId, connectionNumber});
    // A slot with no row and a slot that is unauthenticated or has no user are reported under
    // different placeholder names, underscores against hyphens, both with object ID and type 0.
    if (!slot)
        return bcpLoggedInObjectInfo(number, "NOT_LOGGED_IN", 0, 0);
    if (slot->integer(0) == 0 || slot->at(1).isNull())
        return bcpLoggedInObjectInfo(number, "NOT-LOGGED-IN", 0, 0);
    const auto objectId = static_cast<std::uint32_t>(slot->integer(1));
    // Only an object whose base class is User is typed OT_USER; every other class is reported as
    // OT_UNKNOWN.
    const std::uint16_t type = slot->text(2) == "User" ? bcpBinder2Object::OT_USER : bcpBinder2Object::OT_UNKNOWN;
    return bcpLoggedInObjectInfo(number, bcpNetwork::typedName(objectId), objectId, type);
}

} // namespace BCP
