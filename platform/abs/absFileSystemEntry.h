#pragma once

#include <string>

// A file or directory as the server directory view lists it.
class absFileSystemEntry {
public:
    absFileSystemEntry();

    const std::string& getName() const { return m_name; }
    void setName(const std::string& value) { m_name = value; }
    bool isDirectory() const { return m_isDirectory; }
    void setIsDirectory(bool value) { m_isDirectory = value; }

private:
    std::string m_name;
    bool m_isDirectory = false;
};
