#pragma once

#include "simnetRow.h"
#include "simnetValue.h"
#include "tvcBusyWait.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace simnet {

// The simulated network's state: one SQLite database (WAL mode) shared by every process of
// the workstation, with the volumes' files as real files beside it:
//
//   <TVC_SYSROOT>/var/opt/tarvex/simnet/network.db
//   <TVC_SYSROOT>/var/opt/tarvex/simnet/volumes/<SERVER>/<VOLUME>/...      (names upper-cased)
//   <TVC_SYSROOT>/var/opt/tarvex/simnet/salvage/<SERVER>/<VOLUME>/<id>     (deleted files' bytes)
//
// Who may write these files and folders, and how every open keeps them so, is in
// simnetOwnership.h. The tables are described in schema.sql. Every change is one
// transaction begun with BEGIN IMMEDIATE, so a read-then-write never fails on a lock
// another process took in between; a busy handler makes writers queue, and a call still
// refused for a busy database is tried again until BusyDeadlineMs, so contention alone
// fails nothing.
// A program with a window hears of such a wait through its busy hook (tvcBusyWait.h),
// which may give it up sooner; a call that gives up fails with NetworkBusy.
//
// Every failure is a bcpException with one of the codes below and a description that
// says what went wrong and on which file.
class Store {
public:
    enum Code : int {
        // No network has been created under this root.
        MissingDatabase = -7001,
        // The file is there but is not a network database these programs can use (damaged,
        // truncated, foreign, or made by a newer version).
        CorruptDatabase = -7002,
        // An SQL statement failed (constraint, lock timeout, disk full, ...).
        StatementFailed = -7003,
        // A network description was refused; the description names the field.
        InvalidDescription = -7004,
        // A file or folder of the network could not be made or removed.
        FileFailed = -7005,
        // Another process kept the lock the call needed until the call gave up waiting.
        NetworkBusy = tvcNetworkBusyCode,
    };

    // The longest SQLite waits for a lock inside one statement before the call tries again.
    static constexpr int BusyTimeoutMs = 5000;
    // A call that finds the database busy is tried again, with growing pauses, until
    // this long after its first attempt; only then does contention reach the caller.
    static constexpr int BusyDeadlineMs = 60000;

    // The network folder of the current root: tvcSystemPath("/var/opt/tarvex/simnet").
    static std::string networkDirectory();
    static std::string databasePath(const std::string& directory);

    // Opens the network of the current root / of the given network folder. A network made
    // with an older schema is brought up to date first (its tables, its id); one made with a
    // newer schema is refused and left as it is. The owner's every open keeps the database,
    // the files beside it and the network's folders to the owner, as simnet create makes them
    // (current() does it once in a process: see there). Another user's open (root's) of a network
    // whose folder others may write in fails with FileFailed where a file beside the database is
    // not the network's own, and so does its open of a database others may read, until the
    // owner's next open has mended it (readyNamesBesideDatabase). A database reached through a
    // link is left as it is by every open, and refused to none for its mode; every open refuses
    // one reached through another user's link in a folder others may write in.
    Store();
    explicit Store(const std::string& directory);
    ~Store();
    Store(Store&& other) noexcept;
    Store& operator=(Store&& other) noexcept;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Makes an empty network (the whole schema, WAL mode) in the folder, which must not
    // hold a database yet, and opens it. The database file, and with it the log and the
    // shared-memory file SQLite makes beside it, is readable and writable by its owner alone.
    static Store createEmpty(const std::string& directory);

    // This thread's store for the current root, opened on first use and opened again when
    // TVC_SYSROOT names another root or the process was forked (a connection must never
    // be used on both sides of a fork). The first of these opens in a process keeps the
    // network to its owner; after it no other user can make or change anything in the network's
    // folders, so the others (every thread that works on the network opens it) do not look again.
    // A process made by fork looks again.
    static Store& current();

    const std::string& directory() const { return m_directory; }
    std::string databasePath() const { return databasePath(m_directory); }
    // The folder holding a volume's files: <directory>/volumes/<SERVER>/<VOLUME>.
    std::string volumeRoot(const std::string& server, const std::string& volume) const;
    // The folder holding the bytes of a volume's deleted files.
    std::string salvageRoot(const std::string& server, const std::string& volume) const;
    // The file holding the bytes of deleted file deletedId.
    std::string salvagePath(const std::string& server, const std::string& volume, std::int64_t deletedId) const;
    // The folders of a volume's salvage area that hold the salvages' journals and the purges'
    // marks, each process's own: made with the salvage area, or by the owner's open where they
    // are missing, by the network's owner alone and for the owner alone (0700; see
    // makeSalvageAreaFolders in simnetOwnership.h).
    static constexpr const char* JournalFolder = "salvaging";
    static constexpr const char* PurgeMarkFolder = "purging";

    // Runs f() inside BEGIN IMMEDIATE .. COMMIT and returns what it returns; an exception
    // from f rolls everything back and passes on. A transaction begun inside f joins the
    // running one.
    template <class F> auto transaction(F f) -> decltype(f());
    bool inTransaction() const { return m_depth > 0; }

    // Lets the reads of one call take the database's read lock once instead of once per
    // statement: from its first read to its end they see one state of the network. Made
    // per call, never kept across calls, so each call still starts from the current
    // state. Scopes nest (the outermost one decides); inside a transaction they change
    // nothing. A write inside a scope is made on the shared read, and committed at once,
    // when no other process has written since the read began; else (a read cannot turn
    // into a write once another process has written) the read ends first and the write
    // is made as outside a scope, on the newest state: a write that what the scope read
    // allows goes through checked() instead. Either way the next read starts a new one; a
    // read refused for a busy database is tried again from a new state, as outside a scope.
    class ReadScope {
    public:
        explicit ReadScope(Store& store);
        ~ReadScope();
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

    private:
        Store& m_store;
    };
    bool inReadScope() const { return m_readScopes > 0; }

    // Runs f, whose reads decide what its writes may do (a right checked, then the change it
    // allows), so that its checks and its writes see one state of the network. Inside a read
    // scope f runs on the scope's read: its first write is made on that read, which becomes a
    // transaction kept to the end of f and then committed. Where the read can carry no write
    // (another process has written since it began, or holds the write lock), nothing of f is
    // kept: it is stopped there and runs again, whole, in a transaction, its checks under the
    // write lock its writes are made under. Only f runs again: a value read before the call, in
    // the same read scope, is not read again, and a check made there does not hold for the
    // change. Every check the change depends on belongs in f.
    // Outside a read scope f runs in a transaction; inside a transaction or another checked
    // call, it joins it. Whatever f does besides the network must bear running twice.
    template <class F> auto checked(F f) -> decltype(f());

    // Runs one statement with bound parameters (?1, ?2, ... in order) and gives the number
    // of rows it changed.
    int exec(const std::string& sql, const std::vector<Value>& params = {});
    // Runs several statements without parameters (schema text).
    void execScript(const std::string& sql);
    std::vector<Row> query(const std::string& sql, const std::vector<Value>& params = {});
    // Hands each result row to visit as it is read, so a long result is never held whole.
    void forEach(const std::string& sql, const std::vector<Value>& params, const std::function<void(Row&)>& visit);
    // The first row, if any.
    std::optional<Row> queryOne(const std::string& sql, const std::vector<Value>& params = {});
    // The first column of the first row, or fallback when there is no row.
    Value scalar(const std::string& sql, const std::vector<Value>& params = {}, Value fallback = {});
    std::int64_t lastInsertId() const;
    // Changes whenever the database has changed, by this connection or by any other
    // (process): equal stamps mean nothing has been written in between. A stamp names the
    // database file it was taken on, so one taken before the file was replaced (a copy put
    // back, a network made anew) never equals one taken after, however its counts restart.
    struct ChangeStamp {
        std::string database; // the database's own id and the file's identity
        std::int64_t version = 0;
        std::int64_t changes = 0;
        bool operator==(const ChangeStamp& other) const {
            return version == other.version && changes == other.changes && database == other.database;
        }
        bool operator!=(const ChangeStamp& other) const { return !(*this == other); }
    };
    ChangeStamp changeStamp();

    // The settings table (schema.sql lists the keys).
    std::string setting(const std::string& key, const std::string& fallback = "");
    void setSetting(const std::string& key, const std::string& value);

    // Takes the oldest failure injected for the operation, if any (it is used up).
    std::optional<int> takeFault(const std::string& operation);
    void addFault(const std::string& operation, int code);

    // The yescrypt cost for new hashes: TVC_SIMNET_CRYPT_COST when set, else the network's
    // crypt_cost setting, else 0 (the library's default).
    int cryptCost();

    // A volume-relative path in the stored form: '\' taken as '/', no leading, trailing or
    // doubled '/', "." parts dropped. ".." is refused (throws), so no path leaves the volume.
    static std::string normalizePath(const std::string& path);

    // The folder name of a server or volume (upper-cased).
    static std::string folderName(const std::string& name);

private:
    // A statement prepared once, with the names of its result's columns once a query has read
    // them: every row of it keeps them without a copy of its own.
    struct Prepared {
        sqlite3_stmt* statement = nullptr;
        std::shared_ptr<const std::vector<std::string>> columns;
    };
    enum class Opening {
        Create,      // a new network
        Open,        // kept to its owner on every open
        OnceAProcess // kept to its owner by the first such open of the process
    };
    Store(const std::string& directory, Opening opening);
    void open(Opening opening);
    // Brings a network made with an older schema up to this one, keeping all it holds.
    void bringUpToDate();
    void close() noexcept;
    void begin();
    void commit();
    void rollback() noexcept;
    // The shared read of the running read scope: begun before a read, ended before a write
    // that cannot be made on it.
    void beginRead();
    void endRead() noexcept;
    // Runs a write in the running read's transaction and commits it; nothing when the read
    // cannot become a write (another process holds the write lock or has written since).
    std::optional<int> writeOnTheRead(sqlite3_stmt* statement, const std::string& sql);
    // Thrown inside a checked run whose read can carry its writes no more; checked() catches it
    // and runs the call again in a transaction.
    struct StaleRead {};
    // The run of checked() on a read scope's read; see there.
    class CheckedRun {
    public:
        explicit CheckedRun(Store& store);
        ~CheckedRun();
        CheckedRun(const CheckedRun&) = delete;
        CheckedRun& operator=(const CheckedRun&) = delete;
        // The run went through: a write made on its read is committed.
        void finish();

    private:
        Store& m_store;
    };
    // A checked run that can no longer go on is stopped: what it wrote is rolled back.
    [[noreturn]] void stopTheCheckedRun();
    // Inside a checked run, before a statement: a run stopped once stays stopped.
    void requireTheCheckedRead() const {
        if (m_stale)
            throw StaleRead{};
    }
    // Ends the read before a statement that cannot run on it; a checked run whose checks were
    // made on it stops instead.
    void leaveTheRead();
    // Runs a write of a checked run on its read, which becomes the run's transaction.
    int writeInTheCheckedRun(sqlite3_stmt* statement, const std::string& sql);
    int control(const char* sql);
    Prepared& prepare(const std::string& sql);
    // The names of the result columns of a statement that has just given a row.
    static const std::shared_ptr<const std::vector<std::string>>& columnsOf(Prepared& prepared);
    void bind(sqlite3_stmt* statement, const std::string& sql, const std::vector<Value>& params);
    [[noreturn]] void fail(const std::string& what, int rc) const;
    [[noreturn]] void fail(const std::string& what, int rc, const std::string& reason) const;
    // SQLite's reason for the failure rc of the last statement: its message while the
    // connection still holds it, else the code's own text.
    std::string reasonFor(int rc) const;
    void leak() noexcept;

    std::string m_directory;
    // Which database this connection works on: its id and the file's device and inode.
    std::string m_database;
    sqlite3* m_db = nullptr;
    int m_depth = 0;
    int m_readScopes = 0;
    bool m_reading = false;
    // A checked run is on the read of a read scope; it was stopped (see checked()).
    bool m_checking = false;
    bool m_stale = false;
    // Each statement prepared once.
    std::unordered_map<std::string, Prepared> m_statements;
};

template <class F> auto Store::transaction(F f) -> decltype(f()) {
    if (m_depth > 0)
        return f();
    begin();
    try {
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            commit();
        } else {
            auto result = f();
            commit();
            return result;
        }
    } catch (...) {
        rollback();
        throw;
    }
}

template <class F> auto Store::checked(F f) -> decltype(f()) {
    if (m_depth > 0 || m_checking)
        return f();
    if (m_readScopes == 0)
        return transaction(f);
    try {
        CheckedRun run(*this);
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            run.finish();
            return;
        } else {
            auto result = f();
            run.finish();
            return result;
        }
    } catch (const StaleRead&) {
    }
    return transaction(f);
}

} // namespace simnet
