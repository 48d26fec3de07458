/*
 * Holds a server's name; two servers are equal only when their names match exactly, case included.
 */
#pragma once

#include <string>

// A server as discovery finds it.
class absServer {
public:
    explicit absServer(const std::string& serverName = std::string());

    const std::string& getServerName() const { return m_serverName; }
    void setServerName(const std::string& value) { m_serverName = value; }

    bool operator==(const absServer& other) const { return m_serverName == other.m_serverName; }

private:
    std::string m_serverName;
};
