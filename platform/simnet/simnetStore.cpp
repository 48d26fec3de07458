#include "simnetStore.h"

#include "bcpException.h"
#include "simnetSchema.h"
#include "tvcBusyWait.h"
#include "tvcFileDescriptor.h"
#include "tvcProcessId.h"
#include "tvcStopPoint.h"
#include "tvcSystemPath.h"

#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <tuple>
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
const char* const kConnectionSettings =
    "PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=4000";

[[noreturn]] void raise(const std::string& description, int code) {
    throw bcpException(description, code, __FILE__, __LINE__, kRevision);
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Makes the empty database file readable and writable by its owner alone. SQLite gives the
// log and the shared-memory file beside it the database file's mode (and owner), so no other
// user can open any of the three: a user who could would be able to hold the lock of the
// workstation's network (a read lock on a byte of the shared-memory file is enough) and keep
// every process of the workstation from writing. Root's processes still reach them.
void createPrivateFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        raise("Cannot create the simulated network database " + path + ": " + std::strerror(errno), Store::FileFailed);
    const bool ok = ::fchmod(fd, 0600) == 0; // whatever the umask took away
    const int error = errno;
    ::close(fd);
    if (!ok)
        raise("Cannot restrict the simulated network database " + path + " to its owner: " + std::strerror(error),
              Store::FileFailed);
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

// Takes from one of the network's folders, opened without following a link, what anyone but
// its owner may do beyond the mode's allowed bits. Only the process's own folder is changed:
// root opening a user's network leaves the user's folders to the user's next open, and
// anything else at such a name is not the network's to change.
void restrictToOwner(int fd, const std::string& name, mode_t allowed) {
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_uid != ::geteuid() || !S_ISDIR(info.st_mode) ||
        (info.st_mode & 07777 & ~allowed) == 0)
        return;
    tvcStopPoint("Store:restricting");
    if (::fchmod(fd, info.st_mode & allowed) != 0)
        raise("Cannot restrict the simulated network's folder " + name + " to its owner: " + std::strerror(errno),
              Store::FileFailed);
}

// Whether the folder open as fd is the process's own and no one else may change its names: a
// name in it then stands for what the owner put there.
bool isOwnersAlone(int fd) {
    struct stat info {};
    return fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 022) == 0;
}

// Takes from the regular file name of the folder open as parent (path names it in failures),
// never through a link, what anyone but its owner may do beyond the mode's allowed bits, where
// it is the process's own. It is changed through a descriptor of its own where closing one is
// harmless (sqliteFile false); a file of the database (sqliteFile) is opened only as a path
// (O_PATH) and changed through /proc, since closing any other descriptor of the database, its
// log or its shared-memory file would let go of every lock SQLite holds on it in this process,
// for every connection of it. Where that cannot be done (no /proc; a file its owner may not
// open), it is changed by its name, once the folder is the owner's alone: no one else can then
// have put a link at the name.
void restrictFileToOwner(int parent, const std::string& name, const std::string& path, mode_t allowed,
                         bool sqliteFile) {
    struct stat info {};
    if (parent < 0 || ::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 07777 & ~allowed) == 0)
        return;
    tvcStopPoint("Store:restricting");
    const mode_t mode = info.st_mode & allowed;
    const auto sameFile = [&](int fd) {
        struct stat opened {};
        return ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_dev == info.st_dev &&
               opened.st_ino == info.st_ino;
    };
    const auto failed = [&](const char* step, int error) {
        raise("Cannot restrict the simulated network's file " + path + " to its owner: " + step + ": " +
                  std::strerror(error),
              Store::FileFailed);
    };
    const int flags =
        sqliteFile ? O_PATH | O_NOFOLLOW | O_CLOEXEC : O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const tvcFileDescriptor file(::openat(parent, name.c_str(), flags));
    // Gone, or another file since the look: not the one judged.
    if ((file.get() < 0 && errno != EACCES) || (file.get() >= 0 && !sameFile(file.get())))
        return;
    if (file.get() >= 0 && !sqliteFile) {
        if (::fchmod(file.get(), mode) != 0)
            failed("cannot change its mode", errno);
        return;
    }
    const char* step = "cannot open it";
    if (file.get() >= 0) {
        if (::chmod(("/proc/self/fd/" + std::to_string(file.get())).c_str(), mode) == 0)
            return;
        step = "cannot change its mode through /proc";
    }
    const int error = errno;
    if (!isOwnersAlone(parent))
        failed(step, error);
    struct stat now {};
    if (::fstatat(parent, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(now.st_mode) ||
        now.st_dev != info.st_dev || now.st_ino != info.st_ino)
        return;
    if (::fchmodat(parent, name.c_str(), mode, 0) != 0)
        failed("cannot change its mode by its name", errno);
}

// Puts what is at the name in the owner's folder parent aside there, under the name followed
// by ".aside" (then "-1", "-2" and so on), unless it is a folder of the owner's own: another
// user's folder, or anything else that is no folder the owner's processes could use. Left as it
// is where it cannot be put aside: the calls that use it say so.
void putAsideIfNotOwn(int parent, const char* name) {
    struct stat folder {};
    struct stat info {};
    if (parent < 0 || ::fstat(parent, &folder) != 0 || folder.st_uid != ::geteuid() ||
        ::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        (info.st_uid == ::geteuid() && S_ISDIR(info.st_mode)))
        return;
    for (int tries = 0; tries < 100; ++tries) {
        const std::string aside = std::string(name) + ".aside" + (tries > 0 ? "-" + std::to_string(tries) : "");
        if (::renameat2(parent, name, parent, aside.c_str(), RENAME_NOREPLACE) == 0 || errno != EEXIST)
            return;
    }
}

// Keeps the kept bytes of a volume's deleted files (the regular files of its salvage folder,
// open as folder) from others' writes, as the folders are.
void restrictKeptBytes(int folder, const std::string& path) {
    for (const tvcFolderEntry& entry : tvcFolderEntries(folder))
        if (entry.type == DT_REG || entry.type == DT_UNKNOWN)
            restrictFileToOwner(folder, entry.name, path + "/" + entry.name, 0755, false);
}

// A folder below parent, opened without following a link; -1 when there is none.
int openFolderAt(int parent, const std::string& name) {
    if (parent < 0 || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return -1;
    return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Keeps what lies below a volume's folder (open as folder, named path) to its owner, as the
// folder itself: every folder and regular file of the process's own below it, each folder kept
// before anything in it, so no one else can put a link at a name in it meanwhile. Walked from
// one folder to the next by descriptor: a link is never followed, and the folder of another
// user's (with all that is in it) is that user's.
void keepVolumeToOwner(int folder, const std::string& path) {
    for (const tvcFolderEntry& entry : tvcFolderEntries(folder)) {
        const std::string& name = entry.name;
        if (entry.type == DT_DIR || entry.type == DT_UNKNOWN) {
            const tvcFileDescriptor below(openFolderAt(folder, name));
            struct stat info {};
            if (below.get() >= 0 && ::fstat(below.get(), &info) == 0 && info.st_uid == ::geteuid()) {
                restrictToOwner(below.get(), path + "/" + name, 0755);
                keepVolumeToOwner(below.get(), path + "/" + name);
            }
        }
        if (entry.type == DT_REG || entry.type == DT_UNKNOWN)
            restrictFileToOwner(folder, name, path + "/" + name, 0755, false);
    }
}

// The setting that says the volumes' folders and files below them are kept to the owner: made
// so by simnet create, and by the owner's first open of a network an older version made.
const char* const kVolumesKept = "volumes_kept_to_owner";

// The networks this process has kept to their owner (keepToOwner), by database and user.
class KeptToOwner {
public:
    static bool done(const std::string& database) {
        const std::lock_guard<std::mutex> lock(mutex());
        return networks().count(key(database)) != 0;
    }
    static void set(const std::string& database) {
        const std::lock_guard<std::mutex> lock(mutex());
        networks().insert(key(database));
    }

private:
    using Key = std::tuple<std::string, uid_t, pid_t>;
    // A child of fork inherits its parent's list, which is not its own.
    static Key key(const std::string& database) { return {database, ::geteuid(), tvcCurrentProcessId()}; }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::set<Key>& networks() {
        static std::set<Key> kept;
        return kept;
    }
};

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
        createPrivateFile(path);
    } else if (!isRegularFile(path)) {
        raise("There is no simulated network at " + path +
                  " (the database file is missing; make one with "
                  "\"simnet create DESCRIPTION\")",
              MissingDatabase);
    }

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
                setSetting(kVolumesKept, "1");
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
        if (opening == Opening::Open) {
            keepToOwner();
        } else if (opening == Opening::OnceAProcess && !KeptToOwner::done(m_database)) {
            keepToOwner();
            KeptToOwner::set(m_database);
        }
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

void Store::keepToOwner() {
    // The network's folders as simnet create makes them: a user who could write in them could
    // move the database away, put one in its place or leave files among the kept bytes of
    // deleted files. The journals' and the marks' folders are the owner's alone, as the journals
    // and the marks are, and the kept bytes are the owner's alone to change. The folders come
    // first, so no other user can put another file at a name checked below.
    const tvcFileDescriptor network(::open(m_directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    restrictToOwner(network.get(), m_directory, 0755);
    struct stat networkInfo {};
    const bool owner =
        network.get() >= 0 && ::fstat(network.get(), &networkInfo) == 0 && networkInfo.st_uid == ::geteuid();
    // What lies below the volumes' folders, where an older version let the umask decide: once,
    // by the owner's first open (root's open, which may have brought it up to date, leaves it).
    const bool keepVolumes = owner && setting(kVolumesKept).empty();
    const tvcFileDescriptor volumes(openFolderAt(network.get(), "volumes"));
    const tvcFileDescriptor salvage(openFolderAt(network.get(), "salvage"));
    restrictToOwner(volumes.get(), m_directory + "/volumes", 0755);
    restrictToOwner(salvage.get(), m_directory + "/salvage", 0755);
    std::set<std::string> seen;
    for (const Row& row : query("SELECT s.name, v.name FROM volumes v JOIN servers s ON s.id = v.server_id")) {
        const std::string server = folderName(row.text(0));
        const std::string volume = folderName(row.text(1));
        for (const auto& [area, under] : {std::pair<int, std::string>{volumes.get(), "/volumes/"},
                                          std::pair<int, std::string>{salvage.get(), "/salvage/"}}) {
            const tvcFileDescriptor serverFolder(openFolderAt(area, server));
            if (seen.insert(under + server).second)
                restrictToOwner(serverFolder.get(), m_directory + under + server, 0755);
            const tvcFileDescriptor volumeFolder(openFolderAt(serverFolder.get(), volume));
            const std::string volumePath = m_directory + under + server + "/" + volume;
            restrictToOwner(volumeFolder.get(), volumePath, 0755);
            if (under == "/salvage/") {
                // The folders of the journals and the marks: what another user made there (where
                // a umask let others write in the salvage area), or anything else that is no
                // folder of the owner's, is put aside for one of the owner's; a missing one is made.
                for (const char* name : {JournalFolder, PurgeMarkFolder}) {
                    putAsideIfNotOwn(volumeFolder.get(), name);
                    const tvcFileDescriptor own(openFolderAt(volumeFolder.get(), name));
                    restrictToOwner(own.get(), volumePath + "/" + name, 0700);
                }
                makeSalvageAreaFolders(volumeFolder.get(), volumePath);
                restrictKeptBytes(volumeFolder.get(), volumePath);
            } else if (keepVolumes && isOwnersAlone(volumeFolder.get())) {
                keepVolumeToOwner(volumeFolder.get(), volumePath);
            }
        }
    }
    // The database and the log and the shared-memory file that take its mode: a network made
    // before they were kept to their owner, or brought up to date by a process that was killed
    // before it got here or was not the owner (root skips the user's files), is mended by the
    // owner's next open, whoever opened it in between.
    for (const std::string& file :
         {std::string(kDatabaseFile), kDatabaseFile + std::string("-wal"), kDatabaseFile + std::string("-shm")})
        restrictFileToOwner(network.get(), file, m_directory + "/" + file, 0700, true);
    // Said only once every volume is done: an open killed before leaves it to the next.
    if (keepVolumes)
        transaction([&] { setSetting(kVolumesKept, "1"); });
}

void Store::makeSalvageAreaFolders(int area, const std::string& path) {
    struct stat info {};
    if (area < 0 || ::fstat(area, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return;
    for (const char* name : {JournalFolder, PurgeMarkFolder}) {
        if (::mkdirat(area, name, 0700) != 0)
            continue; // there already, or the calls that use it say why not
        const tvcFileDescriptor made(openFolderAt(area, name));
        restrictToOwner(made.get(), path + "/" + name, 0700); // whatever the umask took away
    }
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
