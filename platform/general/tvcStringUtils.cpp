/*
 * Text helpers for settings, DHCP lease files, shell quoting and secrets. Trim strips space, tab,
 * CR and LF and underlies most of the parsing helpers. Case changes go through unsigned char so
 * that bytes above 127 are handled without undefined behaviour.
 */
#include "tvcStringUtils.h"

#include "bcpException.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

// Case and surrounding blanks are ignored, so " Yes\n" is true; anything else, the empty string
// included, is false.
bool ConvertToBool(const std::string& text) {
    const std::string value = ConvertToLower(Trim(text));
    return value == "1" || value == "yes" || value == "true" || value == "on";
}

void UpperCase(std::string& text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string ConvertToUpper(const std::string& text) {
    std::string copy = text;
    UpperCase(copy);
    return copy;
}

std::string ConvertToLower(const std::string& text) {
    std::string copy = text;
    for (char& c : copy)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return copy;
}

std::vector<std::string> SplitCommaDelimitedString(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // The <= visits a final empty piece after a trailing separator. Empty pieces are dropped, so
    // "a,,b," gives a and b.
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        std::string piece = Trim(text.substr(start, end - start));
        if (!piece.empty())
            pieces.push_back(std::move(piece));
        start = end + 1;
    }
    return pieces;
}

std::vector<std::string> SplitHistoryDataString(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Unlike the comma split, pieces keep their blanks and inner empty pieces survive, but a
    // trailing separator adds none: "a,,b," gives a, empty, b.
    while (start < text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string ParseDhcpLease(const std::string& leaseFileText) {
    std::string last;
    std::size_t pos = 0;
    // Returns the body of the last complete "lease { ... }" block, between its braces.
    while ((pos = leaseFileText.find("lease", pos)) != std::string::npos) {
        // "lease" must start a word and be followed, after any blanks, by '{', so "xlease {" and
        // "lease-time" are skipped.
        const bool wordStart = pos == 0 || isBlank(leaseFileText[pos - 1]);
        const std::size_t open = leaseFileText.find_first_not_of(" \t\r\n", pos + 5);
        if (!wordStart || open == std::string::npos || leaseFileText[open] != '{') {
            pos += 5;
            continue;
        }
        const std::size_t close = leaseFileText.find('}', open);
        if (close == std::string::npos)
            break; // an unfinished lease is being written: keep the last complete one
        last = leaseFileText.substr(open + 1, close - open - 1);
        pos = close + 1;
    }
    return last;
}

std::string ParseDhcpOption(const std::string& lease, const std::string& optionName, bool& found) {
    found = false;
    std::size_t pos = 0;
    while (pos < lease.size()) {
        std::size_t end = lease.find('\n', pos);
        if (end == std::string::npos)
            end = lease.size();
        const std::string line = Trim(lease.substr(pos, end - pos));
        pos = end + 1;
        // The option name must be followed by a blank, so "option routers" does not match "option
        // router".
        if (line.compare(0, optionName.size(), optionName) != 0 || line.size() == optionName.size() ||
            !isBlank(line[optionName.size()]))
            continue;
        // Example: option domain-name "lan"; gives lan, with the semicolon and the quotes removed.
        std::string value = Trim(line.substr(optionName.size()));
        if (!value.empty() && value.back() == ';')
            value.pop_back();
        value = Trim(value);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        found = true;
        return value;
    }
    return "";
}

void ZeroString(std::string& secret) {
    // Overwrites the bytes through a volatile pointer so the stores are not dropped as dead before
    // clear().
    volatile char* p = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i)
        p[i] = '\0';
    // The compiler must assume the volatile stores are observed before the string shrinks.
    asm volatile("" : : "r"(secret.data()) : "memory");
    secret.clear();
}

bool TakeSecretFromEnvironment(const char* name, std::string& secret) {
    char* value = std::getenv(name);
    if (value == nullptr)
        return false;
    // The value is copied before the environment's bytes are overwritten.
    secret = value;
    // unsetenv() only drops the pointer: the bytes stay where the block keeps them.
    for (volatile char* p = value; *p != '\0'; ++p)
        *p = '\0';
    ::unsetenv(name);
    return true;
}

std::string AddSlashToDots(const std::string& name) {
    std::string result;
    result.reserve(name.size() + 4);
    for (std::size_t i = 0; i < name.size(); ++i) {
        // A dot already preceded by a backslash is left alone: a.b becomes a\.b, while a\.b stays
        // as it is.
        if (name[i] == '.' && (i == 0 || name[i - 1] != '\\'))
            result += '\\';
        result += name[i];
    }
    return result;
}

std::string FixStringQuotes(const std::string& value) {
    std::string result;
    result.reserve(value.size() + 8);
    // Escapes backslash, double quote, dollar and backquote for use inside double quotes. A
    // newline or NUL throws instead, with code 1.
    for (char c : value) {
        if (c == '\n' || c == '\0')
            throw bcpException("A value with a line break or a NUL byte cannot be passed to a command", 1, __FILE__,
                               __LINE__, "Undefined");
        if (c == '\\' || c == '"' || c == '$' || c == '`')
            result += '\\';
        result += c;
    }
    return result;
}

bool ICompareString(const std::string& a, const std::string& b) {
    // The lengths must match first; then bytes are compared without case in the current C locale.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

long ConvertToLongInt(const std::string& text) {
    const std::string trimmed = Trim(text);
    if (trimmed.empty())
        return 0;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(trimmed.c_str(), &end, 10);
    // Overflow (errno set) or trailing text, as in "12abc", gives 0, the same result as empty
    // input.
    if (errno != 0 || *end != '\0')
        return 0;
    return value;
}

std::string ConvertToString(long value) {
    return std::to_string(value);
}

std::string Trim(const std::string& text) {
    std::size_t first = 0;
    while (first < text.size() && isBlank(text[first]))
        ++first;
    std::size_t last = text.size();
    // Stopping at first means an all-blank string yields an empty result without the two ends
    // crossing.
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::string RemoveBraces(const std::string& text) {
    std::string result;
    // Drops every brace wherever it stands, not only those at the ends.
    for (char c : text)
        if (c != '{' && c != '}')
            result += c;
    return result;
}
