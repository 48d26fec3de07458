// Stream values of directory attributes (the login scripts) and the modify
// requests that give an object a value of its own.
#include "qdsContext.h"

#include "bcpNetwork.h"
#include "qdsErrorCodes.h"
#include "qdsStreamHandles.h"
#include "simnetDescription.h"
#include "simnetStore.h"
#include "tvcStopPoint.h"
#include "tvcStringUtils.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace QDS {

using BCP::bcpNetwork;

namespace {

// Origin every failure raised in this file carries.
const char* const kOrigin = "qdsContext";

#define FAIL(code, description)                                                                                        \
    bcpNetwork::raise<qdsContext::Exception>(kOrigin, (code), (description), __FILE__, __LINE__)

// Every entry point here calls the same fault hook under its own operation name before doing any
// work.
void injectedFault(const char* operation) {
    bcpNetwork::injectedFault<qdsContext::Exception>(kOrigin, operation);
}

// What one value costs in the request buffer: its bytes and a length word.
constexpr std::size_t kValueOverhead = 4;

// Whether the user may write the attribute of the object: Write or Supervisor over
// that attribute of the object, or over all attributes of the object or of a
// container above it, held by the user or by a group or container of the user.
bool mayWriteAttribute(std::int64_t userId, std::int64_t objectId, const std::string& attribute) {
    // Walks from the object up through its parents. At the object itself, a row for the named
    // attribute or for all attributes counts. At each container above, only all-attribute rows
    // count. Example: Write on "Login Script" granted at the parent container does not reach the
    // object, but Write on all attributes at the parent does.
    simnet::Store& store = bcpNetwork::store();
    // Each row's trustee is matched against this list (the user and what it is equivalent to), not
    // against the user alone.
    const std::vector<std::int64_t> trustees = bcpNetwork::securityEquivalents(userId);
    constexpr std::uint32_t kWriting = simnet::AttributeWrite | simnet::AttributeSupervisor;
    bool own = true;
    // The loop ends when an object has no parent row, that is, above the top of the tree.
    for (std::optional<std::int64_t> current = objectId; current;) {
        for (const simnet::Row& row : store.query(
                 "SELECT trustee_id, attribute, rights FROM attribute_rights WHERE object_id = ?1", {*current})) {
            const bool reaches =
                ICompareString(row.text(1), simnet::AllAttributes) || (own && ICompareString(row.text(1), attribute));
            // Either Write or Supervisor is enough, and the first matching row ends the search
            // with true.
            if (reaches && (static_cast<std::uint32_t>(row.integer(2)) & kWriting) != 0 &&
                std::find(trustees.begin(), trustees.end(), row.integer(0)) != trustees.end())
                return true;
        }
        const std::optional<simnet::Row> parent =
            store.queryOne("SELECT parent_id FROM objects WHERE id = ?1 AND parent_id IS NOT NULL", {*current});
        current = parent ? std::optional<std::int64_t>(parent->integer(0)) : std::nullopt;
        // From here on only grants over all attributes count.
        own = false;
    }
    return false;
}

} // namespace

// Checks run in a fixed order: the pointer, the mode, the tree, the login, the object, the right
// to write (writing only), and an existing value. So writing without the right gives NO_ACCESS
// even where no value exists yet. Only after every check passes is a stream registered and its
// number stored in *streamHandle.
void qdsContext::OpenStream(const std::string& objectName, const std::string& attributeName, int mode,
                            std::uint32_t* streamHandle) {
    bcpNetwork::Session session;
    injectedFault("OpenStream");
    if (streamHandle == nullptr)
        FAIL(bcpException::AssertionCode, "Assertion: streamHandle != __null");
    if (mode != qdsStreamHandles::MODE_READ && mode != qdsStreamHandles::MODE_WRITE)
        FAIL(INVALID_REQUEST, "A stream opens for reading (1) or writing (2), not " + std::to_string(mode));
    const TreeId tree = requireTree();
    if (loggedUser(tree.id) == 0)
        FAIL(NOT_LOGGED_IN, "The workstation is not logged in to the tree " + tree.name);
    const std::optional<bcpNetwork::Object> object = bcpNetwork::findObject(tree.id, objectName, m_nameContext);
    if (!object)
        FAIL(NO_SUCH_ENTRY, "No object [" + objectName + "] in the tree " + tree.name);
    // Reading needs what reading the object's other attributes needs: the login to the tree.
    if (mode == qdsStreamHandles::MODE_WRITE && !mayWriteAttribute(loggedUser(tree.id), object->id, attributeName))
        FAIL(NO_ACCESS, "No right to write [" + attributeName + "] of [" + objectName + "]");
    // A stream needs a stored value row. A modify request with a SYN_STREAM value inserts an empty
    // one, which this check then finds.
    if (!bcpNetwork::store().queryOne("SELECT 1 FROM attributes WHERE object_id = ?1 AND name = ?2",
                                      {object->id, attributeName}))
        FAIL(NO_SUCH_VALUE, "The object [" + objectName + "] has no value of [" + attributeName + "]");
    qdsStreamHandles::Stream stream;
    stream.objectId = object->id;
    stream.attribute = attributeName;
    stream.mode = mode;
    *streamHandle = qdsStreamHandles::open(stream);
}

// size is only the byte budget that PutChanges and PutAttrVal charge against; nothing is reserved.
// Buffers live in a std::list, so the returned pointer stays valid while other buffers are added
// or freed.
qdsContext::RequestBuffer* qdsContext::AllocateBuffer(std::size_t size) {
    injectedFault("AllocateBuffer");
    m_buffers.emplace_back();
    m_buffers.back().size = size;
    return &m_buffers.back();
}

namespace {

// Matches by address, so a pointer from another context, or one already freed, is refused. The
// search is linear in the context's buffers.
template <class List> bool owns(const List& buffers, const qdsContext::RequestBuffer* buffer) {
    return std::any_of(buffers.begin(), buffers.end(),
                       [buffer](const qdsContext::RequestBuffer& b) { return &b == buffer; });
}

} // namespace

// Resets used and changes, so one allocated buffer can carry a fresh request each time it is
// initialised.
void qdsContext::InitBuffer(int operation, RequestBuffer* buffer) {
    if (!owns(m_buffers, buffer))
        FAIL(INVALID_REQUEST, "The request buffer was not allocated by this context");
    if (operation != DSV_MODIFY_ENTRY)
        FAIL(INVALID_REQUEST, "Unknown request operation " + std::to_string(operation));
    buffer->operation = operation;
    buffer->used = 0;
    buffer->changes.clear();
}

void qdsContext::PutChanges(RequestBuffer* buffer, int changeKind, const std::string& attributeName) {
    if (!owns(m_buffers, buffer) || buffer->operation != DSV_MODIFY_ENTRY)
        FAIL(INVALID_REQUEST, "The request buffer is not initialised for a modify request");
    if (changeKind != DS_ADD_VALUE && changeKind != DS_REMOVE_ATTRIBUTE && changeKind != DS_OVERWRITE_VALUE)
        FAIL(INVALID_REQUEST, "Unknown change kind " + std::to_string(changeKind));
    // A change costs its attribute name plus two length words. Example: "Login Script" (12
    // characters) costs 12 + 8 = 20, so a 16-byte buffer fails with INSUFFICIENT_BUFFER and
    // nothing is added.
    const std::size_t cost = attributeName.size() + 2 * kValueOverhead;
    if (buffer->used + cost > buffer->size)
        FAIL(INSUFFICIENT_BUFFER, "The request buffer is full");
    buffer->used += cost;
    buffer->changes.push_back(RequestBuffer::Change{changeKind, attributeName, {}});
}

// The value always joins the most recent change. A stream value is stored as an empty string.
void qdsContext::PutAttrVal(RequestBuffer* buffer, int syntax, const void* data) {
    if (!owns(m_buffers, buffer) || buffer->changes.empty())
        FAIL(INVALID_REQUEST, "A value needs a change to belong to");
    std::string value;
    switch (syntax) {
    case SYN_STREAM:
        // A stream value is created empty and filled through OpenStream.
        break;
    case SYN_CI_STRING:
        if (data == nullptr)
            FAIL(INVALID_REQUEST, "A text value needs its text");
        value = static_cast<const char*>(data);
        break;
    case SYN_INTEGER:
        if (data == nullptr)
            FAIL(INVALID_REQUEST, "An integer value needs its number");
        value = std::to_string(*static_cast<const std::int32_t*>(data));
        break;
    default:
        FAIL(INVALID_REQUEST, "Unknown value syntax " + std::to_string(syntax));
    }
    // This runs after the syntax switch, so an unknown syntax or a missing datum is reported
    // before a value put on a removal.
    if (buffer->changes.back().kind == DS_REMOVE_ATTRIBUTE)
        FAIL(INVALID_REQUEST, "Removing an attribute takes no value");
    // Example: the integer 1234 becomes "1234" and costs 4 + 4 = 8 bytes.
    const std::size_t cost = value.size() + kValueOverhead;
    if (buffer->used + cost > buffer->size)
        FAIL(INSUFFICIENT_BUFFER, "The request buffer is full");
    buffer->used += cost;
    buffer->changes.back().values.push_back(value);
}

// The changes are applied in the order they were put. Every check and write runs inside one store
// transaction, so a failure part way leaves the object as it was.
void qdsContext::ModifyObject(const std::string& objectName, std::int32_t* /*iterationHandle*/, bool /*more*/,
                              RequestBuffer* buffer) {
    bcpNetwork::Session session;
    injectedFault("ModifyObject");
    if (!owns(m_buffers, buffer) || buffer->operation != DSV_MODIFY_ENTRY)
        FAIL(INVALID_REQUEST, "The request buffer is not initialised for a modify request");
    const TreeId tree = requireTree();
    simnet::Store& store = bcpNetwork::store();
    // The login and the rights are checked under the lock the change is made under: a right
    // taken meanwhile is never used.
    store.transaction([&] {
        const std::int64_t user = loggedUser(tree.id);
        if (user == 0)
            FAIL(NOT_LOGGED_IN, "The workstation is not logged in to the tree " + tree.name);
        const std::optional<bcpNetwork::Object> object = bcpNetwork::findObject(tree.id, objectName, m_nameContext);
        if (!object)
            FAIL(NO_SUCH_ENTRY, "No object [" + objectName + "] in the tree " + tree.name);
        // All rights are checked before any row is touched, so one refused attribute fails the
        // request without writing the others.
        for (const RequestBuffer::Change& change : buffer->changes)
            if (!mayWriteAttribute(user, object->id, change.attribute))
                FAIL(NO_ACCESS, "No right to write [" + change.attribute + "] of [" + objectName + "]");
        tvcStopPoint("rights-checked");
        for (const RequestBuffer::Change& change : buffer->changes) {
            // Overwrite deletes every existing value and then inserts the new ones. Remove only
            // deletes, since PutAttrVal refuses values for it.
            if (change.kind == DS_REMOVE_ATTRIBUTE || change.kind == DS_OVERWRITE_VALUE)
                store.exec("DELETE FROM attributes WHERE object_id = ?1 AND name = ?2", {object->id, change.attribute});
            for (const std::string& value : change.values)
                store.exec("INSERT INTO attributes (object_id, name, seq, value) VALUES (?1, ?2, (SELECT "
                           "COALESCE(MAX(seq) + 1, 0) FROM attributes WHERE object_id = ?1 AND name = ?2), ?3)",
                           {object->id, change.attribute, value});
        }
    });
}

// An unknown pointer is ignored. After this call the pointer must not be used again. Buffers never
// freed live until the context ends.
void qdsContext::FreeBuffer(RequestBuffer* buffer) {
    m_buffers.remove_if([buffer](const RequestBuffer& b) { return &b == buffer; });
}

} // namespace QDS
