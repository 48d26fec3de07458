/*
 * Implements the connection handle over the store's connections table, where a row's reference is
 * the connection's identity. Opening finds or inserts a row and calls attach to remember its info,
 * its server and whether this object made it. release, run by Close, the destructor and every open
 * before it starts, deletes only a row this object made that is still unauthenticated, unlicensed
 * and unmapped. Login, logout and unlicensing update the row in place. Most getters call
 * requireOpen first and answer from the cached info or a fresh query, and writes that depend on
 * current state run inside store.transaction, re-checking the server there.
 */
#include "bcpConnection2.h"

#include "CTrace.h"
#include "bcpErrorCodes.h"
#include "bcpNetwork.h"
#include "bcpUserAccount.h"
#include "simnetStore.h"
#include "tvcStopPoint.h"

#include <ctime>

namespace BCP {

namespace {

const char* const kOrigin = "bcpConnection2";

#define FAIL(code, description)                                                                                        \
    bcpNetwork::raise<bcpConnection2::Exception>(kOrigin, (code), (description), __FILE__, __LINE__)

// Raises an injected failure of the operation; a remark is handed back to raise after the work.
int injectedFault(const char* operation) {
    return bcpNetwork::injectedFault<bcpConnection2::Exception>(kOrigin, operation);
}

} // namespace

bcpConnection2::bcpConnection2(std::uint32_t /*handle*/, int /*contentMode*/) {}

bcpConnection2::~bcpConnection2() {
    // release is noexcept and swallows store errors, so destruction never throws even when the
    // unused row cannot be deleted.
    release();
}

void bcpConnection2::OpenConnByName(const std::string& name, std::uint32_t, std::uint32_t, std::uint32_t) {
    bcpNetwork::Session session;
    // Any earlier attachment is dropped first, so reopening an object never strands a row it made.
    release();
    injectedFault("OpenConnByName");
    // A name matching no server is tried as a tree name, and the server chosen by
    // reachableServerOfTree for that tree is used instead.
    std::optional<bcpNetwork::Server> server = bcpNetwork::findServer(name);
    if (!server) {
        if (const std::optional<bcpNetwork::Tree> tree = bcpNetwork::findTree(name))
            server = bcpNetwork::reachableServerOfTree(tree->id);
    }
    // An empty lookup or a server that does not answer fails here, before the store is written.
    if (!server || !server->reachable)
        FAIL(NO_SUCH_SERVER, "The server or tree [" + name + "] cannot be reached");

    simnet::Store& store = bcpNetwork::store();
    // Yields the lowest reference of a local row to this server with auth_state above 0, which
    // covers both authenticated states, or NULL. An unauthenticated row made by another object is
    // never shared.
    const auto existing = [&] {
        return store.scalar("SELECT MIN(reference) FROM connections WHERE server_id = ?1 AND local = 1 AND "
                            "auth_state > 0",
                            {server->id});
    };
    // The user's connection is there already as a rule: finding it is a read, so a program
    // opening it goes on while another one writes. The write lock is taken only to make one,
    // and under it the search is made again (another process may have made it meanwhile).
    if (const simnet::Value found = existing(); !found.isNull()) {
        // If the row disappears between the read and localConnection, control falls through to the
        // locked path instead of failing.
        if (const std::optional<bcpConnectionInfo> info =
                bcpNetwork::localConnection(static_cast<std::uint32_t>(found.integer()))) {
            // madeHere false: a connection found rather than inserted is never deleted by this
            // object's release.
            attach(*info, server->id, false);
            return;
        }
    }
    // Yields the reference and whether it was inserted here; only an insert makes release
    // responsible for the row.
    const auto opened = store.transaction([&]() -> std::pair<std::uint32_t, bool> {
        if (const simnet::Value found = existing(); !found.isNull())
            return {static_cast<std::uint32_t>(found.integer()), false};
        // Asked again under the lock: a server that has stopped answering meanwhile gets no connection.
        const std::optional<bcpNetwork::Server> answering = bcpNetwork::serverById(server->id);
        if (!answering || !answering->reachable)
            FAIL(NO_SUCH_SERVER, "The server or tree [" + name + "] cannot be reached");
        tvcStopPoint("server-checked");
        // freeConnectionNumber returns 0 when no slot is free, which raises
        // NO_FREE_CONNECTION_SLOT before any insert.
        const int number = bcpNetwork::freeConnectionNumber(*server);
        if (number == 0)
            FAIL(NO_FREE_CONNECTION_SLOT, "Every connection slot of the server " + server->name + " is taken");
        // New rows start unauthenticated (auth_state 0) and local, stamped with this station's
        // address and the open time in seconds.
        store.exec("INSERT INTO connections (server_id, number, auth_state, local, station_address, opened) "
                   "VALUES (?1, ?2, 0, 1, ?3, ?4)",
                   {server->id, number, bcpNetwork::stationAddress(), static_cast<long long>(std::time(nullptr))});
        return {static_cast<std::uint32_t>(store.lastInsertId()), true};
    });
    // The row is read back after the transaction; another process may have closed it in between.
    const std::optional<bcpConnectionInfo> info = bcpNetwork::localConnection(opened.first);
    if (!info)
        FAIL(INVALID_CONNECTION, "The connection to " + server->name + " was closed while it was opened");
    attach(*info, server->id, opened.second);
}

void bcpConnection2::OpenConnByRef(std::uint32_t reference, std::uint32_t) {
    bcpNetwork::Session session;
    release();
    injectedFault("OpenConnByRef");
    std::int64_t serverId = 0;
    // localConnection also hands back the row's server id, so later server queries follow the row
    // rather than any name.
    const std::optional<bcpConnectionInfo> info = bcpNetwork::localConnection(reference, &serverId);
    if (!info)
        FAIL(INVALID_CONNECTION, "The workstation has no connection " + std::to_string(reference));
    attach(*info, serverId, false);
}

void bcpConnection2::Close() {
    release();
}

// The info is cached at open: getTree, getServerName, getConnNumber and getAddress answer from
// this copy, while getAuthenticationState and getAllInfo re-read the store.
void bcpConnection2::attach(const bcpConnectionInfo& info, std::int64_t serverId, bool madeHere) {
    m_info = info;
    m_reference = info.getReference();
    m_serverId = serverId;
    m_madeHere = madeHere;
    m_open = true;
}

void bcpConnection2::release() noexcept {
    // Only a row this object inserted is a candidate; rows it merely attached to are left alone.
    if (m_open && m_madeHere) {
        try {
            bcpNetwork::Session session;
            // Only an unused connection goes: another call may have authenticated it meanwhile.
            bcpNetwork::store().exec("DELETE FROM connections WHERE reference = ?1 AND auth_state = 0 AND licensed = 0 "
                                     "AND NOT EXISTS (SELECT 1 FROM mappings WHERE connection_reference = ?1)",
                                     {m_reference});
        } catch (const bcpException& e) {
            // A failed delete is only logged, because release runs from the destructor and must
            // not throw.
            CTrace::Warning("bcpConnection2: cannot close the unused connection %u: %s", m_reference,
                            e.getDescription().c_str());
        }
    }
    // The fields are reset whether or not the delete ran, so the object is closed afterwards in
    // every case.
    m_open = false;
    m_madeHere = false;
    m_reference = 0;
    m_serverId = 0;
    m_info = bcpConnectionInfo();
}

void bcpConnection2::requireOpen() const {
    if (!m_open)
        FAIL(INVALID_CONNECTION, "The connection is not open");
}

std::string bcpConnection2::getTree() const {
    requireOpen();
    return m_info.getTreeName();
}

std::string bcpConnection2::getServerName() const {
    requireOpen();
    return m_info.getServerName();
}

AUTHENTICATION_STATE bcpConnection2::getAuthenticationState() const {
    requireOpen();
    const simnet::Value state =
        bcpNetwork::store().scalar("SELECT auth_state FROM connections WHERE reference = ?1", {m_reference});
    // NULL means the row has gone while this object still counts itself open.
    if (state.isNull())
        FAIL(INVALID_CONNECTION, "The connection " + std::to_string(m_reference) + " has been closed");
    return static_cast<AUTHENTICATION_STATE>(state.integer());
}

std::uint32_t bcpConnection2::getReference() const {
    requireOpen();
    return m_reference;
}

std::uint16_t bcpConnection2::getConnNumber() const {
    requireOpen();
    return m_info.getConnectionNumber();
}

absAddress bcpConnection2::getAddress() const {
    requireOpen();
    return m_info.getAddress();
}

bcpConnectionInfo bcpConnection2::getAllInfo() const {
    requireOpen();
    const std::optional<bcpConnectionInfo> info = bcpNetwork::localConnection(m_reference);
    if (!info)
        FAIL(INVALID_CONNECTION, "The connection " + std::to_string(m_reference) + " has been closed");
    return *info;
}

void bcpConnection2::LoginToFileServer(const std::string& fullName, const std::string& password) {
    bcpNetwork::Session session;
    requireOpen();
    // The remark is held back and raised only at the end, after the login has been written.
    const int remark = injectedFault("LoginToFileServer");
    const std::optional<bcpNetwork::Server> server = bcpNetwork::serverById(m_serverId);
    if (!server)
        FAIL(INVALID_CONNECTION, "The connection's server no longer exists");
    if (!server->reachable)
        FAIL(REQUEST_TIMED_OUT, "The server " + server->name + " does not answer");
    std::optional<bcpNetwork::Object> user;
    // A server without a tree (treeId 0) knows no users, so the login fails with NO_SUCH_OBJECT.
    if (server->treeId != 0)
        user = bcpNetwork::findObject(server->treeId, fullName, server->defaultContext);
    if (!user || user->baseClass != "User")
        FAIL(NO_SUCH_OBJECT, "The server " + server->name + " knows no user " + fullName);

    // The hash and its match are computed before the transaction, so hashing runs outside the
    // lock; inside, they are recomputed only if the stored hash has changed meanwhile.
    std::string hash = bcpUserAccount::passwordHashOf(user->id);
    bool matches = bcpUserAccount::passwordMatches(password, hash);
    const std::string station = bcpNetwork::stationAddress();
    simnet::Store& store = bcpNetwork::store();
    // The transaction yields whether a grace login was spent; raising that code inside it would
    // stop the state updates below from being written.
    const bool graceLoginUsed = store.transaction([&] {
        const std::optional<simnet::Row> current = store.queryOne(
            "SELECT auth_state, COALESCE(user_id, 0), licensed FROM connections WHERE reference = ?1", {m_reference});
        if (!current)
            FAIL(INVALID_CONNECTION, "The connection " + std::to_string(m_reference) + " has been closed");
        // Asked again under the lock: a server that has stopped answering meanwhile logs nobody in.
        const std::optional<bcpNetwork::Server> answering = bcpNetwork::serverById(m_serverId);
        if (!answering)
            FAIL(INVALID_CONNECTION, "The connection's server no longer exists");
        if (!answering->reachable)
            FAIL(REQUEST_TIMED_OUT, "The server " + answering->name + " does not answer");
        const bcpUserAccount account(user->id);
        // Whether the workstation is logged in to the server's tree as exactly this user; it
        // decides both the password bypass and the resulting state.
        const bool treeLoggedAsUser =
            store
                .scalar("SELECT count(*) FROM tree_logins WHERE tree_id = ?1 AND user_id = ?2",
                        {server->treeId, user->id})
                .integer() > 0;
        int expiry = 0;
        // No password given: the identity the workstation holds in the tree, else an account without one.
        if (!password.empty() || !treeLoggedAsUser) {
            if (account.getPasswordHash() != hash) {
                hash = account.getPasswordHash();
                matches = bcpUserAccount::passwordMatches(password, hash);
            }
            if (!matches)
                FAIL(FAILED_AUTHENTICATION, "Authentication to " + server->name + " failed");
            const std::time_t now = std::time(nullptr);
            // restriction returns 0 to allow the login or an error code, which is raised as is.
            if (const int refused = account.restriction(station, now))
                FAIL(refused, "The login of " + user->fullName + " is refused");
            expiry = account.passwordExpiry(now);
            // Any expiry code except the grace-login one refuses. The grace one lets the login
            // complete, is recorded through useGraceLogin, and is reported after the transaction.
            if (expiry != 0 && expiry != PASSWORD_EXPIRED_GRACE_LOGIN)
                FAIL(expiry, "The password of " + user->fullName + " has expired");
        }
        // A maximum of 0 means no limit. Example: with a maximum of 2 and authenticatedConnections
        // returning 2, the login is refused.
        if (account.getMaxSimultaneous() > 0 &&
            account.authenticatedConnections(m_reference) >= account.getMaxSimultaneous())
            FAIL(CONNECTION_LIMIT, user->fullName + " holds the most connections allowed");
        tvcStopPoint("server-checked");
        // Only what changes is written: logging in again over the same authentication writes nothing.
        const int state = treeLoggedAsUser ? AUTHENTICATED_BY_TREE : AUTHENTICATED_TO_SERVER;
        // Example: a row already at state 1 for the same, still licensed user gets no UPDATE at
        // all.
        if (current->integer(0) != state)
            store.exec("UPDATE connections SET auth_state = ?2 WHERE reference = ?1", {m_reference, state});
        // The user and the licence are written together, so a connection whose licence was given
        // back is relicensed on the next login.
        if (current->integer(1) != user->id || current->integer(2) == 0)
            store.exec("UPDATE connections SET user_id = ?2, licensed = 1 WHERE reference = ?1",
                       {m_reference, user->id});
        if (expiry == PASSWORD_EXPIRED_GRACE_LOGIN)
            account.useGraceLogin();
        return expiry == PASSWORD_EXPIRED_GRACE_LOGIN;
    });
    // Raised outside the transaction, once the work inside it has finished, so the caller sees the
    // code after the login and the spent grace login were handled.
    if (graceLoginUsed)
        FAIL(PASSWORD_EXPIRED_GRACE_LOGIN,
             "The password of " + user->fullName + " has expired; a grace login was used");
    if (remark != 0)
        FAIL(remark, "LoginToFileServer succeeded with a remark (injected)");
}

void bcpConnection2::LogoutFromFileServer() {
    bcpNetwork::Session session;
    requireOpen();
    injectedFault("LogoutFromFileServer");
    // exec's result is taken as the count of changed rows, and 0 means the row is gone. The
    // licence is left as it is.
    if (bcpNetwork::store().exec("UPDATE connections SET auth_state = 0, user_id = NULL WHERE reference = ?1",
                                 {m_reference}) == 0)
        FAIL(INVALID_CONNECTION, "The connection " + std::to_string(m_reference) + " has been closed");
}

void bcpConnection2::UnlicenseConn() {
    bcpNetwork::Session session;
    requireOpen();
    injectedFault("UnlicenseConn");
    // As in logout, 0 changed rows means the row has been closed.
    if (bcpNetwork::store().exec("UPDATE connections SET licensed = 0 WHERE reference = ?1", {m_reference}) == 0)
        FAIL(INVALID_CONNECTION, "The connection " + std::to_string(m_reference) + " has been closed");
}

std::string bcpConnection2::getVolumeName(unsigned number) const {
    requireOpen();
    // Per number, so that a test can make one volume's query fail among the others.
    injectedFault(("getVolumeName " + std::to_string(number)).c_str());
    // Unlike getVolumeNumber, a missing volume raises nothing here.
    return bcpNetwork::store()
        .scalar("SELECT name FROM volumes WHERE server_id = ?1 AND number = ?2", {m_serverId, number})
        .text();
}

int bcpConnection2::getVolumeNumber(const std::string& volumeName) const {
    requireOpen();
    const simnet::Value number = bcpNetwork::store().scalar(
        "SELECT number FROM volumes WHERE server_id = ?1 AND name = ?2", {m_serverId, volumeName});
    if (number.isNull())
        FAIL(INVALID_PATH, "The server " + m_info.getServerName() + " has no volume " + volumeName);
    return static_cast<int>(number.integer());
}

std::string bcpConnection2::GetObjectName(std::uint32_t objectID) const {
    bcpNetwork::Session session;
    requireOpen();
    const std::optional<bcpNetwork::Server> server = bcpNetwork::serverById(m_serverId);
    const std::optional<bcpNetwork::Object> object = bcpNetwork::objectById(objectID);
    // An object of another tree counts as missing, as does a server that no longer exists.
    if (!server || !object || object->treeId != server->treeId)
        FAIL(NO_SUCH_OBJECT, "No object " + std::to_string(objectID) + " in the server's tree");
    return object->fullName;
}

} // namespace BCP
