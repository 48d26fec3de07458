/*
 * Turns rows of the simulated network's store into the Tree, Server, Object and bcpConnectionInfo
 * values the client libraries use. It also carries the writes the libraries share: ending a
 * connection together with its mappings, and using up injected faults. Every statement goes
 * through store(), which returns the store captured by the outermost Session on this thread, or
 * the thread's current store outside one. Connection look-ups share the kConnectionColumns query,
 * whose column order connectionFrom reads by position.
 */
#include "bcpNetwork.h"

#include "bcpErrorCodes.h"
#include "simnetName.h"
#include "simnetStore.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace BCP {

namespace {

bcpNetwork::Tree treeFrom(const simnet::Row& row) {
    bcpNetwork::Tree tree;
    tree.id = row.integer("id");
    tree.name = row.text("name");
    tree.defaultContext = row.text("default_context");
    return tree;
}

// COALESCE turns a server without a tree into tree_id 0 and tree_name "", the Server value for no
// tree; the text ends in a space, so callers append their WHERE clause directly.
const char* const kServerColumns =
    "SELECT s.id, s.name, COALESCE(s.tree_id, 0) AS tree_id, COALESCE(t.name, '') AS tree_name, s.address, "
    "s.default_context, s.max_connections, s.reachable FROM servers s LEFT JOIN trees t ON t.id = s.tree_id ";

bcpNetwork::Server serverFrom(const simnet::Row& row) {
    bcpNetwork::Server server;
    server.id = row.integer("id");
    server.name = row.text("name");
    server.treeId = row.integer("tree_id");
    server.treeName = row.text("tree_name");
    server.address = row.text("address");
    server.defaultContext = row.text("default_context");
    server.maxConnections = static_cast<int>(row.integer("max_connections"));
    server.reachable = row.integer("reachable") != 0;
    return server;
}

// connectionFrom and localConnection read these columns by position (server_id is index 11), so
// the order must stay. The tree is the server's claimed_tree when that is not empty, else its
// tree's name, else "". The trailing WHERE c.local = 1 keeps only the workstation's own
// connections and lets callers append AND clauses.
const char* const kConnectionColumns =
    "SELECT c.reference, c.number, c.auth_state, c.licensed, COALESCE(c.user_id, 0) AS user_id, "
    "COALESCE(u.full_name, '') AS user_name, s.name AS server, s.address, s.reachable, "
    "COALESCE(NULLIF(s.claimed_tree, ''), t.name, '') AS tree, "
    "COALESCE(lu.full_name, '') AS logged, s.id AS server_id FROM connections c JOIN servers s ON s.id = c.server_id "
    "LEFT JOIN trees t ON t.id = s.tree_id LEFT JOIN objects u ON u.id = c.user_id "
    "LEFT JOIN tree_logins tl ON tl.tree_id = s.tree_id LEFT JOIN objects lu ON lu.id = tl.user_id "
    "WHERE c.local = 1 ";

bcpConnectionInfo connectionFrom(const simnet::Row& row) {
    bcpConnectionInfo info;
    info.setReference(static_cast<std::uint32_t>(row.integer(0)));
    info.setConnectionNumber(static_cast<std::uint16_t>(row.integer(1)));
    info.setAuthenticationState(static_cast<AUTHENTICATION_STATE>(row.integer(2)));
    info.setLicensed(row.integer(3) != 0);
    info.setUserID(static_cast<std::uint32_t>(row.integer(4)));
    info.setUserName(row.text(5));
    info.setServerName(row.text(6));
    info.setAddress(absAddress(row.text(7)));
    // A connection whose server is not reachable is reported as a zombie.
    info.setZombie(row.integer(8) == 0);
    info.setTreeName(row.text(9));
    info.setTreeLoggedName(row.text(10));
    return info;
}

bcpNetwork::Object objectFrom(const simnet::Row& row) {
    bcpNetwork::Object object;
    object.id = row.integer("id");
    object.treeId = row.integer("tree_id");
    object.fullName = row.text("full_name");
    object.baseClass = row.text("base_class");
    return object;
}

// Maps a base class to the prefix used in a typed name; any other class, users and groups
// included, gets "CN=". Example: "Organizational Unit" gives "OU=".
const char* typeOfClass(const std::string& baseClass) {
    if (baseClass == "Organization")
        return "O=";
    if (baseClass == "Organizational Unit")
        return "OU=";
    if (baseClass == "Country")
        return "C=";
    if (baseClass == "Locality")
        return "L=";
    if (baseClass == "domain")
        return "DC=";
    return "CN=";
}

} // namespace

namespace {
// One pointer per thread, so sessions on different threads never share a captured store; it is
// null while no Session is open on the thread.
thread_local simnet::Store* t_sessionStore = nullptr;
}

// Only a Session made while the pointer is null captures the store and becomes outermost. A nested
// Session leaves the pointer alone, so its destructor does nothing and the store stays held until
// the outermost Session ends.
bcpNetwork::Session::Session() {
    if (t_sessionStore == nullptr) {
        t_sessionStore = &simnet::Store::current();
        m_outermost = true;
    }
}

bcpNetwork::Session::~Session() {
    if (m_outermost)
        t_sessionStore = nullptr;
}

simnet::Store& bcpNetwork::store() {
    return t_sessionStore ? *t_sessionStore : simnet::Store::current();
}

bool bcpNetwork::endConnection(std::uint32_t reference) {
    simnet::Store& store = bcpNetwork::store();
    // The paths are read before the rows go, because after the delete nothing records which links
    // belong to this connection.
    return store.transaction([&] {
        std::vector<std::string> links;
        for (const simnet::Row& row : store.query("SELECT local_path FROM mappings WHERE connection_reference = ?1",
                                                  {static_cast<long long>(reference)}))
            links.push_back(row.text(0));
        store.exec("DELETE FROM mappings WHERE connection_reference = ?1", {static_cast<long long>(reference)});
        // Zero deleted rows means the reference is not one of the workstation's connections; the
        // local = 1 condition leaves rows with local = 0 untouched.
        if (store.exec("DELETE FROM connections WHERE reference = ?1 AND local = 1",
                       {static_cast<long long>(reference)}) == 0)
            return false;
        // Removed before the commit, under its lock: nobody can have mapped these paths anew
        // yet. A link that cannot go is left to the next mapping at its path, which clears it.
        for (const std::string& link : links) {
            struct stat info {};
            // lstat examines the link itself rather than its target, and only a symbolic link is
            // unlinked, so a regular file or directory at the path stays. A failed unlink is
            // traced, not thrown, so the connection still ends.
            if (::lstat(link.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && ::unlink(link.c_str()) != 0)
                CTrace::Error("bcpNetwork: cannot remove the link %s of the ended connection %u: %s", link.c_str(),
                              reference, std::strerror(errno));
        }
        return true;
    });
}

std::optional<bcpNetwork::Tree> bcpNetwork::findTree(const std::string& name) {
    // An empty name finds nothing without querying the store.
    if (name.empty())
        return std::nullopt;
    auto row = store().queryOne("SELECT id, name, default_context FROM trees WHERE name = ?1", {name});
    if (!row)
        return std::nullopt;
    return treeFrom(*row);
}

std::optional<bcpNetwork::Tree> bcpNetwork::treeById(std::int64_t id) {
    auto row = store().queryOne("SELECT id, name, default_context FROM trees WHERE id = ?1", {id});
    if (!row)
        return std::nullopt;
    return treeFrom(*row);
}

std::optional<bcpNetwork::Server> bcpNetwork::findServer(const std::string& name) {
    if (name.empty())
        return std::nullopt;
    auto row = store().queryOne(std::string(kServerColumns) + "WHERE s.name = ?1", {name});
    if (!row)
        return std::nullopt;
    return serverFrom(*row);
}

std::optional<bcpNetwork::Server> bcpNetwork::serverById(std::int64_t id) {
    auto row = store().queryOne(std::string(kServerColumns) + "WHERE s.id = ?1", {id});
    if (!row)
        return std::nullopt;
    return serverFrom(*row);
}

std::optional<bcpNetwork::Server> bcpNetwork::reachableServerOfTree(std::int64_t treeId) {
    // Two plain look-ups rather than one ordered by the preference: each walks the servers in id order.
    auto row =
        store().queryOne(std::string(kServerColumns) +
                             "WHERE s.tree_id = ?1 AND s.reachable = 1 AND EXISTS (SELECT 1 FROM connections c "
                             "WHERE c.server_id = s.id AND c.local = 1 AND c.auth_state > 0) ORDER BY s.id LIMIT 1",
                         {treeId});
    // Falls back to any answering server of the tree when none holds an authenticated local
    // connection; with no reachable server at all, the result is empty.
    if (!row)
        row = store().queryOne(
            std::string(kServerColumns) + "WHERE s.tree_id = ?1 AND s.reachable = 1 ORDER BY s.id LIMIT 1", {treeId});
    if (!row)
        return std::nullopt;
    return serverFrom(*row);
}

std::optional<bcpNetwork::Object> bcpNetwork::findObject(std::int64_t treeId, const std::string& name,
                                                         const std::string& relativeTo) {
    // Typed and typeless input are both reduced to the typeless form stored in full_name; a name
    // that reduces to "" finds nothing.
    const std::string typeless = simnet::typelessName(name);
    if (typeless.empty())
        return std::nullopt;
    const std::string sql =
        "SELECT id, tree_id, full_name, base_class FROM objects WHERE tree_id = ?1 AND full_name = ?2";
    if (auto row = store().queryOne(sql, {treeId, typeless}))
        return objectFrom(*row);
    // The context is tried only after the name alone fails. Example: "alice" relative to
    // "Sales.Acme" is looked up as "alice", then as "alice.Sales.Acme".
    const std::string context = simnet::typelessName(relativeTo);
    if (!context.empty())
        if (auto row = store().queryOne(sql, {treeId, typeless + "." + context}))
            return objectFrom(*row);
    return std::nullopt;
}

// Only the user's direct groups are added, not the groups those groups belong to; then parent_id
// is followed up to an object without a parent. Example: alice in Sales.Acme and in group Staff
// gives the ids of alice, Staff, Sales and Acme, in that order.
std::vector<std::int64_t> bcpNetwork::securityEquivalents(std::int64_t userId) {
    std::vector<std::int64_t> ids{userId};
    for (const simnet::Row& row : store().query("SELECT group_id FROM group_members WHERE member_id = ?1", {userId}))
        ids.push_back(row.integer(0));
    std::int64_t current = userId;
    for (;;) {
        const std::optional<simnet::Row> parent =
            store().queryOne("SELECT parent_id FROM objects WHERE id = ?1 AND parent_id IS NOT NULL", {current});
        if (!parent)
            break;
        current = parent->integer(0);
        ids.push_back(current);
    }
    return ids;
}

std::optional<bcpNetwork::Object> bcpNetwork::objectById(std::int64_t id) {
    auto row = store().queryOne("SELECT id, tree_id, full_name, base_class FROM objects WHERE id = ?1", {id});
    if (!row)
        return std::nullopt;
    return objectFrom(*row);
}

// Builds the name from the object upward, each level prefixed by its class's type and joined to
// the next with a dot. Example: alice (a user) under Sales (Organizational Unit) under Acme
// (Organization) gives "CN=alice.OU=Sales.O=Acme"; an unknown id gives "".
std::string bcpNetwork::typedName(std::int64_t objectId) {
    std::string typed;
    std::optional<simnet::Row> row =
        store().queryOne("SELECT name, base_class, parent_id FROM objects WHERE id = ?1", {objectId});
    while (row) {
        typed += (typed.empty() ? "" : ".") + std::string(typeOfClass(row->text("base_class"))) + row->text("name");
        if (row->isNull("parent_id"))
            break;
        row = store().queryOne("SELECT name, base_class, parent_id FROM objects WHERE id = ?1",
                               {row->integer("parent_id")});
    }
    return typed;
}

std::vector<bcpConnectionInfo> bcpNetwork::localConnections(std::int64_t treeId) {
    std::vector<bcpConnectionInfo> result;
    const auto add = [&](const simnet::Row& row) { result.push_back(connectionFrom(row)); };
    // A treeId of 0 applies no tree filter, so connections to servers without a tree are included.
    if (treeId == 0)
        store().forEach(std::string(kConnectionColumns) + "ORDER BY c.reference", {}, add);
    else
        store().forEach(std::string(kConnectionColumns) + "AND s.tree_id = ?1 ORDER BY c.reference", {treeId}, add);
    return result;
}

std::optional<bcpConnectionInfo> bcpNetwork::localConnection(std::uint32_t reference, std::int64_t* serverId) {
    auto row = store().queryOne(std::string(kConnectionColumns) + "AND c.reference = ?1", {reference});
    if (!row)
        return std::nullopt;
    // serverId is written only when the connection is found; otherwise the caller's value stays as
    // it was.
    if (serverId != nullptr)
        *serverId = row->integer(11);
    return connectionFrom(*row);
}

std::string bcpNetwork::stationAddress() {
    return store().setting("station_address");
}

bool bcpNetwork::faultWaiting(const std::string& operation) {
    return store().queryOne("SELECT 1 FROM faults WHERE operation = ?1 LIMIT 1", {operation}).has_value();
}

std::optional<int> bcpNetwork::takeFault(const std::string& operation) {
    // A plain read first: the usual case (nothing injected) takes no write lock.
    if (!faultWaiting(operation))
        return std::nullopt;
    // The store's takeFault does the consuming; the check above only skips it when nothing waits.
    return store().takeFault(operation);
}

// Only the low 16 bits count, so a sign-extended code matches too. Example: 0xFFFF8800 held as an
// int (-30720) masks to 0x8800, SUCCESS_WITH_REMARK.
bool bcpNetwork::isRemark(int code) {
    const int low = code & 0xFFFF;
    return low == SUCCESS_WITH_REMARK || low == PASSWORD_EXPIRED_GRACE_LOGIN;
}

int bcpNetwork::freeConnectionNumber(const Server& server) {
    // The first gap in the used numbers, or one past the highest.
    std::int64_t number = 1;
    // When number 1 is taken, the smallest used number whose successor is unused marks the first
    // gap. Example: numbers 1, 2 and 4 in use give 3; numbers 1, 2 and 3 give 4.
    if (store().queryOne("SELECT 1 FROM connections WHERE server_id = ?1 AND number = 1", {server.id}))
        number = store()
                     .scalar("SELECT MIN(c.number + 1) FROM connections c WHERE c.server_id = ?1 AND NOT EXISTS "
                             "(SELECT 1 FROM connections d WHERE d.server_id = ?1 AND d.number = c.number + 1)",
                             {server.id})
                     .integer();
    // A number beyond the server's slots means the server is full. Example: maxConnections 3 with
    // 1 to 3 in use gives 4, so 0 is returned; maxConnections 0 always gives 0.
    return number <= server.maxConnections ? static_cast<int>(number) : 0;
}

} // namespace BCP
