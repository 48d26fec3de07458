#pragma once

#include <string>

// One remembered login: what was typed and when (seconds since the epoch).
class absLoginHistoryEntry {
public:
    absLoginHistoryEntry();
    absLoginHistoryEntry(const std::string& userName, const std::string& treeName, const std::string& contextName,
                         const std::string& serverName, long time);

    const std::string& getUserName() const { return m_userName; }
    void setUserName(const std::string& value) { m_userName = value; }
    const std::string& getTreeName() const { return m_treeName; }
    void setTreeName(const std::string& value) { m_treeName = value; }
    const std::string& getContextName() const { return m_contextName; }
    void setContextName(const std::string& value) { m_contextName = value; }
    const std::string& getServerName() const { return m_serverName; }
    void setServerName(const std::string& value) { m_serverName = value; }
    long getTime() const { return m_time; }
    void setTime(long value) { m_time = value; }

    // The same login: the four names equal exactly. The time is not compared,
    // so repeating a login replaces its old entry instead of adding one.
    bool operator==(const absLoginHistoryEntry& other) const;
    bool operator!=(const absLoginHistoryEntry& other) const { return !(*this == other); }

private:
    std::string m_userName;
    std::string m_treeName;
    std::string m_contextName;
    std::string m_serverName;
    long m_time = 0;
};
