#pragma once

#include "absAddress.h"
#include "bcpAuthenticationState.h"

#include <cstdint>
#include <string>

namespace BCP {

// What the workstation knows about one of its connections, read at one moment.
class bcpConnectionInfo {
public:
    bcpConnectionInfo();

    std::uint32_t getReference() const { return m_reference; }
    const std::string& getServerName() const { return m_serverName; }
    // The server's tree; "" for a server without one.
    const std::string& getTreeName() const { return m_treeName; }
    std::uint16_t getConnectionNumber() const { return m_connectionNumber; }
    AUTHENTICATION_STATE getAuthenticationState() const { return m_authenticationState; }
    AUTHENTICATION_STATE getAuthentificationState() const { return m_authenticationState; }
    // The directory object the connection is authenticated as (0: nobody) and its full name.
    std::uint32_t getUserID() const { return m_userId; }
    const std::string& getUserName() const { return m_userName; }
    // The name the workstation is logged in to the server's tree as; "" when it is not.
    const std::string& getTreeLoggedName() const { return m_treeLoggedName; }
    const absAddress& getAddress() const { return m_address; }
    bool isLicensed() const { return m_licensed; }
    // The server no longer answers: the connection is left over.
    bool isZombie() const { return m_zombie; }

    void setReference(std::uint32_t value) { m_reference = value; }
    void setServerName(const std::string& value) { m_serverName = value; }
    void setTreeName(const std::string& value) { m_treeName = value; }
    void setConnectionNumber(std::uint16_t value) { m_connectionNumber = value; }
    void setAuthenticationState(AUTHENTICATION_STATE value) { m_authenticationState = value; }
    void setUserID(std::uint32_t value) { m_userId = value; }
    void setUserName(const std::string& value) { m_userName = value; }
    void setTreeLoggedName(const std::string& value) { m_treeLoggedName = value; }
    void setAddress(const absAddress& value) { m_address = value; }
    void setLicensed(bool value) { m_licensed = value; }
    void setZombie(bool value) { m_zombie = value; }

private:
    std::uint32_t m_reference = 0;
    std::string m_serverName;
    std::string m_treeName;
    std::uint16_t m_connectionNumber = 0;
    AUTHENTICATION_STATE m_authenticationState = NOT_AUTHENTICATED;
    std::uint32_t m_userId = 0;
    std::string m_userName;
    std::string m_treeLoggedName;
    absAddress m_address;
    bool m_licensed = false;
    bool m_zombie = false;
};

} // namespace BCP
