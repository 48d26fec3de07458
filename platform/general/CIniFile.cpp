/*
 * Loads an ini file through tvcIniText and keeps only its key=value entries, per section, for
 * lookup by getValue.
 */
#include "CIniFile.h"

#include "tvcIniText.h"

#include <fstream>
#include <sstream>

bool CIniFile::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    m_path = path;
    // Cleared only after the file opened, so a failed Read keeps the earlier contents; a key
    // repeated in a section keeps the value read last.
    m_sections.clear();
    const tvcIniText parsed = tvcIniText::parse(text.str());
    for (const auto& section : parsed.sections())
        for (const auto& line : section.lines)
            if (line.isEntry)
                m_sections[section.name][line.key] = line.value;
    return true;
}

std::string CIniFile::getValue(const std::string& section, const std::string& key,
                               const std::string& defaultValue) const {
    auto s = m_sections.find(section);
    if (s == m_sections.end())
        return defaultValue;
    auto k = s->second.find(key);
    return k == s->second.end() ? defaultValue : k->second;
}
