/*
 * Keeps tree login credentials in the desktop Secret Service, one item per tree keyed by the
 * upper-cased tree name and the user. The libsecret and GIO calls are resolved once from a shared
 * library. Every public operation first refuses when the disabled marker exists or there is no
 * session bus address, then calls the library synchronously and turns any GError into a
 * tvcVOSA::Exception. isVosaDisabled runs the same checks without throwing and also asks the bus
 * whether the service is present or can be started. That probe uses a private connection that a
 * watcher thread cancels after one second.
 */
#include "tvcVOSA.h"

#include "CTrace.h"
#include "tvcSharedLibrary.h"
#include "tvcStringUtils.h"
#include "tvcSystemPath.h"

#include <libsecret/secret.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace {

const char* const SchemaName = "com.tarvex.tvc.Credentials";
const char* const ServiceName = "org.freedesktop.secrets";

// The longest the availability check may take, connection and activation included.
constexpr std::chrono::milliseconds ReachBudget{1000};
// Each call to the bus daemon is also capped at 500 ms on its own, besides the overall ReachBudget
// that the cancellation enforces.
constexpr int BusCallTimeoutMs = 500;

const SecretSchema* credentialsSchema() {
    // Value-initialised so the reserved fields are zero; the attribute list ends
    // at the first entry without a name.
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = SchemaName;
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = "tree";
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        s.attributes[1].name = "user";
        s.attributes[1].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &schema;
}

// The Secret Service client's calls and the GIO calls it brings along, looked up
// when the store is first used. GLib's own calls are linked as usual.
struct SecretCalls {
    // Each member has the exact type of the function it is resolved from, so calls through it are
    // type-checked against the libsecret and GIO headers.
    decltype(&g_object_unref) object_unref = nullptr;
    decltype(&g_cancellable_new) cancellable_new = nullptr;
    decltype(&g_cancellable_cancel) cancellable_cancel = nullptr;
    decltype(&g_dbus_connection_new_for_address_sync) dbus_connection_new_for_address_sync = nullptr;
    decltype(&g_dbus_connection_call_sync) dbus_connection_call_sync = nullptr;
    decltype(&g_dbus_connection_close_sync) dbus_connection_close_sync = nullptr;
    decltype(&secret_password_searchv_sync) password_searchv_sync = nullptr;
    decltype(&secret_password_storev_sync) password_storev_sync = nullptr;
    decltype(&secret_password_lookupv_nonpageable_sync) password_lookupv_nonpageable_sync = nullptr;
    decltype(&secret_password_clearv_sync) password_clearv_sync = nullptr;
    decltype(&secret_password_free) password_free = nullptr;
    decltype(&secret_retrievable_get_attributes) retrievable_get_attributes = nullptr;
    decltype(&secret_retrievable_get_modified) retrievable_get_modified = nullptr;
    std::string error; // "" when every call was found
};

const SecretCalls& loadSecretCalls() {
    // Resolved once per process. The library object is static so its handle lives as long as the
    // pointers taken from it. A failure is logged once and kept in error, and later calls see the
    // same result without retrying.
    static const SecretCalls calls = [] {
        static tvcSharedLibrary library(TVC_LIBSECRET_SONAME);
        SecretCalls c;
        library.resolve(c.object_unref, "g_object_unref");
        library.resolve(c.cancellable_new, "g_cancellable_new");
        library.resolve(c.cancellable_cancel, "g_cancellable_cancel");
        library.resolve(c.dbus_connection_new_for_address_sync, "g_dbus_connection_new_for_address_sync");
        library.resolve(c.dbus_connection_call_sync, "g_dbus_connection_call_sync");
        library.resolve(c.dbus_connection_close_sync, "g_dbus_connection_close_sync");
        library.resolve(c.password_searchv_sync, "secret_password_searchv_sync");
        library.resolve(c.password_storev_sync, "secret_password_storev_sync");
        library.resolve(c.password_lookupv_nonpageable_sync, "secret_password_lookupv_nonpageable_sync");
        library.resolve(c.password_clearv_sync, "secret_password_clearv_sync");
        library.resolve(c.password_free, "secret_password_free");
        library.resolve(c.retrievable_get_attributes, "secret_retrievable_get_attributes");
        library.resolve(c.retrievable_get_modified, "secret_retrievable_get_modified");
        c.error = library.error();
        if (!c.error.empty())
            CTrace::Error("tvcVOSA: %s", c.error.c_str());
        return c;
    }();
    return calls;
}

// The calls of a store that is about to be used; a missing library throws.
const SecretCalls& secretCalls() {
    const SecretCalls& calls = loadSecretCalls();
    if (!calls.error.empty())
        throw tvcVOSA::Exception("The credential store client is not usable: " + calls.error, tvcVOSA::StoreFailed,
                                 __FILE__, __LINE__, "");
    return calls;
}

struct ErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
struct HashTableUnref {
    void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
struct ObjectUnref {
    void operator()(gpointer o) const { secretCalls().object_unref(o); }
};
struct VariantUnref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
struct PasswordFree {
    void operator()(gchar* p) const { secretCalls().password_free(p); }
};
struct ObjectListFree {
    void operator()(GList* l) const { g_list_free_full(l, secretCalls().object_unref); }
};

using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using HashTablePtr = std::unique_ptr<GHashTable, HashTableUnref>;
using CancellablePtr = std::unique_ptr<GCancellable, ObjectUnref>;
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;
using PasswordPtr = std::unique_ptr<gchar, PasswordFree>;
using ObjectListPtr = std::unique_ptr<GList, ObjectListFree>;

struct ConnectionClose {
    void operator()(GDBusConnection* c) const {
        // The connection is closed synchronously before the last reference is dropped.
        secretCalls().dbus_connection_close_sync(c, nullptr, nullptr);
        secretCalls().object_unref(c);
    }
};
using ConnectionPtr = std::unique_ptr<GDBusConnection, ConnectionClose>;

std::string storedTreeName(const std::string& tree) {
    // Upper-casing makes "sales" and "SALES" the same stored item.
    return ConvertToUpper(tree);
}

// The attribute table of a lookup; the table refers to the given texts, which must outlive it.
HashTablePtr attributes(const std::string& tree, const std::string* user) {
    // The table gets no destroy functions, so it owns neither the literal keys nor the values it
    // points at.
    HashTablePtr table(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(table.get(), const_cast<char*>("tree"), const_cast<char*>(tree.c_str()));
    if (user)
        g_hash_table_insert(table.get(), const_cast<char*>("user"), const_cast<char*>(user->c_str()));
    return table;
}

bool markerPresent() {
    struct stat st;
    return ::stat(tvcVOSA::disabledMarkerPath().c_str(), &st) == 0;
}

// The session bus as the library finds it: the address the session announces, else
// the per-user bus socket of the runtime folder. "" when there is neither.
std::string sessionBusAddress() {
    // A non-empty DBUS_SESSION_BUS_ADDRESS wins. Otherwise XDG_RUNTIME_DIR "/run/user/1000" gives
    // "unix:path=/run/user/1000/bus", but only if that path is a socket.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return "";
    const std::string socket = std::string(runtime) + "/bus";
    struct stat st;
    return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) ? "unix:path=" + socket : "";
}

[[noreturn]] void fail(const std::string& what, int code, int line) {
    CTrace::Error("tvcVOSA: %s (code %d)", what.c_str(), code);
    throw tvcVOSA::Exception(what, code, __FILE__, line, "");
}

[[noreturn]] void failWith(const std::string& what, const ErrorPtr& error, int line) {
    const std::string message = error ? error->message : "unknown error";
    // The GError's own code becomes the exception code. Without a GError, the message is "unknown
    // error" and the code StoreFailed.
    fail(what + ": " + message, error ? error->code : tvcVOSA::StoreFailed, line);
}

// Refuses at once when the store is switched off or there is no bus to reach it
// through: without a bus address the library would try to autolaunch one.
void requireStore(int line) {
    // The marker is checked before the bus, so a switched-off store is reported as such even when
    // no session bus exists.
    if (markerPresent())
        fail("The credential store is switched off by " + tvcVOSA::disabledMarkerPath(), tvcVOSA::StoreSwitchedOff,
             line);
    if (sessionBusAddress().empty())
        fail("The credential store cannot be reached: there is no session bus", tvcVOSA::NoSessionBus, line);
}

// Cancels a cancellable when a deadline passes first; the destructor ends the watch.
class DeadlineWatch {
public:
    // The watcher thread starts in the constructor and waits for the budget or until m_finished is
    // set. m_thread is declared last, so the mutex, condition variable and flag it uses are built
    // before it runs.
    DeadlineWatch(GCancellable* cancellable, std::chrono::milliseconds budget)
        : m_thread([this, cancellable, budget] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_done.wait_for(lock, budget, [this] { return m_finished; }))
                  secretCalls().cancellable_cancel(cancellable);
          }) {}
    // An operation that finishes early wakes the watcher at once, so destruction never waits out
    // the whole budget.
    ~DeadlineWatch() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }
    DeadlineWatch(const DeadlineWatch&) = delete;
    DeadlineWatch& operator=(const DeadlineWatch&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

VariantPtr callBus(GDBusConnection* connection, const char* method, GVariant* parameters, const char* replyType,
                   GCancellable* cancellable) {
    // Calls the bus daemon itself with the reply type checked. No GError is taken, so any failure,
    // cancellation included, shows only as a null reply.
    return VariantPtr(secretCalls().dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method, parameters,
        G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, BusCallTimeoutMs, cancellable, nullptr));
}

bool serviceOwned(GDBusConnection* connection, GCancellable* cancellable) {
    VariantPtr reply = callBus(connection, "NameHasOwner", g_variant_new("(s)", ServiceName), "(b)", cancellable);
    if (!reply)
        return false;
    gboolean owned = FALSE;
    // The bus replies whether some connection currently owns org.freedesktop.secrets.
    g_variant_get(reply.get(), "(b)", &owned);
    return owned;
}

bool serviceActivatable(GDBusConnection* connection, GCancellable* cancellable) {
    VariantPtr reply = callBus(connection, "ListActivatableNames", nullptr, "(as)", cancellable);
    if (!reply)
        return false;
    GVariantIter* names = nullptr;
    g_variant_get(reply.get(), "(as)", &names);
    bool found = false;
    const gchar* name = nullptr;
    // Scans the whole list and only notes a match. g_variant_iter_loop manages name itself, so
    // nothing is freed inside the loop.
    while (g_variant_iter_loop(names, "&s", &name))
        found = found || g_strcmp0(name, ServiceName) == 0;
    g_variant_iter_free(names);
    return found;
}

bool serviceStarts(GDBusConnection* connection, GCancellable* cancellable) {
    // Flags 0. Any reply counts as success, whether the service was started or was already
    // running.
    VariantPtr reply =
        callBus(connection, "StartServiceByName", g_variant_new("(su)", ServiceName, 0u), "(u)", cancellable);
    return reply != nullptr;
}

// Asks the bus itself, on a private connection under a deadline, rather than
// through the library, whose calls wait up to 25 s for a service that never comes.
bool secretServiceReachable(const std::string& address) {
    // The cancellable is shared by the connect call and every bus call, so once the watcher
    // cancels it, the probe ends returning false.
    CancellablePtr cancellable(secretCalls().cancellable_new());
    DeadlineWatch watch(cancellable.get(), ReachBudget);
    GError* rawError = nullptr;
    ConnectionPtr connection(secretCalls().dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable.get(), &rawError));
    ErrorPtr error(rawError);
    if (!connection) {
        CTrace::Debug("tvcVOSA: session bus not reachable: %s", error ? error->message : "unknown error");
        return false;
    }
    // A service that already has an owner is reachable. Otherwise it counts only if it is listed
    // as activatable and the start request is answered.
    if (serviceOwned(connection.get(), cancellable.get()))
        return true;
    return serviceActivatable(connection.get(), cancellable.get()) &&
           serviceStarts(connection.get(), cancellable.get());
}

} // namespace

tvcVOSA::tvcVOSA() {
    CTrace::Debug("tvcVOSA::tvcVOSA");
}

tvcVOSA::~tvcVOSA() {
    CTrace::Debug("tvcVOSA::~tvcVOSA");
}

std::string tvcVOSA::disabledMarkerPath() {
    return tvcSystemPath("/etc/opt/tarvex/vosa/disabled");
}

bool tvcVOSA::isVosaDisabled() {
    // Checks run cheapest first, and any failed one means disabled. The library is tested through
    // loadSecretCalls, which does not throw, so secretServiceReachable is only reached with every
    // call resolved.
    if (markerPresent()) {
        CTrace::Debug("tvcVOSA::isVosaDisabled: switched off by %s", disabledMarkerPath().c_str());
        return true;
    }
    const std::string address = sessionBusAddress();
    if (address.empty()) {
        CTrace::Debug("tvcVOSA::isVosaDisabled: no session bus");
        return true;
    }
    if (!loadSecretCalls().error.empty()) {
        CTrace::Debug("tvcVOSA::isVosaDisabled: no Secret Service client");
        return true;
    }
    const bool reachable = secretServiceReachable(address);
    CTrace::Debug("tvcVOSA::isVosaDisabled: Secret Service %s", reachable ? "reachable" : "not reachable");
    return !reachable;
}

int tvcVOSA::GetCredentials(const std::string& tree, std::string* user) {
    CTrace::Debug("tvcVOSA::GetCredentials tree [%s]", tree.c_str());
    requireStore(__LINE__);
    const std::string storedTree = storedTreeName(tree);
    // The search matches on the tree alone, so items of every user of that tree are returned.
    HashTablePtr query = attributes(storedTree, nullptr);
    GError* rawError = nullptr;
    ObjectListPtr items(
        secretCalls().password_searchv_sync(credentialsSchema(), query.get(), SECRET_SEARCH_ALL, nullptr, &rawError));
    ErrorPtr error(rawError);
    if (error)
        failWith("Cannot read the credential store", error, __LINE__);

    // Normally one entry per tree; should another program have added more, the newest counts.
    std::string found;
    guint64 newest = 0;
    for (GList* node = items.get(); node; node = node->next) {
        auto* item = static_cast<SecretRetrievable*>(node->data);
        HashTablePtr itemAttributes(secretCalls().retrievable_get_attributes(item));
        const auto* name = static_cast<const char*>(g_hash_table_lookup(itemAttributes.get(), "user"));
        const guint64 modified = secretCalls().retrievable_get_modified(item);
        // The first item with a user attribute is always taken, even with modified 0. After that,
        // >= lets a later entry with the same time replace an earlier one.
        if (name && (found.empty() || modified >= newest)) {
            found = name;
            newest = modified;
        }
    }
    // Always returns 0. When no item has a user name, *user is set to the empty string.
    if (user)
        *user = found;
    CTrace::Debug("tvcVOSA::GetCredentials tree [%s] user [%s]", tree.c_str(), found.c_str());
    return 0;
}

int tvcVOSA::SaveCredentials(const std::string& user, const std::string& password, const std::string& tree) {
    CTrace::Debug("tvcVOSA::SaveCredentials tree [%s] user [%s]", tree.c_str(), user.c_str());
    requireStore(__LINE__);
    // Every existing item of the tree is cleared before storing, so the tree keeps at most the one
    // user just saved.
    RemoveCredentials(tree);
    const std::string storedTree = storedTreeName(tree);
    HashTablePtr item = attributes(storedTree, &user);
    const std::string label = "Tarvex Client login to tree " + storedTree;
    GError* rawError = nullptr;
    const gboolean stored =
        secretCalls().password_storev_sync(credentialsSchema(), item.get(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                           password.c_str(), nullptr, &rawError);
    ErrorPtr error(rawError);
    // Either a false result or a GError counts as failure.
    if (!stored || error)
        failWith("Cannot store the credentials of tree " + tree, error, __LINE__);
    return 0;
}

bool tvcVOSA::GetPassword(const std::string& tree, const std::string& user, std::string* password) {
    CTrace::Debug("tvcVOSA::GetPassword tree [%s] user [%s]", tree.c_str(), user.c_str());
    requireStore(__LINE__);
    const std::string storedTree = storedTreeName(tree);
    HashTablePtr query = attributes(storedTree, &user);
    GError* rawError = nullptr;
    // The lookup needs both the tree and the user to match. The nonpageable variant returns the
    // secret from non-swappable memory, and PasswordPtr releases it with secret_password_free
    // after the copy below.
    PasswordPtr secret(
        secretCalls().password_lookupv_nonpageable_sync(credentialsSchema(), query.get(), nullptr, &rawError));
    ErrorPtr error(rawError);
    if (error)
        failWith("Cannot read the credential store", error, __LINE__);
    // No matching item is not an error: false is returned and *password is left unchanged.
    if (!secret)
        return false;
    if (password)
        *password = secret.get();
    return true;
}

void tvcVOSA::RemoveCredentials(const std::string& tree) {
    CTrace::Debug("tvcVOSA::RemoveCredentials tree [%s]", tree.c_str());
    requireStore(__LINE__);
    const std::string storedTree = storedTreeName(tree);
    HashTablePtr query = attributes(storedTree, nullptr);
    GError* rawError = nullptr;
    // Clears every item of the tree whatever its user. Finding none is not an error, since only a
    // GError fails.
    secretCalls().password_clearv_sync(credentialsSchema(), query.get(), nullptr, &rawError);
    ErrorPtr error(rawError);
    if (error)
        failWith("Cannot remove the credentials of tree " + tree, error, __LINE__);
}
