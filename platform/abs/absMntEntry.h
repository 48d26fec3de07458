#pragma once

#include <cstdint>
#include <string>

// One mapping of the workstation as the SDK enumerates it: the connection it
// uses, the local link path and the mapped server directory.
class absMntEntry {
public:
    absMntEntry();

    std::uint32_t getConnRef() const { return m_connRef; }
    void setConnRef(std::uint32_t value) { m_connRef = value; }
    const std::string& getLocalPath() const { return m_localPath; }
    void setLocalPath(const std::string& value) { m_localPath = value; }
    const std::string& getDirPath() const { return m_dirPath; }
    void setDirPath(const std::string& value) { m_dirPath = value; }

    // The name the mapping goes by: the last component of the local path
    // (trailing slashes ignored).
    std::string getMapName() const;
    // Name and directory identify a mapping between two listings: the map name and the mapped directory.
    std::string getName() const { return getMapName(); }
    const std::string& getDir() const { return m_dirPath; }

    void TraceDump() const;

    // Ordered by local path, then mapped directory, then connection.
    bool operator<(const absMntEntry& other) const;
    bool operator==(const absMntEntry& other) const;

private:
    std::uint32_t m_connRef = 0;
    std::string m_localPath;
    std::string m_dirPath;
};
