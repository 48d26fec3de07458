/*
 * Splits canonical directory names into user and context parts, honouring backslash escapes, and
 * renders connection numbers and authentication states as text.
 */
#include "tvcConnectionTexts.h"

std::string ParseUserName(const std::string& canonicalName) {
    std::string part;
    for (std::size_t i = 0; i < canonicalName.size(); ++i) {
        const char c = canonicalName[i];
        // An escape pair is kept as written, backslash included; a lone trailing backslash is
        // copied as an ordinary character.
        if (c == '\\' && i + 1 < canonicalName.size()) {
            part += c;
            part += canonicalName[++i];
            continue;
        }
        if (c == '.')
            break;
        part += c;
    }
    // Everything up to the first '=' in the user part is a type and is dropped, so "CN=alice"
    // gives "alice".
    const std::size_t equals = part.find('=');
    return equals == std::string::npos ? part : part.substr(equals + 1);
}

std::string ParseContext(const std::string& canonicalName) {
    for (std::size_t i = 0; i < canonicalName.size(); ++i) {
        if (canonicalName[i] == '\\')
            ++i; // an escaped character never ends the user part
        else if (canonicalName[i] == '.')
            return canonicalName.substr(i + 1);
    }
    return std::string();
}

std::string toString(std::uint16_t number) {
    return std::to_string(number);
}

std::string toConnFormatString(BCP::AUTHENTICATION_STATE state) {
    switch (state) {
    case BCP::NOT_AUTHENTICATED:
        return "Not authenticated";
    case BCP::AUTHENTICATED_TO_SERVER:
        return "Server";
    case BCP::AUTHENTICATED_BY_TREE:
        return "Directory tree";
    }
    // Values with no case fall through the switch: state 7 gives "Unknown (7)".
    return "Unknown (" + std::to_string(static_cast<std::int32_t>(state)) + ")";
}
