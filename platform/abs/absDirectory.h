#pragma once

#include <string>

// A subdirectory as a directory listing reports it.
class absDirectory {
public:
    explicit absDirectory(const std::string& directoryName = std::string());

    const std::string& getDirectoryName() const { return m_directoryName; }
    void setDirectoryName(const std::string& value) { m_directoryName = value; }

    void TraceDump() const;

private:
    std::string m_directoryName;
};
