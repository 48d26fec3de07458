/*
 * Holds one server address as its IP address text. Two addresses are equal exactly when those
 * texts match character for character.
 */
#pragma once

#include <string>

// A network address of a connection's server.
class absAddress {
public:
    absAddress();
    explicit absAddress(const std::string& ipAddress);

    const std::string& getIPAddress() const { return m_ipAddress; }
    void setIPAddress(const std::string& value) { m_ipAddress = value; }

    bool operator==(const absAddress& other) const { return m_ipAddress == other.m_ipAddress; }
    bool operator!=(const absAddress& other) const { return !(*this == other); }

private:
    std::string m_ipAddress;
};
