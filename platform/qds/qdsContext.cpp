/*
 * Serves directory requests for the one tree named by setTree from the network store that
 * bcpNetwork holds. Most calls open a bcpNetwork::Session, let an injected fault for the operation
 * fire, look the tree up again by name, and raise qdsContext::Exception through FAIL when it
 * cannot be reached. Relative names are resolved against m_nameContext, which
 * SwitchToDefaultContext fills, and names come back typed or typeless as m_typeless decides. Login
 * and ChangePassword read and compare password hashes first. They then repeat inside a store
 * transaction the checks that could have changed, before writing logins, connections and password
 * rows.
 */
#include "qdsContext.h"

#include "bcpConnection2.h"
#include "bcpNetwork.h"
#include "bcpUserAccount.h"
#include "qdsContextHandles.h"
#include "qdsErrorCodes.h"
#include "simnetName.h"
#include "simnetPassword.h"
#include "simnetStore.h"
#include "tvcStopPoint.h"
#include "tvcStringUtils.h"

#include <ctime>
#include <optional>

namespace QDS {

using BCP::bcpNetwork;
using BCP::bcpUserAccount;

namespace {

const char* const kOrigin = "qdsContext";

// A macro rather than a function so that __FILE__ and __LINE__ name the failing call site; every
// failure raised here carries kOrigin as its origin.
#define FAIL(code, description)                                                                                        \
    bcpNetwork::raise<qdsContext::Exception>(kOrigin, (code), (description), __FILE__, __LINE__)

// Raises an injected failure of the operation; a remark is handed back to raise after the work.
int injectedFault(const char* operation) {
    return bcpNetwork::injectedFault<qdsContext::Exception>(kOrigin, operation);
}

// Characters of a UTF-8 text.
std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

// When the attribute has several values, the one with the lowest seq is read.
std::string attributeOf(std::int64_t objectId, const char* name) {
    return bcpNetwork::store()
        .scalar("SELECT value FROM attributes WHERE object_id = ?1 AND name = ?2 ORDER BY seq LIMIT 1",
                {objectId, std::string(name)})
        .text();
}

// Deleting first leaves the attribute with exactly one value at seq 0, however many it had before;
// ChangePassword calls this inside its transaction.
void setAttribute(std::int64_t objectId, const char* name, const std::string& value) {
    simnet::Store& store = bcpNetwork::store();
    store.exec("DELETE FROM attributes WHERE object_id = ?1 AND name = ?2", {objectId, std::string(name)});
    store.exec("INSERT INTO attributes (object_id, name, seq, value) VALUES (?1, ?2, 0, ?3)",
               {objectId, std::string(name), value});
}

} // namespace

// The content mode argument is not used.
qdsContext::qdsContext(int /*contentMode*/) {}

// Only records the name; an unknown tree is noticed by the next call that looks it up, which
// raises TRANSPORT_FAILURE.
void qdsContext::setTree(const std::string& tree) {
    m_tree = tree;
}

// The tree is looked up anew on each call, so a tree removed after setTree fails here rather than
// yielding a stale id.
qdsContext::TreeId qdsContext::requireTree() const {
    const std::optional<bcpNetwork::Tree> tree = bcpNetwork::findTree(m_tree);
    if (!tree)
        FAIL(TRANSPORT_FAILURE, "The tree [" + m_tree + "] cannot be reached");
    return TreeId{tree->id, tree->name};
}

// Replaces the name context with the tree's default. resolveName, ReadObjectInfo,
// CanonicalizeName, Login and ChangePassword resolve relative names against it, and AbbreviateName
// strips it.
void qdsContext::SwitchToDefaultContext() {
    bcpNetwork::Session session;
    const std::optional<bcpNetwork::Tree> tree = bcpNetwork::findTree(m_tree);
    if (!tree)
        FAIL(TRANSPORT_FAILURE, "The tree [" + m_tree + "] cannot be reached");
    m_nameContext = tree->defaultContext;
}

// A key that was never set reads as 0.
void qdsContext::getContext(int key, std::uint32_t* value) const {
    if (value == nullptr)
        FAIL(bcpException::AssertionCode, "Assertion: value != __null");
    auto it = m_settings.find(key);
    *value = it == m_settings.end() ? 0 : it->second;
}

// Both overloads overwrite any earlier value of the key; only this one can fail, on a null
// pointer.
void qdsContext::setContext(int key, const std::uint32_t* value) {
    if (value == nullptr)
        FAIL(bcpException::AssertionCode, "Assertion: value != __null");
    m_settings[key] = *value;
}

void qdsContext::setContext(int key, std::uint32_t value) {
    m_settings[key] = value;
}

// Flags only accumulate; nothing here clears a bit.
void qdsContext::addFlags(int flags) {
    m_flags |= flags;
}

// With m_typeless the stored full name is returned as it is; otherwise bcpNetwork builds the typed
// form from the object id.
std::string qdsContext::presentName(std::int64_t objectId, const std::string& fullName) const {
    return m_typeless ? fullName : bcpNetwork::typedName(objectId);
}

// MapNameToID relies on this; the 64-bit object id is returned cast to 32 bits.
std::uint32_t qdsContext::resolveName(const std::string& name) {
    bcpNetwork::Session session;
    injectedFault("resolveName");
    const TreeId tree = requireTree();
    const std::optional<bcpNetwork::Object> object = bcpNetwork::findObject(tree.id, name, m_nameContext);
    if (!object)
        FAIL(NO_SUCH_ENTRY, "No object [" + name + "] in the tree " + tree.name);
    return static_cast<std::uint32_t>(object->id);
}

absQDSObject qdsContext::ReadObjectInfo(const std::string& name) {
    bcpNetwork::Session session;
    injectedFault("ReadObjectInfo");
    const TreeId tree = requireTree();
    const std::optional<bcpNetwork::Object> object = bcpNetwork::findObject(tree.id, name, m_nameContext);
    if (!object)
        FAIL(NO_SUCH_ENTRY, "No object [" + name + "] in the tree " + tree.name);
    // below counts only the direct children of the object.
    const int below = static_cast<int>(
        bcpNetwork::store().scalar("SELECT count(*) FROM objects WHERE parent_id = ?1", {object->id}).integer());
    return absQDSObject(presentName(object->id, object->fullName), object->baseClass, below);
}

// An empty parent name or "[Root]" lists the tree's top-level objects; any other parent is looked
// up without the name context. An empty className lists every class. Results come sorted by name,
// each with its own count of children.
std::list<absQDSObject> qdsContext::obtainSubordinates(const absQDSObject& parent, const std::string& className) {
    bcpNetwork::Session session;
    injectedFault("obtainSubordinates");
    const TreeId tree = requireTree();
    std::vector<simnet::Row> rows;
    // The correlated subquery adds, for each listed object, the number of its direct children.
    const char* const columns = "SELECT o.id, o.full_name, o.base_class, (SELECT count(*) FROM objects c WHERE "
                                "c.parent_id = o.id) AS below FROM objects o ";
    if (parent.getName().empty() || parent.getName() == "[Root]") {
        rows = bcpNetwork::store().query(std::string(columns) + "WHERE o.tree_id = ?1 AND o.parent_id IS NULL AND "
                                                                "(?2 = '' OR o.base_class = ?2) ORDER BY o.name",
                                         {tree.id, className});
    } else {
        const std::optional<bcpNetwork::Object> object = bcpNetwork::findObject(tree.id, parent.getName());
        if (!object)
            FAIL(NO_SUCH_ENTRY, "No object [" + parent.getName() + "] in the tree " + tree.name);
        rows = bcpNetwork::store().query(std::string(columns) + "WHERE o.parent_id = ?1 AND "
                                                                "(?2 = '' OR o.base_class = ?2) ORDER BY o.name",
                                         {object->id, className});
    }
    std::list<absQDSObject> result;
    for (const simnet::Row& row : rows)
        result.emplace_back(presentName(row.integer(0), row.text(1)), row.text(2), static_cast<int>(row.integer(3)));
    return result;
}

// Never fails for an unknown name. The typeless form is first matched exactly against the full
// names in the tree named m_tree, then resolved relative to the name context. When neither finds
// an object, or the tree is missing, it is returned unchanged.
std::string qdsContext::CanonicalizeName(const std::string& name) {
    bcpNetwork::Session session;
    injectedFault("CanonicalizeName");
    const std::string typeless = simnet::typelessName(name);
    // The usual case, a full name, in one look-up; a relative one needs the tree's objects.
    if (const std::optional<simnet::Row> found = bcpNetwork::store().queryOne(
            "SELECT o.full_name FROM objects o JOIN trees t ON t.id = o.tree_id WHERE t.name = ?1 AND o.full_name = ?2",
            {m_tree, typeless}))
        return found->text(0);
    if (const std::optional<bcpNetwork::Tree> tree = bcpNetwork::findTree(m_tree))
        if (const std::optional<bcpNetwork::Object> object = bcpNetwork::findObject(tree->id, name, m_nameContext))
            return object->fullName;
    return typeless;
}

// Drops the name context from the end of the canonical name when ICompareString matches them. For
// example, with canonical "Ann.Sales.ACME" (14 characters) and context "Sales.ACME" (10), the tail
// from index 3 is ".Sales.ACME", so "Ann" is returned.
std::string qdsContext::AbbreviateName(const std::string& name) {
    const std::string canonical = CanonicalizeName(name);
    const std::string context = simnet::typelessName(m_nameContext);
    // Requiring more than the context plus its dot keeps at least one character, so a name equal
    // to the context, or to the context with a leading dot, is returned whole.
    if (!context.empty() && canonical.size() > context.size() + 1) {
        const std::string tail = canonical.substr(canonical.size() - context.size() - 1);
        if (ICompareString(tail, "." + context))
            return canonical.substr(0, canonical.size() - context.size() - 1);
    }
    return canonical;
}

std::string qdsContext::RemoveAllTypes(const std::string& name) const {
    return simnet::typelessName(name);
}

// The connection handle is not used; an object of another tree is reported as NO_SUCH_ENTRY, just
// like a missing one.
std::string qdsContext::MapIDToName(std::uint32_t /*connHandle*/, std::uint32_t objectID) {
    bcpNetwork::Session session;
    injectedFault("MapIDToName");
    const TreeId tree = requireTree();
    const std::optional<bcpNetwork::Object> object = bcpNetwork::objectById(objectID);
    if (!object || object->treeId != tree.id)
        FAIL(NO_SUCH_ENTRY, "No object " + std::to_string(objectID) + " in the tree " + tree.name);
    return presentName(object->id, object->fullName);
}

std::uint32_t qdsContext::MapNameToID(std::uint32_t /*connHandle*/, const std::string& name) {
    return resolveName(name);
}

// The connection must be open and its server still known; a treeId of 0 marks a server outside any
// tree.
std::string qdsContext::getServerContext(BCP::bcpConnection2* connection) {
    bcpNetwork::Session session;
    injectedFault("getServerContext");
    if (connection == nullptr)
        FAIL(bcpException::AssertionCode, "Assertion: connection != __null");
    if (!connection->IsConnected())
        FAIL(BCP::INVALID_CONNECTION, "The connection is not open");
    const std::optional<bcpNetwork::Server> server = bcpNetwork::findServer(connection->getServerName());
    if (!server)
        FAIL(BCP::INVALID_CONNECTION, "The connection's server no longer exists");
    // A server without its own default context takes its tree's default.
    std::string context = server->defaultContext;
    if (context.empty() && server->treeId != 0)
        if (const std::optional<bcpNetwork::Tree> tree = bcpNetwork::treeById(server->treeId))
            context = tree->defaultContext;
    // The typed form needs the container to exist in the tree; otherwise, and always in typeless
    // mode, the context text comes back typeless.
    if (!m_typeless && server->treeId != 0)
        if (const std::optional<bcpNetwork::Object> container = bcpNetwork::findObject(server->treeId, context))
            return bcpNetwork::typedName(container->id);
    return simnet::typelessName(context);
}

// Login keeps one tree_logins row per tree by upserting on tree_id, so this is the tree's current
// user, or 0 when nobody is logged in.
std::int64_t qdsContext::loggedUser(std::int64_t treeId) const {
    const simnet::Value user =
        bcpNetwork::store().scalar("SELECT user_id FROM tree_logins WHERE tree_id = ?1", {treeId});
    return user.isNull() ? 0 : user.integer();
}

// The user is found relative to the name context and must be of class User.
void qdsContext::Login(const std::string& fullName, const std::string& password) {
    bcpNetwork::Session session;
    const int remark = injectedFault("Login");
    const TreeId tree = requireTree();
    const std::optional<bcpNetwork::Object> user = bcpNetwork::findObject(tree.id, fullName, m_nameContext);
    if (!user || user->baseClass != "User")
        FAIL(NO_SUCH_ENTRY, "No user [" + fullName + "] in the tree " + tree.name);

    // The hash is compared before the transaction so the slow check holds no lock. Inside the
    // transaction it is read again and compared anew only if it changed meanwhile.
    std::string hash = bcpUserAccount::passwordHashOf(user->id);
    bool matches = bcpUserAccount::passwordMatches(password, hash);
    const std::string station = bcpNetwork::stationAddress();
    simnet::Store& store = bcpNetwork::store();
    // The lambda returns whether a grace login was used. That failure is raised only after the
    // transaction has returned, so it reports a login whose writes were made.
    const bool graceLoginUsed = store.transaction([&] {
        const bcpUserAccount account(user->id);
        if (account.getPasswordHash() != hash) {
            hash = account.getPasswordHash();
            matches = bcpUserAccount::passwordMatches(password, hash);
        }
        if (!matches)
            FAIL(BCP::FAILED_AUTHENTICATION, "Authentication to the tree " + tree.name + " failed");
        const std::time_t now = std::time(nullptr);
        // A nonzero restriction code for this station and time becomes the code of the failure.
        if (const int refused = account.restriction(station, now))
            FAIL(refused, "The login of " + user->fullName + " is refused");
        // 0 is a valid password, and PASSWORD_EXPIRED_GRACE_LOGIN lets the login go on; any other
        // code refuses it.
        const int expiry = account.passwordExpiry(now);
        if (expiry != 0 && expiry != BCP::PASSWORD_EXPIRED_GRACE_LOGIN)
            FAIL(expiry, "The password of " + user->fullName + " has expired");
        const std::optional<bcpNetwork::Server> server = bcpNetwork::reachableServerOfTree(tree.id);
        if (!server)
            FAIL(BCP::REQUEST_TIMED_OUT, "No server of the tree " + tree.name + " answers");

        // Connections authenticated through the tree follow its identity; the
        // login needs one of its own only when the workstation holds none.
        const std::string inTree = "FROM connections c WHERE c.local = 1 AND c.auth_state = 2 AND EXISTS (SELECT 1 "
                                   "FROM servers s WHERE s.id = c.server_id AND s.tree_id = ?1)";
        // held counts the workstation's tree-authenticated connections (auth_state 2) to the
        // tree's servers. taken counts those of them with another user or none, which this login
        // moves to the user.
        const std::int64_t held = store.scalar("SELECT count(*) " + inTree, {tree.id}).integer();
        const std::int64_t taken =
            store.scalar("SELECT count(*) " + inTree + " AND COALESCE(c.user_id, 0) != ?2", {tree.id, user->id})
                .integer();
        // Without one, the user's own server login to a server of the tree becomes the tree's connection.
        const simnet::Value ownServerLogin = store.scalar(
            "SELECT MIN(c.reference) FROM connections c JOIN servers s ON s.id = c.server_id WHERE s.tree_id = ?1 AND "
            "s.reachable = 1 AND c.local = 1 AND c.auth_state = 1 AND c.user_id = ?2",
            {tree.id, user->id});
        // A new connection is needed only when the tree holds none and no server login of the user
        // can be promoted. added is how many connections the login newly counts against the user.
        const bool needsConnection = held == 0 && ownServerLogin.isNull();
        const std::int64_t added = taken + (needsConnection ? 1 : 0);
        // For example, a limit of 2, one connection already counted for the user and two tree
        // connections of another user give added 2, and 1 + 2 > 2 raises CONNECTION_LIMIT. A limit
        // of 0 or less means no limit.
        if (account.getMaxSimultaneous() > 0 && added > 0 &&
            account.authenticatedConnections(0) + added > account.getMaxSimultaneous())
            FAIL(BCP::CONNECTION_LIMIT, user->fullName + " holds the most connections allowed");

        // A second login to the same tree replaces the user and the time in the tree's single row.
        store.exec("INSERT INTO tree_logins (tree_id, user_id, login_time) VALUES (?1, ?2, ?3) ON CONFLICT(tree_id) "
                   "DO UPDATE SET user_id = excluded.user_id, login_time = excluded.login_time",
                   {tree.id, user->id, static_cast<long long>(now)});
        if (taken > 0)
            store.exec("UPDATE connections AS c SET user_id = ?2 WHERE c.local = 1 AND c.auth_state = 2 AND "
                       "COALESCE(c.user_id, 0) != ?2 AND EXISTS (SELECT 1 FROM servers s WHERE s.id = c.server_id AND "
                       "s.tree_id = ?1)",
                       {tree.id, user->id});
        // With no tree connection held, the user's server login with the lowest reference is
        // raised to auth_state 2.
        if (held == 0 && !ownServerLogin.isNull())
            store.exec("UPDATE connections SET auth_state = 2 WHERE reference = ?1", {ownServerLogin.integer()});
        if (needsConnection) {
            // freeConnectionNumber returns 0 when the server has no free slot.
            const int number = bcpNetwork::freeConnectionNumber(*server);
            if (number == 0)
                FAIL(BCP::NO_FREE_CONNECTION_SLOT, "Every connection slot of the server " + server->name + " is taken");
            store.exec("INSERT INTO connections (server_id, number, auth_state, user_id, licensed, local, "
                       "station_address, opened) VALUES (?1, ?2, 2, ?3, 1, 1, ?4, ?5)",
                       {server->id, number, user->id, station, static_cast<long long>(now)});
        }
        // The grace login is spent inside the transaction, together with the login's writes.
        if (expiry == BCP::PASSWORD_EXPIRED_GRACE_LOGIN)
            account.useGraceLogin();
        return expiry == BCP::PASSWORD_EXPIRED_GRACE_LOGIN;
    });
    // Callers must read PASSWORD_EXPIRED_GRACE_LOGIN as a completed login with a warning, not as a
    // refusal.
    if (graceLoginUsed)
        FAIL(BCP::PASSWORD_EXPIRED_GRACE_LOGIN,
             "The password of " + user->fullName + " has expired; a grace login was used");
    // Raised only when no grace login was reported, because that failure is thrown first.
    if (remark != 0)
        FAIL(remark, "Login succeeded with a remark (injected)");
}

// No injected fault and no exception here: an unknown tree reads as not logged in.
bool qdsContext::isLoggedIn() {
    bcpNetwork::Session session;
    const std::optional<bcpNetwork::Tree> tree = bcpNetwork::findTree(m_tree);
    return tree && loggedUser(tree->id) != 0;
}

// The tree is looked up only once the login row is found missing. An unknown tree then gives
// TRANSPORT_FAILURE, and a known tree without a login gives NOT_LOGGED_IN.
std::string qdsContext::WhoAmI() {
    bcpNetwork::Session session;
    injectedFault("WhoAmI");
    const std::optional<simnet::Row> user =
        bcpNetwork::store().queryOne("SELECT o.id, o.full_name FROM trees t JOIN tree_logins l ON l.tree_id = t.id "
                                     "JOIN objects o ON o.id = l.user_id WHERE t.name = ?1",
                                     {m_tree});
    if (!user) {
        const TreeId tree = requireTree();
        FAIL(NOT_LOGGED_IN, "The workstation is not logged in to the tree " + tree.name);
    }
    return presentName(user->integer(0), user->text(1));
}

// Only the tree's login row is removed; the workstation's connections to the tree's servers keep
// their users and authentication.
void qdsContext::Logout() {
    bcpNetwork::Session session;
    injectedFault("Logout");
    const TreeId tree = requireTree();
    bcpNetwork::store().exec("DELETE FROM tree_logins WHERE tree_id = ?1", {tree.id});
}

// Without a tree login, the user asked about is the one on the most recently opened server-only
// login (auth_state 1) to a server of the tree.
int qdsContext::getQDSGraceLogins(std::int32_t& graceLogins) {
    bcpNetwork::Session session;
    injectedFault("getQDSGraceLogins");
    const TreeId tree = requireTree();
    std::int64_t user = loggedUser(tree.id);
    if (user == 0) {
        // A login to one server of the tree, without the tree: its user is the one asked about.
        const auto row = bcpNetwork::store().queryOne(
            "SELECT c.user_id FROM connections c JOIN servers s ON s.id = c.server_id "
            "WHERE s.tree_id = ?1 AND c.local = 1 AND c.auth_state = 1 AND c.user_id IS NOT NULL "
            "ORDER BY c.opened DESC, c.reference DESC LIMIT 1",
            {tree.id});
        if (row)
            user = row->integer(0);
    }
    if (user == 0)
        FAIL(NOT_LOGGED_IN, "The workstation is not logged in to the tree " + tree.name);
    const bcpUserAccount account(user);
    // -1 means the password has not expired; otherwise the value is the number of grace logins
    // remaining. The same value is written to graceLogins and returned.
    graceLogins = account.isPasswordExpired(std::time(nullptr)) ? account.getGraceRemaining() : -1;
    return graceLogins;
}

// The flags are not used. The old password is checked against the hash read before the
// transaction, and the transaction refuses the change if that hash moved meanwhile, so two changes
// cannot both start from the same old password.
void qdsContext::ChangePassword(const std::string& userName, const std::string& oldPassword,
                                const std::string& newPassword, int /*flags*/) {
    bcpNetwork::Session session;
    injectedFault("ChangePassword");
    const TreeId tree = requireTree();
    const std::optional<bcpNetwork::Object> user = bcpNetwork::findObject(tree.id, userName, m_nameContext);
    if (!user || user->baseClass != "User")
        FAIL(NO_SUCH_ENTRY, "No user [" + userName + "] in the tree " + tree.name);

    const std::string hash = bcpUserAccount::passwordHashOf(user->id);
    if (!bcpUserAccount::passwordMatches(oldPassword, hash))
        FAIL(BCP::FAILED_AUTHENTICATION, "The old password of " + user->fullName + " is not right");
    simnet::Store& store = bcpNetwork::store();
    // The policy for the new password; true once it has been compared with the old ones, which
    // stay what they were while the password does (they change only with it).
    const auto requirePolicy = [&](bool comparedWithOldOnes) {
        // Refusals come in this order: change not allowed, too short, then used before.
        if (!bcpUserAccount::flagOf(user->id, "Password Allow Change"))
            FAIL(PASSWORD_CHANGE_NOT_ALLOWED, user->fullName + " may not change the password");
        long minimum = ConvertToLongInt(attributeOf(user->id, "Password Minimum Length"));
        // Password Required forces a minimum of 1; with a minimum of "0" and the flag set, an
        // empty new password fails as PASSWORD_TOO_SHORT.
        if (minimum < 1 && bcpUserAccount::flagOf(user->id, "Password Required"))
            minimum = 1;
        if (static_cast<long>(characterCount(newPassword)) < minimum)
            FAIL(PASSWORD_TOO_SHORT, "The new password is too short");
        // The second call, passed true, skips the comparisons, because the transaction has just
        // proved the hash, and so the history, unchanged.
        if (comparedWithOldOnes || !bcpUserAccount::flagOf(user->id, "Password Unique Required"))
            return comparedWithOldOnes;
        // The current password counts as used, as does every hash in the history.
        bool used = simnet::verifyPassword(newPassword, hash);
        for (const simnet::Row& row : store.query("SELECT hash FROM password_history WHERE object_id = ?1", {user->id}))
            used = used || simnet::verifyPassword(newPassword, row.text(0));
        if (used)
            FAIL(PASSWORD_NOT_UNIQUE, "The new password was used before");
        return true;
    };
    // Checked first without the lock, so that a refusal comes at once and the slow comparisons
    // keep nobody waiting; checked again under the lock the change is made under, so that a
    // policy set meanwhile holds.
    const bool comparedWithOldOnes = requirePolicy(false);

    // The empty password, where the policy lets a user have it, leaves the account without one.
    const std::string newHash =
        newPassword.empty() ? std::string() : simnet::hashPassword(newPassword, store.cryptCost());
    // The new hash is computed before the transaction, so the slow hashing holds no lock; inside
    // it, the checks and writes run together.
    store.transaction([&] {
        if (bcpUserAccount(user->id).getPasswordHash() != hash)
            FAIL(BCP::FAILED_AUTHENTICATION, "The password of " + user->fullName + " changed meanwhile");
        requirePolicy(comparedWithOldOnes);
        tvcStopPoint("password-checked");
        const long long now = static_cast<long long>(std::time(nullptr));
        // An account without a password adds nothing to the history.
        if (!hash.empty())
            store.exec("INSERT INTO password_history (object_id, hash, changed) VALUES (?1, ?2, ?3)",
                       {user->id, hash, now});
        if (newHash.empty())
            store.exec("DELETE FROM passwords WHERE object_id = ?1", {user->id});
        else
            store.exec("INSERT INTO passwords (object_id, hash, changed) VALUES (?1, ?2, ?3) ON CONFLICT(object_id) "
                       "DO UPDATE SET hash = excluded.hash, changed = excluded.changed",
                       {user->id, newHash, now});
        // For example, an interval of 86400 with now at 1000 stores "87400" as the expiration
        // time; an interval of 0 or less removes that attribute.
        const long interval = ConvertToLongInt(attributeOf(user->id, "Password Expiration Interval"));
        if (interval > 0)
            setAttribute(user->id, "Password Expiration Time", std::to_string(now + interval));
        else
            store.exec("DELETE FROM attributes WHERE object_id = ?1 AND name = 'Password Expiration Time'", {user->id});
        // A set grace limit refills the remaining grace logins with each change.
        const std::string graceLimit = attributeOf(user->id, "Login Grace Limit");
        if (!graceLimit.empty())
            setAttribute(user->id, "Login Grace Remaining", graceLimit);
    });
}

// The handle's CONNECTION_KEY value names one of the workstation's connections. The servers of
// that connection's tree come back in id order, reachable or not, and an unknown tree gives an
// empty list rather than a failure.
std::list<std::string> qdsContext::qdsSearchServers(std::uint32_t contextHandle) {
    bcpNetwork::Session session;
    injectedFault("qdsSearchServers");
    const std::optional<std::uint32_t> connection =
        qdsContextHandles::get(contextHandle, qdsContextHandles::CONNECTION_KEY);
    if (!connection)
        FAIL(INVALID_CONTEXT_HANDLE, "The context handle " + std::to_string(contextHandle) + " has no connection");
    const std::optional<BCP::bcpConnectionInfo> info = bcpNetwork::localConnection(*connection);
    if (!info)
        FAIL(BCP::INVALID_CONNECTION, "The workstation has no connection " + std::to_string(*connection));
    std::list<std::string> servers;
    const std::optional<bcpNetwork::Tree> tree = bcpNetwork::findTree(info->getTreeName());
    if (!tree)
        return servers;
    for (const simnet::Row& row :
         bcpNetwork::store().query("SELECT name FROM servers WHERE tree_id = ?1 ORDER BY id", {tree->id}))
        servers.push_back(row.text(0));
    return servers;
}

} // namespace QDS
