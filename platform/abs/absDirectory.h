#pragma once

#include <string>

// A subdirectory as a directory listing reports it.
class absDirectory {
public:
    explicit absDirectory(const std::string& directoryName = std::string(), bool link = false);

    const std::string& getDirectoryName() const { return m_directoryName; }
    void setDirectoryName(const std::string& value) { m_directoryName = value; }
    // Whether the entry is a link that leads to a folder elsewhere rather than a folder of its
    // own: one to browse and open, but no part of the directory's subtree for a walk over it.
    bool isLink() const { return m_link; }
    void setLink(bool value) { m_link = value; }

    void TraceDump() const;

private:
    std::string m_directoryName;
    bool m_link = false;
};
