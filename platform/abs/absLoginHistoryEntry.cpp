/*
 * Builds login history entries and compares them by their four names only.
 */
#include "absLoginHistoryEntry.h"

absLoginHistoryEntry::absLoginHistoryEntry() = default;

absLoginHistoryEntry::absLoginHistoryEntry(const std::string& userName, const std::string& treeName,
                                           const std::string& contextName, const std::string& serverName, long time)
    : m_userName(userName), m_treeName(treeName), m_contextName(contextName), m_serverName(serverName), m_time(time) {}

// Plain std::string equality is case-sensitive, so names that differ only in letter case count as
// different logins.
bool absLoginHistoryEntry::operator==(const absLoginHistoryEntry& other) const {
    return m_userName == other.m_userName && m_treeName == other.m_treeName && m_contextName == other.m_contextName &&
           m_serverName == other.m_serverName;
}
