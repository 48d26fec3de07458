#pragma once

#include <string>

// What a DHCP lease offers for the login (or which of its offers the
// administrator allows): a presence flag and, per item, a flag and a value.
class absDhcpInfo {
public:
    absDhcpInfo();

    bool getIsDhcpInfo() const { return m_isDhcpInfo; }
    void setIsDhcpInfo(bool value) { m_isDhcpInfo = value; }

    bool getIsPreferedTree() const { return m_isPreferedTree; }
    void setIsPreferedTree(bool value) { m_isPreferedTree = value; }
    bool getIsPreferedContext() const { return m_isPreferedContext; }
    void setIsPreferedContext(bool value) { m_isPreferedContext = value; }
    bool getIsPreferedServer() const { return m_isPreferedServer; }
    void setIsPreferedServer(bool value) { m_isPreferedServer = value; }

    const std::string& getPreferedTree() const { return m_preferedTree; }
    void setPreferedTree(const std::string& value) { m_preferedTree = value; }
    const std::string& getPreferedContext() const { return m_preferedContext; }
    void setPreferedContext(const std::string& value) { m_preferedContext = value; }
    const std::string& getPreferedServer() const { return m_preferedServer; }
    void setPreferedServer(const std::string& value) { m_preferedServer = value; }

private:
    bool m_isDhcpInfo = false;
    bool m_isPreferedTree = false;
    bool m_isPreferedContext = false;
    bool m_isPreferedServer = false;
    std::string m_preferedTree;
    std::string m_preferedContext;
    std::string m_preferedServer;
};
