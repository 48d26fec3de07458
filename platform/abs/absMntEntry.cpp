/*
 * Derives a mapping's short name from its local path, traces the entry, and orders and compares
 * entries on all three fields.
 */
#include "absMntEntry.h"

#include "CTrace.h"

#include <tuple>

absMntEntry::absMntEntry() = default;

std::string absMntEntry::getMapName() const {
    // For "/mnt/data/", end is the last 'a', past the trailing slash; an empty path or one made
    // only of slashes gives an empty name.
    std::string::size_type end = m_localPath.find_last_not_of('/');
    if (end == std::string::npos)
        return std::string();
    // Searching back from end finds the slash before the last component; with none the name starts
    // at 0, so "data" stays "data".
    std::string::size_type slash = m_localPath.rfind('/', end);
    std::string::size_type begin = slash == std::string::npos ? 0 : slash + 1;
    return m_localPath.substr(begin, end + 1 - begin);
}

void absMntEntry::TraceDump() const {
    CTrace::Debug("absMntEntry: ConnRef [%u] LocalPath [%s] DirPath [%s]", static_cast<unsigned>(m_connRef),
                  m_localPath.c_str(), m_dirPath.c_str());
}

bool absMntEntry::operator<(const absMntEntry& other) const {
    return std::tie(m_localPath, m_dirPath, m_connRef) < std::tie(other.m_localPath, other.m_dirPath, other.m_connRef);
}

bool absMntEntry::operator==(const absMntEntry& other) const {
    return m_connRef == other.m_connRef && m_localPath == other.m_localPath && m_dirPath == other.m_dirPath;
}
