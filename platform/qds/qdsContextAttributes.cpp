// Reading single attribute values of directory objects.
#include "qdsContext.h"

#include "bcpNetwork.h"
#include "qdsErrorCodes.h"
#include "simnetStore.h"

#include <cstdlib>
#include <optional>
#include <set>

namespace QDS {

using BCP::bcpNetwork;

namespace {

const char* const kOrigin = "qdsContext";

#define FAIL(code, description)                                                                                        \
    bcpNetwork::raise<qdsContext::Exception>(kOrigin, (code), (description), __FILE__, __LINE__)

// The directory hands booleans out as integers, false as -256. An object
// without one of these flags has it off.
bool isBooleanAttribute(const std::string& name) {
    static const std::set<std::string> booleans = {"password required", "password allow change",
                                                   "password unique required", "login disabled"};
    std::string lower;
    for (char c : name)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return booleans.count(lower) != 0;
}

constexpr int kFalse = -256;

} // namespace

int qdsContext::ReadIntAttribute(const std::string& objectName, const std::string& attributeName, int* /*unused*/) {
    bcpNetwork::Session session;
    bcpNetwork::injectedFault<qdsContext::Exception>(kOrigin, "ReadIntAttribute");
    const TreeId tree = requireTree();
    const std::optional<bcpNetwork::Object> object = bcpNetwork::findObject(tree.id, objectName, m_nameContext);
    if (!object)
        FAIL(NO_SUCH_ENTRY, "No object [" + objectName + "] in the tree " + tree.name);
    const simnet::Value value = bcpNetwork::store().scalar(
        "SELECT value FROM attributes WHERE object_id = ?1 AND name = ?2 ORDER BY seq LIMIT 1",
        {object->id, attributeName});
    const bool boolean = isBooleanAttribute(attributeName);
    if (value.isNull()) {
        if (boolean)
            return kFalse;
        FAIL(NO_SUCH_ATTRIBUTE, "The object [" + objectName + "] has no value of [" + attributeName + "]");
    }
    const long number = std::strtol(value.text().c_str(), nullptr, 10);
    if (boolean)
        return number == 0 ? kFalse : 1;
    return static_cast<int>(number);
}

} // namespace QDS
