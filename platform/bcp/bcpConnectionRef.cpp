/*
 * Answers questions about one workstation connection from a cached bcpConnectionInfo. info() fills
 * the mutable m_info through bcpNetwork::localConnection on first use, and every getter reads
 * through it, so a ref built from listed info never queries the store. SysCloseConnRef ends the
 * connection and drops the cache, so later getters look the reference up again and throw.
 */
#include "bcpConnectionRef.h"

#include "bcpConnection2.h"
#include "bcpErrorCodes.h"
#include "bcpNetwork.h"
#include "simnetStore.h"

namespace BCP {

namespace {

#define FAIL(code, description)                                                                                        \
    bcpNetwork::raise<bcpConnection2::Exception>("bcpConnectionRef", (code), (description), __FILE__, __LINE__)

} // namespace

bcpConnectionRef::bcpConnectionRef(std::uint32_t reference) : m_reference(reference) {}

bcpConnectionRef::bcpConnectionRef(const bcpConnectionInfo& info) : m_reference(info.getReference()), m_info(info) {}

bcpConnectionRef::bcpConnectionRef(bcpConnectionInfo&& info)
    : m_reference(info.getReference()), m_info(std::move(info)) {}

const bcpConnectionInfo& bcpConnectionRef::info() const {
    // A cached copy is kept until SysCloseConnRef, so it can describe a connection that has ended
    // elsewhere since; a failed look-up caches nothing, and the next call tries again.
    if (!m_info) {
        m_info = bcpNetwork::localConnection(m_reference);
        if (!m_info)
            FAIL(INVALID_CONNECTION, "The workstation has no connection " + std::to_string(m_reference));
    }
    return *m_info;
}

AUTHENTICATION_STATE bcpConnectionRef::getAuthenticationState() const {
    return info().getAuthenticationState();
}
std::string bcpConnectionRef::getServerName() const {
    return info().getServerName();
}
std::uint16_t bcpConnectionRef::getConnectionNumber() const {
    return info().getConnectionNumber();
}
std::string bcpConnectionRef::getTreeName() const {
    return info().getTreeName();
}
bcpConnectionInfo bcpConnectionRef::getAllInfo() const {
    return info();
}

absTree bcpConnectionRef::getTreeObject() const {
    return absTree(info().getTreeName(), info().getTreeLoggedName());
}

void bcpConnectionRef::SysCloseConnRef() {
    bcpNetwork::Session session;
    // An injected fault throws before the connection is touched.
    if (const std::optional<int> fault = bcpNetwork::takeFault("SysCloseConnRef"))
        FAIL(*fault, "SysCloseConnRef failed (injected)");
    if (!bcpNetwork::endConnection(m_reference))
        FAIL(INVALID_CONNECTION, "The workstation has no connection " + std::to_string(m_reference));
    m_info.reset();
}

} // namespace BCP
