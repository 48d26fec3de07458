#pragma once

#include "absTree.h"
#include "bcpAuthenticationState.h"
#include "bcpConnectionInfo.h"

#include <cstdint>
#include <optional>
#include <string>

namespace BCP {

// Names one connection of the workstation by its reference number. The
// connection's details are read once, when the reference was listed (see
// getConnectedReferences) or when first asked, so walking a list costs no
// further look-ups; a fresh reference reads them anew. Asking about a
// connection that no longer exists throws bcpConnection2::Exception
// INVALID_CONNECTION.
class bcpConnectionRef {
public:
    explicit bcpConnectionRef(std::uint32_t reference = 0);
    explicit bcpConnectionRef(const bcpConnectionInfo& info);
    explicit bcpConnectionRef(bcpConnectionInfo&& info);

    std::uint32_t getReference() const { return m_reference; }
    AUTHENTICATION_STATE getAuthenticationState() const;
    std::string getServerName() const;
    std::uint16_t getConnectionNumber() const;
    std::string getTreeName() const;
    // The server's tree with the name the workstation is logged in to it as ("" when not).
    absTree getTreeObject() const;
    bcpConnectionInfo getAllInfo() const;

    // Closes the connection for the whole workstation; its mappings lose their connection.
    void SysCloseConnRef();

    bool operator==(const bcpConnectionRef& other) const { return m_reference == other.m_reference; }

private:
    const bcpConnectionInfo& info() const;

    std::uint32_t m_reference = 0;
    mutable std::optional<bcpConnectionInfo> m_info;
};

} // namespace BCP
