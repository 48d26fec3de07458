/*
 * Splits a server path text into a server name and the path on that server, and rebuilds the whole
 * text from the two. Both kinds of slash count as separators.
 */
#include "absBRPath.h"

#include <algorithm>

namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

} // namespace

absBRPath::absBRPath() = default;

absBRPath::absBRPath(const std::string& text) {
    setAbsolutePath(text);
}

// For \\SRV\VOL:dir the leading separators are skipped, SRV becomes the server and VOL:dir the
// path. A first part with a colon and no separators before it, as in VOL:dir, is kept whole as the
// path, with no server.
void absBRPath::setAbsolutePath(const std::string& text) {
    m_serverName.clear();
    m_fullPath.clear();
    std::string::size_type start = 0;
    while (start < text.size() && isSeparator(text[start]))
        ++start;
    std::string::size_type end = start;
    while (end < text.size() && !isSeparator(text[end]))
        ++end;
    const std::string first = text.substr(start, end - start);
    if (start == 0 && first.find(':') != std::string::npos) {
        m_fullPath = text;
        return;
    }
    m_serverName = first;
    while (end < text.size() && isSeparator(text[end]))
        ++end;
    m_fullPath = text.substr(end);
}

void absBRPath::append(const std::string& name) {
    if (name.empty())
        return;
    // Uses a backslash if the path already has one, else a forward slash. After a trailing colon
    // none is added, so VOL: plus dir gives VOL:dir.
    const char separator = m_fullPath.find('\\') != std::string::npos ? '\\' : '/';
    if (!m_fullPath.empty() && m_fullPath.back() != ':' && !isSeparator(m_fullPath.back()))
        m_fullPath += separator;
    m_fullPath += name;
}

std::string absBRPath::getAbsolutePath(bool backslashes) const {
    if (m_serverName.empty())
        return std::string();
    std::string path = "//" + m_serverName + "/" + m_fullPath;
    const char from = backslashes ? '/' : '\\';
    const char to = backslashes ? '\\' : '/';
    std::replace(path.begin(), path.end(), from, to);
    return path;
}
