#include "bcpConnectionRef.h"

#include "CTrace.h"
#include "bcpConnection2.h"
#include "bcpErrorCodes.h"
#include "bcpNetwork.h"

namespace BCP {

namespace {

[[noreturn]] void raise(int code, const std::string& description, int line) {
    CTrace::Debug("bcpConnectionRef: %s (code %X)", description.c_str(), static_cast<unsigned>(code));
    throw bcpConnection2::Exception(description, code, __FILE__, line, "bcpConnectionRef");
}

} // namespace

bcpConnectionRef::bcpConnectionRef(std::uint32_t reference) : m_reference(reference) {}

bcpConnectionRef::bcpConnectionRef(const bcpConnectionInfo& info) : m_reference(info.getReference()), m_info(info) {}

const bcpConnectionInfo& bcpConnectionRef::info() const {
    if (!m_info) {
        m_info = bcpNetwork::localConnection(m_reference);
        if (!m_info)
            raise(INVALID_CONNECTION, "The workstation has no connection " + std::to_string(m_reference), __LINE__);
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
    if (const std::optional<int> fault = bcpNetwork::takeFault("SysCloseConnRef"))
        raise(*fault, "SysCloseConnRef failed (injected)", __LINE__);
    if (bcpNetwork::store().exec("DELETE FROM connections WHERE reference = ?1 AND local = 1", {m_reference}) == 0)
        raise(INVALID_CONNECTION, "The workstation has no connection " + std::to_string(m_reference), __LINE__);
    m_info.reset();
}

} // namespace BCP
