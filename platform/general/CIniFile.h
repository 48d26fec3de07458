#pragma once

#include <map>
#include <string>

// A read-only ini file: "[section]" headers and "key=value" lines.
// Lines that are neither are ignored.
class CIniFile {
public:
    CIniFile() = default;

    // Reads the file; true when it could be read.
    bool Read(const std::string& path);

    std::string getValue(const std::string& section, const std::string& key,
                         const std::string& defaultValue = "") const;
    const std::string& getPath() const { return m_path; }

private:
    std::string m_path;
    std::map<std::string, std::map<std::string, std::string>> m_sections;
};
