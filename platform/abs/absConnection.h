/*
 * Declares the connection entry: plain value fields with getters and setters, copyable by value,
 * with clone giving a heap copy for lists of the base type. Equality looks only at the reference
 * number and the server name. Two entries that differ in user, tree, protocol, number or state
 * still compare equal.
 */
#pragma once

#include "absAddress.h"
#include "absConnectionObject.h"
#include "bcpAuthenticationState.h"

#include <cstdint>
#include <string>

// One connection of the workstation as the connection list shows it. Tree,
// context, user and address are filled only for connections authenticated
// through a tree.
class absConnection : public absConnectionObject {
public:
    absConnection();
    // The defaulted copy also copies the base's primary-connection flag, because the base's
    // protected copy constructor is defaulted too.
    absConnection(const absConnection&) = default;
    absConnection& operator=(const absConnection&) = default;
    ~absConnection() override;

    const std::string& getServer() const { return m_server; }
    void setServer(const std::string& value) { m_server = value; }
    const std::string& getUser() const { return m_user; }
    void setUser(const std::string& value) { m_user = value; }
    const std::string& getTree() const { return m_tree; }
    void setTree(const std::string& value) { m_tree = value; }
    const std::string& getContext() const { return m_context; }
    void setContext(const std::string& value) { m_context = value; }
    const std::string& getProtocol() const { return m_protocol; }
    void setProtocol(const std::string& value) { m_protocol = value; }
    // The 16-bit connection number takes no part in equality; only the 32-bit reference does.
    std::uint16_t getConnectionNumber() const { return m_connectionNumber; }
    void setConnectionNumber(std::uint16_t value) { m_connectionNumber = value; }
    BCP::AUTHENTICATION_STATE getAuthenticationState() const { return m_authenticationState; }
    void setAuthenticationState(BCP::AUTHENTICATION_STATE value) { m_authenticationState = value; }
    const absAddress& getAddress() const { return m_address; }
    void setAddress(const absAddress& value) { m_address = value; }
    // The workstation's reference number of the connection.
    std::uint32_t getConnRef() const { return m_connRef; }
    void setConnRef(std::uint32_t value) { m_connRef = value; }

    std::unique_ptr<absConnectionObject> clone() const override;

    // The same connection: equal reference and server name.
    bool operator==(const absConnection& other) const;
    bool operator!=(const absConnection& other) const { return !(*this == other); }

private:
    std::string m_server;
    std::string m_user;
    std::string m_tree;
    std::string m_context;
    std::string m_protocol;
    std::uint16_t m_connectionNumber = 0;
    // A new entry counts as not authenticated until setAuthenticationState says otherwise.
    BCP::AUTHENTICATION_STATE m_authenticationState = BCP::NOT_AUTHENTICATED;
    absAddress m_address;
    // Zero until set. Two entries both left at zero with the same server name compare equal.
    std::uint32_t m_connRef = 0;
};
