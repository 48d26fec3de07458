#pragma once

#include <string>

// A server as the server directory view lists it.
class absBRServer {
public:
    explicit absBRServer(const std::string& serverName = std::string());

    const std::string& getServerName() const { return m_serverName; }
    void setServerName(const std::string& value) { m_serverName = value; }

private:
    std::string m_serverName;
};
