/*
 * Keeps ini text as sections of raw lines so that serialize reproduces it, rebuilding only the
 * entries whose raw text set() cleared. The first section is always the unnamed one, for lines
 * before any header. Lookups take the first section of a name, while removeSection drops every
 * section of that name.
 */
#include "tvcIniText.h"

namespace {

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

} // namespace

tvcIniText tvcIniText::parse(const std::string& text) {
    tvcIniText result;
    // The unnamed section comes first even for empty text, and findSection relies on it being
    // front().
    result.m_sections.push_back(Section{});
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        // A carriage return stays in the raw line, so a file written with CR LF
        // keeps its line ends; trim() leaves it out of names and values.
        std::string raw = text.substr(pos, end - pos);
        // A final newline adds no empty line: for "a\n", pos becomes 2, equal to the size, and the
        // loop ends.
        pos = end + 1;

        const std::string line = trim(raw);
        // A header needs only brackets after trimming, so "[ a ]" names section "a".
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            result.m_sections.push_back(Section{trim(line.substr(1, line.size() - 2)), raw, {}});
            continue;
        }
        Line entry;
        const auto eq = line.find('=');
        const bool isComment = !line.empty() && (line.front() == ';' || line.front() == '#');
        // A line whose '=' is at position 0, or a comment, stays a plain raw line.
        if (eq != std::string::npos && eq > 0 && !isComment) {
            entry.isEntry = true;
            entry.key = trim(line.substr(0, eq));
            entry.value = trim(line.substr(eq + 1));
        }
        entry.raw = raw;
        result.m_sections.back().lines.push_back(std::move(entry));
    }
    return result;
}

std::string tvcIniText::serialize() const {
    std::string out;
    for (const auto& section : m_sections) {
        // The unnamed section has neither name nor header, so no header line is written for it.
        if (!section.name.empty() || !section.header.empty())
            out += (section.header.empty() ? "[" + section.name + "]" : section.header) + "\n";
        for (const auto& line : section.lines)
            out += (line.isEntry && line.raw.empty() ? line.key + "=" + line.value : line.raw) + "\n";
    }
    return out;
}

tvcIniText::Section* tvcIniText::findSection(const std::string& name) {
    for (auto& section : m_sections)
        if (section.name == name && (!name.empty() || &section == &m_sections.front()))
            return &section;
    return nullptr;
}

const std::string* tvcIniText::find(const std::string& section, const std::string& key) const {
    for (const auto& s : m_sections) {
        if (s.name != section)
            continue;
        for (const auto& line : s.lines)
            if (line.isEntry && line.key == key)
                return &line.value;
    }
    return nullptr;
}

void tvcIniText::set(const std::string& section, const std::string& key, const std::string& value) {
    if (m_sections.empty())
        m_sections.push_back(Section{});
    Section* s = findSection(section);
    if (!s) {
        m_sections.push_back(Section{section, "", {}});
        s = &m_sections.back();
    }
    for (auto& line : s->lines) {
        if (line.isEntry && line.key == key) {
            if (line.value != value) {
                line.value = value;
                // Keeping the CR lets a CR LF file stay CR LF after the rewrite; otherwise raw is
                // cleared and serialize rebuilds the line.
                const bool carriageReturn = !line.raw.empty() && line.raw.back() == '\r';
                line.raw = carriageReturn ? key + "=" + value + "\r" : std::string();
            }
            return;
        }
    }
    // Keep new keys ahead of trailing blank lines so sections stay visually apart.
    auto at = s->lines.end();
    // Example: with lines a=1, blank, blank, the new entry goes after a=1 and before both blanks.
    while (at != s->lines.begin() && !std::prev(at)->isEntry && trim(std::prev(at)->raw).empty())
        --at;
    Line entry;
    entry.isEntry = true;
    entry.key = key;
    entry.value = value;
    s->lines.insert(at, std::move(entry));
}

bool tvcIniText::removeSection(const std::string& section) {
    bool removed = false;
    for (auto it = m_sections.begin(); it != m_sections.end();) {
        if (it->name == section && !section.empty()) {
            it = m_sections.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    return removed;
}
