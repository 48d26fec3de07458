/*
 * Parses a trimmed version text once into epoch, version and release, then compares two values
 * epoch first, version segments next and release last, with compareSegments doing both text
 * comparisons.
 */
#include "absRPMVersion.h"

#include "tvcStringUtils.h"

#include <cctype>

namespace {

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
bool isAlpha(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

} // namespace

absRPMVersion::absRPMVersion(const std::string& text) : m_text(Trim(text)) {
    std::string rest = m_text;
    const std::string::size_type colon = rest.find(':');
    // The text before the first colon is the epoch only if it is all digits: "1:2.0-3" gives epoch
    // 1, but "a:2.0" keeps its colon in the version.
    if (colon != std::string::npos) {
        const std::string epoch = rest.substr(0, colon);
        bool numeric = !epoch.empty();
        for (char c : epoch)
            numeric = numeric && isDigit(c);
        if (numeric) {
            m_epoch = ConvertToLongInt(epoch);
            rest = rest.substr(colon + 1);
        }
    }
    // The last dash splits, so "1.0-rc-2" has version "1.0-rc" and release "2".
    const std::string::size_type dash = rest.rfind('-');
    if (dash == std::string::npos) {
        m_version = rest;
    } else {
        m_version = rest.substr(0, dash);
        m_release = rest.substr(dash + 1);
    }
}

int absRPMVersion::compareSegments(const std::string& a, const std::string& b) {
    std::string::size_type i = 0, j = 0;
    for (;;) {
        // Separators, meaning anything but digits, letters and '~', are skipped and never
        // compared.
        while (i < a.size() && !isDigit(a[i]) && !isAlpha(a[i]) && a[i] != '~')
            ++i;
        while (j < b.size() && !isDigit(b[j]) && !isAlpha(b[j]) && b[j] != '~')
            ++j;
        const bool tildeA = i < a.size() && a[i] == '~';
        const bool tildeB = j < b.size() && b[j] == '~';
        // A tilde on one side only makes that side older, even against the other's end: "1.0~rc1"
        // against "1.0" gives -1.
        if (tildeA || tildeB) {
            if (!tildeA)
                return 1;
            if (!tildeB)
                return -1;
            ++i;
            ++j;
            continue;
        }
        if (i >= a.size() || j >= b.size())
            break;

        const bool numeric = isDigit(a[i]);
        if (numeric != isDigit(b[j]))
            return numeric ? 1 : -1;
        std::string::size_type endA = i, endB = j;
        if (numeric) {
            while (endA < a.size() && isDigit(a[endA]))
                ++endA;
            while (endB < b.size() && isDigit(b[endB]))
                ++endB;
            // Leading zeros go but one digit stays, so "007" equals "7", and the longer remaining
            // run is larger: "10" beats "6".
            while (i < endA - 1 && a[i] == '0')
                ++i;
            while (j < endB - 1 && b[j] == '0')
                ++j;
            if (endA - i != endB - j)
                return endA - i > endB - j ? 1 : -1;
        } else {
            while (endA < a.size() && isAlpha(a[endA]))
                ++endA;
            while (endB < b.size() && isAlpha(b[endB]))
                ++endB;
        }
        const int order = a.compare(i, endA - i, b, j, endB - j);
        if (order != 0)
            return order > 0 ? 1 : -1;
        i = endA;
        j = endB;
    }
    // The text with segments left over is newer: "1.0.1" beats "1.0".
    if (i >= a.size() && j >= b.size())
        return 0;
    return i >= a.size() ? -1 : 1;
}

int absRPMVersion::compare(const absRPMVersion& other) const {
    if (m_epoch != other.m_epoch)
        return m_epoch > other.m_epoch ? 1 : -1;
    const int version = compareSegments(m_version, other.m_version);
    if (version != 0)
        return version;
    // With equal versions, an empty release is older than any non-empty one.
    if (m_release.empty() != other.m_release.empty())
        return m_release.empty() ? -1 : 1;
    return compareSegments(m_release, other.m_release);
}
