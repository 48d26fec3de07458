/*
 * Answers bindery questions over an open connection by querying the network store. Each public
 * method opens a Session and gives the fault injector a chance to raise. It then resolves the
 * connection's server and bindery context through binderyOf, and names read from the store pass
 * through Bindery::present, so an object in that context shows as its leaf name. findBinderyObject
 * is the one lookup by name and type, shared by the member listing and the ID scan.
 */
#include "bcpBinder2.h"

#include "bcpConnection2.h"
#include "bcpErrorCodes.h"
#include "bcpNetwork.h"
#include "simnetName.h"
#include "simnetStore.h"
#include "tvcStringUtils.h"

namespace BCP {

namespace {

const char* const kOrigin = "bcpBinder2";

#define FAIL(code, description)                                                                                        \
    bcpNetwork::raise<bcpBinder2::Exception>(kOrigin, (code), (description), __FILE__, __LINE__)

// The answering server behind the connection and the context its bindery names are relative to.
struct Bindery {
    bcpNetwork::Server server;
    std::string context;

    // Strips a trailing ".context" when ICompareString matches it. Example: context "ACME" and
    // "JDOE.ACME" (9 characters, more than 4 + 1) gives "JDOE". The size test keeps at least one
    // leaf character, so ".ACME" itself is returned unchanged, as is any name when the context is
    // empty.
    std::string present(const std::string& fullName) const {
        if (!context.empty() && fullName.size() > context.size() + 1) {
            const std::string tail = fullName.substr(fullName.size() - context.size() - 1);
            if (ICompareString(tail, "." + context))
                return fullName.substr(0, fullName.size() - context.size() - 1);
        }
        return fullName;
    }
};

// A server that is missing or unreachable raises NO_SUCH_SERVER. The context is the server's own
// default context, falling back to its tree's only when that is empty and the server has a tree
// (treeId 0 means none), and is then made typeless.
Bindery binderyOf(const bcpConnection2& connection) {
    const std::optional<bcpNetwork::Server> server = bcpNetwork::findServer(connection.getServerName());
    if (!server || !server->reachable)
        FAIL(NO_SUCH_SERVER, "The server " + connection.getServerName() + " does not answer");
    std::string context = server->defaultContext;
    if (context.empty() && server->treeId != 0)
        if (const std::optional<bcpNetwork::Tree> tree = bcpNetwork::treeById(server->treeId))
            context = tree->defaultContext;
    return Bindery{*server, simnet::typelessName(context)};
}

// The names returned are the base-class spellings objects are stored with. OT_WILD and OT_UNKNOWN
// both give nullptr, and findBinderyObject tells them apart by the type itself.
const char* className(bcpBinder2Object::OBJECT_TYPE type) {
    switch (type) {
    case bcpBinder2Object::OT_USER:
        return "User";
    case bcpBinder2Object::OT_USER_GROUP:
        return "Group";
    case bcpBinder2Object::OT_FILE_SERVER:
        return "BCP Server";
    default:
        return nullptr;
    }
}

bcpNetwork::Object findBinderyObject(const Bindery& bindery, const std::string& name,
                                     bcpBinder2Object::OBJECT_TYPE type) {
    std::optional<bcpNetwork::Object> object;
    // With treeId 0 no lookup is made, so every name on a tree-less server ends in NO_SUCH_OBJECT.
    if (bindery.server.treeId != 0)
        object = bcpNetwork::findObject(bindery.server.treeId, name, bindery.context);
    const char* const wanted = className(type);
    // OT_WILD accepts any base class. Any other type must map to a class name and match it, so
    // OT_UNKNOWN, having none, never matches.
    if (!object || (type != bcpBinder2Object::OT_WILD && (wanted == nullptr || object->baseClass != wanted)))
        FAIL(NO_SUCH_OBJECT, "The server " + bindery.server.name + " has no such object [" + name + "]");
    return *object;
}

} // namespace

bcpBinder2::bcpBinder2(bcpConnection2& connection) : m_connection(&connection) {}

std::list<absObject> bcpBinder2::getUserGroupsObjects() {
    bcpNetwork::Session session;
    bcpNetwork::injectedFault<Exception>(kOrigin, "getUserGroupsObjects");
    const Bindery bindery = binderyOf(*m_connection);
    std::list<absObject> groups;
    // Sorting is by the stored full name, so after present trims the context the list need not be
    // in order of the shown names.
    for (const simnet::Row& row :
         bcpNetwork::store().query("SELECT full_name FROM objects WHERE tree_id = ?1 AND base_class = 'Group' "
                                   "ORDER BY full_name",
                                   {bindery.server.treeId}))
        groups.emplace_back(bindery.present(row.text(0)), -1);
    return groups;
}

std::list<std::string> bcpBinder2::getUsersFromGroup(const std::string& groupName) {
    bcpNetwork::Session session;
    bcpNetwork::injectedFault<Exception>(kOrigin, "getUsersFromGroup");
    const Bindery bindery = binderyOf(*m_connection);
    // A missing name, or one that is not a Group, raises NO_SUCH_OBJECT before any members are
    // read.
    const bcpNetwork::Object group = findBinderyObject(bindery, groupName, bcpBinder2Object::OT_USER_GROUP);
    std::list<std::string> members;
    for (const simnet::Row& row : bcpNetwork::store().query(
             "SELECT o.full_name FROM group_members m JOIN objects o ON o.id = m.member_id WHERE m.group_id = ?1 "
             "ORDER BY o.full_name",
             {group.id}))
        members.push_back(bindery.present(row.text(0)));
    return members;
}

std::uint32_t bcpBinder2::ScanBinderObjectID(const std::string& name, bcpBinder2Object::OBJECT_TYPE type) {
    bcpNetwork::Session session;
    bcpNetwork::injectedFault<Exception>(kOrigin, "ScanBinderObjectID");
    // The store's integer ID is narrowed to 32 bits.
    return static_cast<std::uint32_t>(findBinderyObject(binderyOf(*m_connection), name, type).id);
}

} // namespace BCP
