// Reading single attribute values of directory objects.
#include "qdsContext.h"

#include "bcpNetwork.h"
#include "bcpUserAccount.h"
#include "qdsErrorCodes.h"
#include "simnetStore.h"

#include <cstdlib>
#include <optional>

namespace QDS {

using BCP::bcpNetwork;
using BCP::bcpUserAccount;

namespace {

// Origin every failure raised here carries, passed to bcpNetwork::raise with the code and the
// description.
const char* const kOrigin = "qdsContext";

#define FAIL(code, description)                                                                                        \
    bcpNetwork::raise<qdsContext::Exception>(kOrigin, (code), (description), __FILE__, __LINE__)

// The directory hands yes/no attributes out as integers, no as -256.
constexpr int kFalse = -256;

} // namespace

// Finds the object in the context's tree, with relative names completed by the name context. It
// then answers either from the account flags or from the first stored value. Example: a set flag
// gives 1, an unset flag -256, and a stored "42" gives 42.
int qdsContext::ReadIntAttribute(const std::string& objectName, const std::string& attributeName, int* /*unused*/) {
    bcpNetwork::Session session;
    bcpNetwork::injectedFault<qdsContext::Exception>(kOrigin, "ReadIntAttribute");
    const TreeId tree = requireTree();
    const std::optional<bcpNetwork::Object> object = bcpNetwork::findObject(tree.id, objectName, m_nameContext);
    if (!object)
        FAIL(NO_SUCH_ENTRY, "No object [" + objectName + "] in the tree " + tree.name);
    // Read as the password change and the login enforce them.
    if (bcpUserAccount::isFlag(attributeName))
        return bcpUserAccount::flagOf(object->id, attributeName) ? 1 : kFalse;
    // Only the row with the lowest seq is read, so of several values of the attribute the one
    // inserted first wins.
    const simnet::Value value = bcpNetwork::store().scalar(
        "SELECT value FROM attributes WHERE object_id = ?1 AND name = ?2 ORDER BY seq LIMIT 1",
        {object->id, attributeName});
    if (value.isNull())
        FAIL(NO_SUCH_ATTRIBUTE, "The object [" + objectName + "] has no value of [" + attributeName + "]");
    // strtol in base 10 reads the leading digits and stops at the first other character: "12abc"
    // gives 12, and text with no digits gives 0.
    return static_cast<int>(std::strtol(value.text().c_str(), nullptr, 10));
}

} // namespace QDS
