/*
 * Turns directory names as people write them into the dotted, typeless form the network keeps.
 * nameParts splits at unescaped dots and leaves backslash escapes in place. splitLeaf cuts off the
 * leaf. typelessName trims the name, drops one- or two-letter type prefixes and joins the parts
 * again.
 */
#include "simnetName.h"

#include "tvcStringUtils.h"

#include <cctype>

namespace simnet {

namespace {

// "CN=alice" -> "alice"; a part without a type comes back as it is.
std::string withoutType(const std::string& part) {
    const std::string::size_type equals = part.find('=');
    // Only one or two letters before "=" count as a type: "=x" and "ABC=x" come back unchanged.
    if (equals == std::string::npos || equals == 0 || equals > 2)
        return part;
    for (std::string::size_type i = 0; i < equals; ++i)
        if (!std::isalpha(static_cast<unsigned char>(part[i])))
            return part;
    return part.substr(equals + 1);
}

} // namespace

std::vector<std::string> nameParts(const std::string& name) {
    // Starts with one empty part, so "" gives {""} and "a..b" gives an empty middle part.
    std::vector<std::string> parts(1);
    for (std::string::size_type i = 0; i < name.size(); ++i) {
        // A lone trailing backslash has nothing to escape and falls to the last branch as a plain
        // character.
        if (name[i] == '\\' && i + 1 < name.size()) {
            parts.back() += name[i];
            parts.back() += name[++i];
        } else if (name[i] == '.') {
            parts.emplace_back();
        } else {
            parts.back() += name[i];
        }
    }
    return parts;
}

std::pair<std::string, std::string> splitLeaf(const std::string& fullName) {
    for (std::string::size_type i = 0; i < fullName.size(); ++i) {
        // Skips the escaped character, so "j\.doe.Sales" splits into "j\.doe" and "Sales".
        if (fullName[i] == '\\')
            ++i;
        else if (fullName[i] == '.')
            return {fullName.substr(0, i), fullName.substr(i + 1)};
    }
    return {fullName, ""};
}

std::string typelessName(const std::string& name) {
    std::string text = Trim(name);
    while (!text.empty() && text.front() == '.')
        text.erase(0, 1);
    // A final dot escaped by a backslash belongs to the last part and stays: "a\." is kept whole.
    while (!text.empty() && text.back() == '.' && (text.size() < 2 || text[text.size() - 2] != '\\'))
        text.pop_back();
    std::string result;
    for (const std::string& part : nameParts(text)) {
        const std::string value = withoutType(part);
        // A leading part that was a type alone ("CN=.alice") leaves no empty part in front.
        if (!result.empty() || !value.empty())
            result += (result.empty() ? "" : ".") + value;
    }
    return result;
}

} // namespace simnet
