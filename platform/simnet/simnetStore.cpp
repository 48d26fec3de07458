#include "simnetStore.h"

#include "bcpException.h"
#include "simnetOwnership.h"
#include "simnetSchema.h"
#include "tvcBusyWait.h"
#include "tvcProcessId.h"
#include "tvcSystemPath.h"

#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace simnet {

namespace {

const char* const kRevision = "simnet";
const char* const kDatabaseFile = "network.db";

// Each connection's own settings. A checkpoint syncs the log and the database file, two
// waits for the disk each time; a purge or salvage commits one small transaction per file,
// and with the default of 1000 log pages a checkpoint came every 250 files or so. Letting
// the log grow to 4000 pages (16 MB) before one takes a quarter of those waits, and the
// pages a run changes over and over are copied once per checkpoint instead of four times.
// The log and the shared-memory file stay when the last connection closes (see Store::open), the
// log emptied: any size limit has the last connection's close cut the log to nothing, and this
// one, above what the log grows to between checkpoints, cuts nothing while connections are open.
const char* const kConnectionSettings = "PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL; "
                                        "PRAGMA wal_autocheckpoint=4000; PRAGMA journal_size_limit=67108864";

[[noreturn]] void raise(const std::string& description, int code) {
    throw bcpException(description, code, __FILE__, __LINE__, kRevision);
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The schema a network is stamped with, read as input from anyone: a version these programs
// know (1 up to SchemaVersion) or a refusal. A network of a newer version is refused with both
// versions named and left as it is; a stamp that is no version at all is damage, and is never
// taken for the first schema, which would be brought up to date over whatever the file holds.
int schemaVersionOf(const std::string& stamp, const std::string& path) {
    int version = 0;
    bool readable = !stamp.empty() && stamp.size() <= 9;
    for (const char c : stamp) {
        readable = readable && c >= '0' && c <= '9';
        version = readable ? version * 10 + (c - '0') : 0;
    }
    if (!readable || version < 1)
        raise("The simulated network database " + path + " is corrupt (its schema version \"" + stamp +
                  "\" is none these programs know)",
              Store::CorruptDatabase);
    if (version > SchemaVersion)
        raise("The simulated network database " + path + " was made by a newer version (schema " +
                  std::to_string(version) + "); these programs know schema " + std::to_string(SchemaVersion) +
                  " at most and leave it as it is",
              Store::CorruptDatabase);
    return version;
}

// Identifies the database file itself, so a network made anew under the same name (simnet
// create --force) is noticed by processes that had the old one open.
std::pair<dev_t, ino_t> fileIdentity(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {0, 0};
    return {info.st_dev, info.st_ino};
}

// A database's own id, made once with it: a network made anew under the same name, even
// in a file that got the same inode, is another database.
std::string newDatabaseId() {
    std::random_device device;
    std::string id;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
        id += part;
    }
    return id;
}

// Result codes that mean "this file is not a usable network database".
bool isCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

// Another process holds the lock the call needed.
bool isBusy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY;
}

// The wait of one call that finds the database locked by another process: growing,
// randomised pauses (so a crowd of waiters does not retry in step) until BusyDeadlineMs
// after the call began. SQLite's own waits inside a statement (the busy handler) go
// through the same wait, so a call has one deadline, and the program's busy hook hears
// of the whole wait as one. A call made inside another (a query while visiting the rows
// of one) shares the outer call's wait.
class Wait {
public:
    Wait() : m_outer(t_current) {
        if (m_outer == nullptr) {
            m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Store::BusyDeadlineMs);
            t_current = this;
        }
    }
    ~Wait() {
        if (m_outer != nullptr)
            return;
        t_current = nullptr;
        if (m_toldHook != nullptr)
            m_toldHook->waited();
    }
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;

    // The pause between two attempts of the call; false once the call gives up.
    bool backoff() {
        thread_local std::minstd_rand random(
            static_cast<unsigned>(::getpid()) ^
            static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
        const auto length =
            std::chrono::microseconds(std::uniform_int_distribution<long>(m_limit / 2, m_limit)(random));
        m_limit = std::min(m_limit * 2, 100000L);
        return pause(length);
    }

    // Waits up to length before the next try; false once the call gives up: its time has
    // run out, or the program's busy hook gave the wait up.
    bool pause(std::chrono::microseconds length) {
        if (m_outer != nullptr)
            return m_outer->pause(length);
        if (m_gaveUp)
            return false;
        auto now = std::chrono::steady_clock::now();
        if (m_since == std::chrono::steady_clock::time_point())
            m_since = now;
        if (tvcBusyHook* hook = tvcGetBusyHook()) {
            m_toldHook = hook;
            bool goOn = false;
            t_inHook = true;
            try {
                goOn = hook->waiting(std::chrono::duration_cast<std::chrono::milliseconds>(now - m_since));
            } catch (...) {
                // Nothing may unwind through SQLite's busy handler: a failing hook gives the wait up.
            }
            t_inHook = false;
            if (!goOn) {
                m_gaveUp = true;
                m_byHook = true;
                return false;
            }
            // Short pauses, so the hook is told often enough to keep a window alive.
            length = std::min<std::chrono::microseconds>(length, std::chrono::milliseconds(50));
            now = std::chrono::steady_clock::now();
        }
        if (now >= m_deadline) {
            m_gaveUp = true;
            return false;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(length, m_deadline - now));
        return true;
    }

    // How the wait ended, for the description of the failure: empty when it did not wait.
    std::string outcome() const {
        if (m_outer != nullptr)
            return m_outer->outcome();
        if (m_since == std::chrono::steady_clock::time_point())
            return std::string();
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_since);
        return "; waited " + std::to_string(waited.count()) + " ms" +
               (m_byHook ? ", then the program gave the wait up" : "");
    }

    static Wait* current() { return t_current; }
    // True while the busy hook runs on this thread: the call that waits is in the middle of
    // its work, and nothing may use the network on this thread until the hook returns.
    static bool inHook() { return t_inHook; }

private:
    static thread_local Wait* t_current;
    static thread_local bool t_inHook;

    Wait* m_outer;
    std::chrono::steady_clock::time_point m_deadline;
    std::chrono::steady_clock::time_point m_since; // the first pause; zero until then
    long m_limit = 1000;                           // microseconds
    bool m_gaveUp = false;
    bool m_byHook = false;
    tvcBusyHook* m_toldHook = nullptr;
};

thread_local Wait* Wait::t_current = nullptr;
thread_local bool Wait::t_inHook = false;

// SQLite's busy handler: the schedule of SQLite's own busy timeout (short pauses first, then
// 100 ms each, up to BusyTimeoutMs in one go; the call then tries again as it sees fit),
// each pause taken through the call's wait.
int onBusy(void*, int count) {
    static constexpr int delaysMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int lastDelay = static_cast<int>(sizeof(delaysMs) / sizeof(delaysMs[0])) - 1;
    thread_local std::chrono::steady_clock::time_point since;
    const auto now = std::chrono::steady_clock::now();
    if (count == 0)
        since = now;
    if (now - since >= std::chrono::milliseconds(Store::BusyTimeoutMs))
        return 0;
    const std::chrono::milliseconds delay(delaysMs[std::min(count, lastDelay)]);
    if (Wait* wait = Wait::current())
        return wait->pause(delay) ? 1 : 0;
    std::this_thread::sleep_for(delay);
    return 1;
}

// What a call that gave up waiting for the lock says: that the network is busy, and why.
std::string busyDescription(const std::string& databasePath, const std::string& message) {
    const Wait* wait = Wait::current();
    return "The simulated network is busy: another process holds the lock of its database " + databasePath + " (" +
           message + (wait ? wait->outcome() : std::string()) + ")";
}

// A call of this thread made while the busy hook runs: the waiting call is in the middle of
// its statement, so this one fails at once instead of touching a connection in use.
[[noreturn]] void refuseInsideTheHook(const std::string& databasePath) {
    raise("The simulated network is busy: a call on this thread is waiting for the lock of " + databasePath,
          Store::NetworkBusy);
}

} // namespace

std::string Store::networkDirectory() {
    return tvcSystemPath("/var/opt/tarvex/simnet");
}

std::string Store::databasePath(const std::string& directory) {
    return directory + "/" + kDatabaseFile;
}

Store::Store() : Store(networkDirectory()) {}

Store::Store(const std::string& directory) : Store(directory, Opening::Open) {}

Store::Store(const std::string& directory, Opening opening) : m_directory(directory) {
    while (m_directory.size() > 1 && m_directory.back() == '/')
        m_directory.pop_back();
    open(opening);
}

Store::~Store() {
    close();
}

Store::Store(Store&& other) noexcept
    : m_directory(std::move(other.m_directory)), m_database(std::move(other.m_database)), m_db(other.m_db),
      m_depth(other.m_depth), m_readScopes(other.m_readScopes), m_reading(other.m_reading),
      m_checking(other.m_checking), m_stale(other.m_stale), m_statements(std::move(other.m_statements)) {
    other.m_db = nullptr;
    other.m_depth = 0;
    other.m_readScopes = 0;
    other.m_reading = false;
    other.m_checking = false;
    other.m_stale = false;
    other.m_statements.clear();
}

Store& Store::operator=(Store&& other) noexcept {
    if (this != &other) {
        close();
        m_directory = std::move(other.m_directory);
        m_database = std::move(other.m_database);
        m_db = other.m_db;
        m_depth = other.m_depth;
        m_readScopes = other.m_readScopes;
        m_reading = other.m_reading;
        m_checking = other.m_checking;
        m_stale = other.m_stale;
        m_statements = std::move(other.m_statements);
        other.m_db = nullptr;
        other.m_depth = 0;
        other.m_readScopes = 0;
        other.m_reading = false;
        other.m_checking = false;
        other.m_stale = false;
        other.m_statements.clear();
    }
    return *this;
}

Store Store::createEmpty(const std::string& directory) {
    return Store(directory, Opening::Create);
}

void Store::open(Opening opening) {
    const bool create = opening == Opening::Create;
    const std::string path = databasePath(m_directory);
    if (create) {
        if (isRegularFile(path))
            raise("A simulated network already exists at " + path, FileFailed);
        createDatabaseFile(path);
    } else if (!isRegularFile(path)) {
        raise("There is no simulated network at " + path +
                  " (the database file is missing; make one with "
                  "\"simnet create DESCRIPTION\")",
              MissingDatabase);
    }

    readyNamesBesideDatabase(m_directory, path.substr(path.rfind('/') + 1));

    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        close();
        raise("Cannot open the simulated network database " + path + ": " + message,
              isCorruption(rc) ? CorruptDatabase : MissingDatabase);
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_handler(m_db, onBusy, nullptr);
    // The last connection to close leaves the log and the shared-memory file where they are
    // instead of removing them, so the next program to open the network finds them as the
    // owner's own: one of root's would otherwise make them anew as root, and the owner's
    // programs could not open them until SQLite gave them to the owner.
    int persist = 1;
    sqlite3_file_control(m_db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);

    try {
        if (create) {
            // WAL is a property of the file: set once here, before any other process can
            // open it, so no two processes ever race to switch a fresh file.
            execScript("PRAGMA journal_mode=WAL");
            execScript(kConnectionSettings);
            transaction([&] {
                execScript(schemaText());
                setSetting("schema_version", std::to_string(SchemaVersion));
                setSetting("created", std::to_string(std::time(nullptr)));
                setSetting("database_id", newDatabaseId());
                // Whatever is made below the volumes' folders from now on is made so.
                setSetting(kVolumesKeptSetting, "1");
            });
        } else {
            execScript(kConnectionSettings);
            // Reading the schema version proves the file is one of ours and undamaged enough
            // to use; a foreign or damaged file fails here instead of at some later call.
            if (scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'settings'").integer() == 0)
                raise("The simulated network database " + path +
                          " is corrupt or not a network database (it has no "
                          "settings table)",
                      CorruptDatabase);
            const std::optional<Row> stamped = queryOne("SELECT value FROM settings WHERE key = 'schema_version'");
            if (!stamped)
                raise("The simulated network database " + path + " is corrupt (it has no schema version)",
                      CorruptDatabase);
            // Refused before anything is touched: what a newer version keeps, and how, these
            // programs cannot know, and a write of theirs could spoil it for the programs that do.
            if (schemaVersionOf(stamped->at(0).text(), path) < SchemaVersion)
                bringUpToDate();
        }
        // The file this connection has open: the name could be given to another file later.
        const std::pair<dev_t, ino_t> file = fileIdentity(path);
        m_database = setting("database_id") + "@" + std::to_string(file.first) + ":" + std::to_string(file.second);
        if (opening == Opening::Open)
            keepToOwner(*this);
        else if (opening == Opening::OnceAProcess)
            keepToOwnerOnceAProcess(*this, m_database);
    } catch (const bcpException&) {
        close();
        throw;
    }
}

void Store::close() noexcept {
    for (auto& entry : m_statements)
        sqlite3_finalize(entry.second.statement);
    m_statements.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_depth = 0;
    m_reading = false;
}

void Store::leak() noexcept {
    // The connection belongs to the parent process: closing it here could release locks the
    // parent still holds, so the child just forgets it.
    m_statements.clear();
    m_db = nullptr;
    m_depth = 0;
    m_reading = false;
}

void Store::bringUpToDate() {
    const std::string path = databasePath(m_directory);
    // Under the write lock, so of several programs opening the network at once exactly one
    // changes it, and the others find it done.
    transaction([&] {
        const int version = schemaVersionOf(setting("schema_version"), path);
        if (version >= SchemaVersion)
            return;
        if (version < 2) {
            // The first schema had no attribute rights: every user could write every login
            // script. Each user keeps the right to write their own, which is all the programs
            // offer a user; the rest is for whoever administers the network to give.
            execScript("CREATE TABLE IF NOT EXISTS attribute_rights ("
                       "object_id INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE, "
                       "trustee_id INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE, "
                       "attribute TEXT NOT NULL COLLATE NOCASE, rights INTEGER NOT NULL, "
                       "PRIMARY KEY (object_id, trustee_id, attribute)); "
                       "CREATE INDEX IF NOT EXISTS attribute_rights_trustee ON attribute_rights(trustee_id);");
            exec("INSERT OR IGNORE INTO attribute_rights(object_id, trustee_id, attribute, rights) "
                 "SELECT id, id, 'Login Script', 6 FROM objects WHERE base_class = 'User'");
        }
        // Made before the database had an id of its own: it gets one now, once.
        if (setting("database_id").empty())
            setSetting("database_id", newDatabaseId());
        setSetting("schema_version", std::to_string(SchemaVersion));
    });
}

Store& Store::current() {
    struct Slot {
        std::unique_ptr<Store> store;
        pid_t pid = 0;
        std::string directory;
        std::pair<dev_t, ino_t> identity{0, 0};
    };
    thread_local Slot slot;
    // Opening or replacing this thread's connection while its waiting call still uses it: never.
    if (Wait::inHook())
        refuseInsideTheHook(databasePath(networkDirectory()));
    const std::string directory = networkDirectory();
    const pid_t pid = tvcCurrentProcessId();
    if (slot.store && slot.pid != pid) {
        slot.store->leak();
        slot.store.reset();
    }
    const auto identity = fileIdentity(databasePath(directory));
    if (slot.store && !slot.store->inTransaction() && !slot.store->inReadScope() &&
        (slot.directory != directory || slot.identity != identity))
        slot.store.reset();
    if (!slot.store) {
        slot.store.reset(new Store(directory, Opening::OnceAProcess));
        slot.pid = pid;
        slot.directory = directory;
        slot.identity = identity;
    }
    return *slot.store;
}

std::string Store::folderName(const std::string& name) {
    // ASCII letters only, whatever the locale: a folder's name must not depend on the user's.
    std::string result = name;
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::string Store::volumeRoot(const std::string& server, const std::string& volume) const {
    return m_directory + "/volumes/" + folderName(server) + "/" + folderName(volume);
}

std::string Store::salvageRoot(const std::string& server, const std::string& volume) const {
    return m_directory + "/salvage/" + folderName(server) + "/" + folderName(volume);
}

std::string Store::salvagePath(const std::string& server, const std::string& volume, std::int64_t deletedId) const {
    return salvageRoot(server, volume) + "/" + std::to_string(deletedId);
}

std::string Store::reasonFor(int rc) const {
    // The connection's message is that of its last call, which may have been another one
    // since (a read given up, a rollback): it says "not an error" then.
    if (m_db && sqlite3_extended_errcode(m_db) == rc)
        return sqlite3_errmsg(m_db);
    return sqlite3_errstr(rc);
}

void Store::fail(const std::string& what, int rc) const {
    fail(what, rc, reasonFor(rc));
}

void Store::fail(const std::string& what, int rc, const std::string& message) const {
    if (isCorruption(rc))
        raise("The simulated network database " + databasePath(m_directory) + " is corrupt (" + message + "): " + what,
              CorruptDatabase);
    if (isBusy(rc))
        raise(busyDescription(databasePath(m_directory), message) + ": " + what, NetworkBusy);
    raise("Simulated network database " + databasePath(m_directory) + ": " + what + ": " + message, StatementFailed);
}

void Store::begin() {
    // Only the immediate form takes the write lock at once; a deferred transaction that
    // reads and then writes can fail with SQLITE_BUSY regardless of the busy timeout.
    leaveTheRead();
    int rc;
    Wait wait;
    while (isBusy(rc = control("BEGIN IMMEDIATE")) && wait.backoff()) {
    }
    if (rc != SQLITE_OK)
        fail("cannot begin a transaction", rc);
    m_depth = 1;
}

void Store::commit() {
    // A busy COMMIT leaves the transaction open and may simply be tried again.
    int rc;
    Wait wait;
    while (isBusy(rc = control("COMMIT")) && wait.backoff()) {
    }
    if (rc != SQLITE_OK)
        fail("cannot commit", rc);
    m_depth = 0;
}

void Store::rollback() noexcept {
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_depth = 0;
    m_reading = false;
}

int Store::control(const char* sql) {
    // Kept prepared like any statement: a call that writes begins and commits every time.
    sqlite3_stmt* statement = prepare(sql).statement;
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

Store::ReadScope::ReadScope(Store& store) : m_store(store) {
    ++m_store.m_readScopes;
}

Store::ReadScope::~ReadScope() {
    if (--m_store.m_readScopes == 0)
        m_store.endRead();
}

void Store::beginRead() {
    if (m_readScopes == 0 || m_depth > 0 || m_reading)
        return;
    // A deferred transaction takes no lock yet: the first read takes the read lock, and
    // every read after it in the scope uses the same one.
    const int rc = control("BEGIN DEFERRED");
    if (rc != SQLITE_OK)
        fail("cannot begin a read", rc);
    m_reading = true;
}

void Store::leaveTheRead() {
    if (m_checking && m_depth == 0)
        stopTheCheckedRun();
    endRead();
}

void Store::stopTheCheckedRun() {
    // Whatever the run read or wrote goes with its read; it runs again from its start.
    rollback();
    m_stale = true;
    throw StaleRead{};
}

Store::CheckedRun::CheckedRun(Store& store) : m_store(store) {
    m_store.m_checking = true;
    m_store.m_stale = false;
}

Store::CheckedRun::~CheckedRun() {
    // Left by an exception once its write was made: nothing of it is kept.
    if (m_store.m_depth > 0)
        m_store.rollback();
    m_store.m_checking = false;
    m_store.m_stale = false;
}

void Store::CheckedRun::finish() {
    // A stop the call let pass (caught and not thrown on) still stops it.
    m_store.requireTheCheckedRead();
    if (m_store.m_depth > 0)
        m_store.commit();
}

void Store::endRead() noexcept {
    // Inside the busy hook the connection is in the middle of the waiting call's statement.
    if (!m_reading || Wait::inHook())
        return;
    m_reading = false;
    try {
        if (control("COMMIT") == SQLITE_OK)
            return;
    } catch (const bcpException&) {
    }
    // Nothing was written: giving the read up loses nothing, and leaves no transaction open.
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

Store::Prepared& Store::prepare(const std::string& sql) {
    if (!m_db)
        raise("The simulated network database is not open", StatementFailed);
    if (Wait::inHook())
        refuseInsideTheHook(databasePath(m_directory));
    auto found = m_statements.find(sql);
    if (found != m_statements.end()) {
        sqlite3_reset(found->second.statement);
        sqlite3_clear_bindings(found->second.statement);
        return found->second;
    }
    sqlite3_stmt* statement = nullptr;
    int rc;
    Wait wait;
    while (isBusy(rc = sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                          &statement, nullptr)) &&
           m_depth == 0 && wait.backoff()) {
    }
    if (rc != SQLITE_OK)
        fail("cannot prepare \"" + sql + "\"", rc);
    return m_statements.emplace(sql, Prepared{statement, nullptr}).first->second;
}

const std::shared_ptr<const std::vector<std::string>>& Store::columnsOf(Prepared& prepared) {
    // A statement prepared anew for a changed schema may have other columns.
    sqlite3_stmt* const statement = prepared.statement;
    const int count = sqlite3_column_count(statement);
    bool same = prepared.columns && static_cast<int>(prepared.columns->size()) == count;
    for (int i = 0; same && i < count; ++i)
        same = (*prepared.columns)[i] == sqlite3_column_name(statement, i);
    if (!same) {
        auto columns = std::make_shared<std::vector<std::string>>();
        columns->reserve(count);
        for (int i = 0; i < count; ++i)
            columns->push_back(sqlite3_column_name(statement, i));
        prepared.columns = std::move(columns);
    }
    return prepared.columns;
}

void Store::bind(sqlite3_stmt* statement, const std::string& sql, const std::vector<Value>& params) {
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(statement))
        raise("Simulated network database: \"" + sql + "\" takes " +
                  std::to_string(sqlite3_bind_parameter_count(statement)) + " parameters, " +
                  std::to_string(params.size()) + " given",
              StatementFailed);
    for (std::size_t i = 0; i < params.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        const Value& value = params[i];
        int rc = SQLITE_OK;
        switch (value.type()) {
        case Value::Type::Null:
            rc = sqlite3_bind_null(statement, index);
            break;
        case Value::Type::Integer:
            rc = sqlite3_bind_int64(statement, index, value.integer());
            break;
        case Value::Type::Real:
            rc = sqlite3_bind_double(statement, index, value.real());
            break;
        case Value::Type::Text: {
            const std::string& text = value.bytes();
            rc = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            break;
        }
        case Value::Type::Blob: {
            const std::string& bytes = value.bytes();
            rc = sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            fail("cannot bind parameter " + std::to_string(index) + " of \"" + sql + "\"", rc);
    }
}

int Store::exec(const std::string& sql, const std::vector<Value>& params) {
    requireTheCheckedRead();
    sqlite3_stmt* statement = prepare(sql).statement;
    bind(statement, sql, params);
    const bool reads = sqlite3_stmt_readonly(statement) != 0;
    if (!reads && m_checking && m_depth == 0)
        return writeInTheCheckedRun(statement, sql);
    if (!reads && m_reading)
        if (const std::optional<int> changed = writeOnTheRead(statement, sql))
            return *changed;
    int rc;
    std::string reason;
    Wait wait;
    for (;;) {
        if (reads)
            beginRead();
        else
            leaveTheRead();
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        }
        sqlite3_reset(statement);
        // Taken before the read is given up, which leaves the connection nothing to say.
        if (rc != SQLITE_DONE)
            reason = reasonFor(rc);
        // Outside a transaction the statement was all there was, and undone: it may run again.
        // Inside one, the transaction's lock is taken already and a busy answer is a real failure.
        if (rc == SQLITE_DONE || !isBusy(rc) || m_depth > 0)
            break;
        leaveTheRead();
        if (!wait.backoff())
            break;
    }
    if (rc != SQLITE_DONE)
        fail("\"" + sql + "\" failed", rc, reason);
    return sqlite3_changes(m_db);
}

int Store::writeInTheCheckedRun(sqlite3_stmt* statement, const std::string& sql) {
    // A run that has read nothing yet begins its read here, and its write takes the newest state
    // (and waits for the lock, as a call does: SQLite waits only for a transaction that holds no
    // read yet).
    beginRead();
    int rc;
    Wait wait;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    sqlite3_reset(statement);
    if (rc == SQLITE_DONE) {
        // The read is the run's transaction now, with the write lock: committed at the run's end.
        m_reading = false;
        m_depth = 1;
        return sqlite3_changes(m_db);
    }
    // Another process holds the write lock or has written since the read began: what the run
    // checked may no longer hold.
    if (isBusy(rc))
        stopTheCheckedRun();
    const std::string reason = reasonFor(rc);
    rollback();
    fail("\"" + sql + "\" failed", rc, reason);
}

std::optional<int> Store::writeOnTheRead(sqlite3_stmt* statement, const std::string& sql) {
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) {
        const std::string reason = reasonFor(rc);
        // A statement that failed in a transaction may hold the write lock until the
        // transaction ends: it is rolled back whole, which gives up nothing but the read.
        rollback();
        // Another process holds the write lock or has written since the read began: the
        // statement is made as outside a scope, which waits for the lock.
        if (isBusy(rc))
            return std::nullopt;
        fail("\"" + sql + "\" failed", rc, reason);
    }
    const int changed = sqlite3_changes(m_db);
    m_reading = false;
    try {
        commit();
    } catch (...) {
        rollback();
        throw;
    }
    return changed;
}

void Store::execScript(const std::string& sql) {
    if (!m_db)
        raise("The simulated network database is not open", StatementFailed);
    if (Wait::inHook())
        refuseInsideTheHook(databasePath(m_directory));
    requireTheCheckedRead();
    leaveTheRead();
    char* error = nullptr;
    int rc;
    Wait wait;
    while (isBusy(rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error)) && m_depth == 0 && wait.backoff()) {
        sqlite3_free(error);
        error = nullptr;
    }
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        if (isCorruption(rc))
            raise("The simulated network database " + databasePath(m_directory) + " is corrupt (" + message + ")",
                  CorruptDatabase);
        if (isBusy(rc))
            raise(busyDescription(databasePath(m_directory), message), NetworkBusy);
        raise("Simulated network database " + databasePath(m_directory) + ": " + message, StatementFailed);
    }
}

std::vector<Row> Store::query(const std::string& sql, const std::vector<Value>& params) {
    std::vector<Row> rows;
    forEach(sql, params, [&](Row& row) { rows.push_back(std::move(row)); });
    return rows;
}

void Store::forEach(const std::string& sql, const std::vector<Value>& params, const std::function<void(Row&)>& visit) {
    requireTheCheckedRead();
    Prepared& prepared = prepare(sql);
    sqlite3_stmt* statement = prepared.statement;
    bind(statement, sql, params);
    // Named once a row is there: a statement is prepared anew for a changed schema by its step.
    std::shared_ptr<const std::vector<std::string>> columns;
    int count = 0;

    const bool reads = sqlite3_stmt_readonly(statement) != 0;
    int rc;
    std::string reason;
    bool handedOn = false;
    Wait wait;
    for (;;) {
        if (reads)
            beginRead();
        else
            leaveTheRead();
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            if (!columns) {
                columns = columnsOf(prepared);
                count = static_cast<int>(columns->size());
            }
            std::vector<Value> values;
            values.reserve(count);
            for (int i = 0; i < count; ++i) {
                switch (sqlite3_column_type(statement, i)) {
                case SQLITE_INTEGER:
                    values.emplace_back(static_cast<long long>(sqlite3_column_int64(statement, i)));
                    break;
                case SQLITE_FLOAT:
                    values.emplace_back(sqlite3_column_double(statement, i));
                    break;
                case SQLITE_TEXT:
                    values.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                                                    sqlite3_column_bytes(statement, i)));
                    break;
                case SQLITE_BLOB: {
                    const void* data = sqlite3_column_blob(statement, i);
                    const int size = sqlite3_column_bytes(statement, i);
                    values.push_back(Value::blob(data ? std::string(static_cast<const char*>(data), size) : ""));
                    break;
                }
                default:
                    values.emplace_back();
                }
            }
            handedOn = true;
            try {
                Row row(columns, std::move(values));
                visit(row);
            } catch (...) {
                sqlite3_reset(statement);
                throw;
            }
        }
        sqlite3_reset(statement);
        if (rc != SQLITE_DONE)
            reason = reasonFor(rc);
        // As in exec(): only a statement outside a transaction is run again, and only
        // while no row has been handed on yet (a busy answer comes before the first).
        if (rc == SQLITE_DONE || !isBusy(rc) || m_depth > 0 || handedOn)
            break;
        leaveTheRead();
        if (!wait.backoff())
            break;
    }
    if (rc != SQLITE_DONE)
        fail("\"" + sql + "\" failed", rc, reason);
}

std::optional<Row> Store::queryOne(const std::string& sql, const std::vector<Value>& params) {
    std::optional<Row> first;
    forEach(sql, params, [&](Row& row) {
        if (!first)
            first = std::move(row);
    });
    return first;
}

Value Store::scalar(const std::string& sql, const std::vector<Value>& params, Value fallback) {
    auto row = queryOne(sql, params);
    if (!row || row->size() == 0)
        return fallback;
    return row->at(0);
}

Store::ChangeStamp Store::changeStamp() {
    // data_version moves with every commit of another connection, total_changes with our own.
    static const std::string sql = "PRAGMA data_version";
    sqlite3_stmt* statement = prepare(sql).statement;
    const int rc = sqlite3_step(statement);
    const std::int64_t version = rc == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_reset(statement);
    if (rc != SQLITE_ROW)
        fail("\"" + sql + "\" failed", rc);
    return {m_database, version, static_cast<std::int64_t>(sqlite3_total_changes64(m_db))};
}

std::int64_t Store::lastInsertId() const {
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

std::string Store::setting(const std::string& key, const std::string& fallback) {
    return scalar("SELECT value FROM settings WHERE key = ?1", {key}, fallback).text();
}

void Store::setSetting(const std::string& key, const std::string& value) {
    exec("INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
         {key, value});
}

std::optional<int> Store::takeFault(const std::string& operation) {
    return transaction([&]() -> std::optional<int> {
        auto row = queryOne("SELECT id, code FROM faults WHERE operation = ?1 ORDER BY id LIMIT 1", {operation});
        if (!row)
            return std::nullopt;
        exec("DELETE FROM faults WHERE id = ?1", {row->integer(0)});
        return static_cast<int>(row->integer(1));
    });
}

void Store::addFault(const std::string& operation, int code) {
    transaction([&] { exec("INSERT INTO faults(operation, code) VALUES(?1, ?2)", {operation, code}); });
}

int Store::cryptCost() {
    if (const char* env = std::getenv("TVC_SIMNET_CRYPT_COST"); env && *env)
        return std::atoi(env);
    return std::atoi(setting("crypt_cost", "0").c_str());
}

std::string Store::normalizePath(const std::string& path) {
    std::string result;
    std::string part;
    auto flush = [&] {
        if (part == "..")
            raise("The path \"" + path + "\" leaves its volume", StatementFailed);
        if (!part.empty() && part != ".") {
            if (!result.empty())
                result += '/';
            result += part;
        }
        part.clear();
    };
    for (char c : path) {
        if (c == '/' || c == '\\')
            flush();
        else
            part += c;
    }
    flush();
    return result;
}

} // namespace simnet
