#include "simnetOwnership.h"

#include "bcpException.h"
#include "simnetStore.h"
#include "tvcFileDescriptor.h"
#include "tvcProcessId.h"
#include "tvcStopPoint.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace simnet {

namespace {

const char* const kRevision = "simnet";

[[noreturn]] void raise(const std::string& description, int code) {
    throw bcpException(description, code, __FILE__, __LINE__, kRevision);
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
//
// A file with another name besides this one is left as it is, unless it is a file of the
// database: it may be a file of the owner's outside the network that was linked here while an
// older version left the folder open to all (by root, or by another user, who may link a file that
// user may write), and the owner's open would change that file. The database's files are the
// network's whatever their names: SQLite uses them as such, and their mode alone keeps others
// from the network's lock.
void restrictFileToOwner(int parent, const std::string& name, const std::string& path, mode_t allowed,
                         bool sqliteFile) {
    struct stat info {};
    if (parent < 0 || ::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 07777 & ~allowed) == 0 || (!sqliteFile && info.st_nlink > 1))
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
// by ".aside" (then "-1", "-2" and so on, up to the first free name: no one else may make names
// in the folder by now, so names taken beforehand only make it look further). Left as it is
// where it cannot be put aside: the calls that use it say so.
void putAside(int parent, const std::string& name) {
    for (unsigned long tries = 0;; ++tries) {
        const std::string aside = name + ".aside" + (tries > 0 ? "-" + std::to_string(tries) : "");
        if (::renameat2(parent, name.c_str(), parent, aside.c_str(), RENAME_NOREPLACE) == 0 || errno != EEXIST)
            return;
    }
}

// The same, unless what is there is a folder of the owner's own: another user's folder, or
// anything else that is no folder the owner's processes could use, is put aside.
void putAsideIfNotOwn(int parent, const char* name) {
    struct stat folder {};
    struct stat info {};
    if (parent < 0 || ::fstat(parent, &folder) != 0 || folder.st_uid != ::geteuid() ||
        ::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        (info.st_uid == ::geteuid() && S_ISDIR(info.st_mode)))
        return;
    putAside(parent, name);
}

// The names SQLite opens beside the database file, by the database file's name: its rollback
// journal (which SQLite plays back into the database where a program ended in the middle of a
// change), its log and its shared-memory file.
const char* const kJournal = "-journal";
const char* const kLog = "-wal";
const char* const kSharedMemory = "-shm";
const char* const kBesideDatabase[] = {kJournal, kLog, kSharedMemory};

// The network's folder's sticky bit, which changes nothing in a folder only its owner may write
// in, marks a mend of the names beside the database begun and not ended: it is set in the same
// change that keeps others out of the folder and taken away once every name is mended, so an
// open killed in between leaves the mend to the next.
constexpr mode_t kMending = S_ISVTX;

// Whether someone else may have put something at a name in the folder info describes since its
// names were last mended: others may write in it, or a mend of it was not ended.
bool mayHoldOthersNames(const struct stat& folder) {
    return (folder.st_mode & (022 | kMending)) != 0;
}

// Whether what is at a name beside the database, as info describes it (a link not followed), is
// the network's own in the folder of the user owner: a regular file with no other name that no
// one else may write, the owner's or root's. SQLite makes each of them with the database's mode,
// and a program of root's (the sqlite3 shell, say) makes one as root and gives it to the owner a
// moment later, while it uses it: given up, root's program and the owner's would each go on with a
// file of their own. A file with another name besides may be a file outside the network that
// someone linked in while an older version left the folder open to all, and SQLite would write
// into it; what others may write may hold what they wrote there, which SQLite would play back
// into the database; a symbolic link there SQLite does not open.
bool isNetworksOwnFile(const struct stat& info, uid_t owner) {
    return S_ISREG(info.st_mode) && info.st_nlink <= 1 && (info.st_uid == owner || info.st_uid == 0) &&
           (info.st_mode & 022) == 0;
}

// Gives the owner's log at name in the owner's folder parent (path names it in failures), the
// regular file info describes, which has other names besides, a file of its own with the same
// bytes (they may hold committed changes not yet in the database), readable and writable by the
// owner alone, so the file it was, and whatever other name that file has, is no longer written.
// The copy is made whole at the name followed by ".copy" and then takes the log's name in one
// step, so a process killed before leaves the log as it was; what a killed one left at the copy's
// name is removed first. False, with nothing changed, where the owner may not read the log:
// SQLite could not have used it either.
bool copyLogIntoOwnFile(int parent, const std::string& name, const struct stat& info, const std::string& path) {
    const auto failed = [&](const std::string& step, int error) {
        raise("Cannot give the simulated network's file " + path + " a file of its own: " + step +
                  (error != 0 ? std::string(": ") + std::strerror(error) : std::string()),
              Store::FileFailed);
    };
    const tvcFileDescriptor from(
        ::openat(parent, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!from.isOpen() && (errno == EACCES || errno == EPERM))
        return false;
    if (!from.isOpen())
        failed("cannot open it", errno);
    if (::fstat(from.get(), &opened) != 0 || opened.st_dev != info.st_dev || opened.st_ino != info.st_ino)
        failed("another file took its name meanwhile", 0);
    const std::string copy = name + ".copy";
    struct stat left {};
    if (::fstatat(parent, copy.c_str(), &left, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISREG(left.st_mode) && left.st_uid == ::geteuid() && left.st_nlink == 1)
            ::unlinkat(parent, copy.c_str(), 0);
        else
            putAside(parent, copy);
    }
    const tvcFileDescriptor to(
        ::openat(parent, copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!to.isOpen())
        failed("cannot make its copy", errno);
    const auto discard = [&](const char* step) {
        const int error = errno;
        ::unlinkat(parent, copy.c_str(), 0);
        failed(step, error);
    };
    if (::fchmod(to.get(), 0600) != 0) // whatever the umask took away
        discard("cannot set its copy's mode");
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(from.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            discard("cannot read it");
        if (got == 0)
            break;
        for (ssize_t put = 0; put < got;) {
            const ssize_t wrote = ::write(to.get(), buffer.data() + put, static_cast<std::size_t>(got - put));
            if (wrote < 0 && errno != EINTR)
                discard("cannot write its copy");
            put += std::max<ssize_t>(wrote, 0);
        }
    }
    // On the disk before it takes the name: a crash must not leave a log that lost its bytes.
    if (::fsync(to.get()) != 0)
        discard("cannot write its copy");
    tvcStopPoint("Store:copied");
    if (::renameat(parent, copy.c_str(), parent, name.c_str()) != 0)
        discard("cannot put its copy in its place");
    return true;
}

// Takes the lock that orders the owner's processes mending the names beside the database
// (databaseFile) in the owner's folder at once: an exclusive flock on a regular file of the
// owner's there, at the name followed by "-mend.lock" (then "-1", "-2" and so on). The first of
// these names that holds a regular file of the owner's is the lock, made at the first free name
// where none does: what someone else put at such a name before the folder was the owner's alone
// is passed over, never waited for, and no one else can open the lock to hold it. Any other
// failure (no descriptor left, say) ends the open, naming the lock: the mark stays, and the next
// open finishes the mend.
tvcFileDescriptor takeMendLock(int folder, const std::string& databaseFile, const std::string& directory) {
    const auto failed = [&](const std::string& name, const char* step, int error) {
        raise("Cannot " + std::string(step) + " the lock " + directory + "/" + name +
                  " of the simulated network's folder: " + std::strerror(error),
              Store::FileFailed);
    };
    for (unsigned long passedOver = 0;;) {
        const std::string name = databaseFile + "-mend.lock" + (passedOver > 0 ? "-" + std::to_string(passedOver) : "");
        tvcFileDescriptor lock(
            ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!lock.isOpen() && errno == ENOENT) {
            lock.reset(::openat(folder, name.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (!lock.isOpen() && errno == EEXIST)
                continue; // made by another of the owner's processes meanwhile: looked at again
            if (!lock.isOpen())
                failed(name, "make", errno);
        }
        struct stat info {};
        if (!lock.isOpen()) {
            // Passed over only where what stands there is no file of the owner's: a link, or
            // another user's file the owner may not open.
            const int error = errno;
            if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
                (S_ISREG(info.st_mode) && info.st_uid == ::geteuid()))
                failed(name, "open", error);
            ++passedOver;
            continue;
        }
        if (::fstat(lock.get(), &info) != 0)
            failed(name, "look at", errno);
        if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
            ++passedOver;
            continue;
        }
        while (::flock(lock.get(), LOCK_EX) != 0)
            if (errno != EINTR)
                failed(name, "take", errno);
        return lock;
    }
}

// Refuses the network's database at path: it is not the network's owner's.
[[noreturn]] void refuseAsAnotherUsersDatabase(const std::string& path) {
    raise("The simulated network's database " + path +
              " is not the network's owner's (it is another user's or no regular file); the network is not opened",
          Store::FileFailed);
}

// Refuses the database (databaseFile) in the network's folder open as folder, which others may
// have written in, where it is not a regular file of the folder's owner: someone else may have put
// a database of their own in its place, and the network's programs would trust what it says.
void refuseAnotherUsersDatabase(int folder, uid_t owner, const std::string& directory,
                                const std::string& databaseFile) {
    struct stat database {};
    if (::fstatat(folder, databaseFile.c_str(), &database, AT_SYMLINK_NOFOLLOW) == 0 &&
        (!S_ISREG(database.st_mode) || database.st_uid != owner))
        refuseAsAnotherUsersDatabase(directory + "/" + databaseFile);
}

// Mends the names beside the database (databaseFile) in the owner's network folder open as
// folder (found describes it), which others may have written in: an older version left it open to
// all, or a mend of it was not ended. Others are kept out of the folder first, and the mend
// marked (kMending), in one change; then, under the mend's lock, what is at each name and is not
// the network's own is given up without anything it leads to being touched: the owner's log with
// other names besides is given a file of its own with its bytes, and anything else (a link,
// another user's file, a file others may write, a folder) is put aside. Nothing is written at a
// name that a live connection uses: while the mark stands no process of ours opens the database
// (the owner's wait for the lock, and others are refused), and the mark is taken away last.
void mendBesideDatabase(int folder, const struct stat& found, const std::string& directory,
                        const std::string& databaseFile) {
    const auto failed = [&](const std::string& what, int error) {
        raise("Cannot mend the simulated network's folder " + directory + ": " + what +
                  (error != 0 ? std::string(": ") + std::strerror(error) : std::string()),
              Store::FileFailed);
    };
    const mode_t marked = (found.st_mode & 0755) | kMending;
    if ((found.st_mode & 07777) != marked) {
        tvcStopPoint("Store:mending");
        if (::fchmod(folder, marked) != 0)
            failed("cannot keep others out of it", errno);
    }
    const tvcFileDescriptor lock = takeMendLock(folder, databaseFile, directory);
    struct stat info {};
    if (::fstat(folder, &info) != 0)
        failed("cannot look at it", errno);
    if ((info.st_mode & kMending) == 0)
        return; // another of the owner's processes mended it meanwhile
    refuseAnotherUsersDatabase(folder, ::geteuid(), directory, databaseFile);
    for (const char* suffix : kBesideDatabase) {
        const std::string name = databaseFile + suffix;
        struct stat at {};
        if (::fstatat(folder, name.c_str(), &at, AT_SYMLINK_NOFOLLOW) != 0 || isNetworksOwnFile(at, ::geteuid()))
            continue;
        tvcStopPoint("Store:mending-name");
        // Only the owner's own log, that no one else may write, has bytes worth keeping.
        const bool ownersLog = std::strcmp(suffix, kLog) == 0 && S_ISREG(at.st_mode) && at.st_uid == ::geteuid() &&
                               (at.st_mode & 022) == 0;
        if (!ownersLog || !copyLogIntoOwnFile(folder, name, at, directory + "/" + name))
            putAside(folder, name);
        if (::fstatat(folder, name.c_str(), &at, AT_SYMLINK_NOFOLLOW) == 0 && !isNetworksOwnFile(at, ::geteuid()))
            failed("cannot put " + name + " aside", 0);
    }
    tvcStopPoint("Store:mended");
    if (::fchmod(folder, info.st_mode & 0755) != 0)
        failed("cannot end its mend", errno);
}

// Refuses to open the database (databaseFile) in the network's folder open as folder (found
// describes it), where the process may not mend it (it is not the owner's, or it is reached
// through a link: linked) and what is at a name beside the database is not the network's own, or a
// mend of the folder is under way or was not ended: the failure names the file and what mends it,
// and nothing changes. No open mends what a link leads to.
void refuseWhatIsNotTheNetworksOwn(int folder, const struct stat& found, const std::string& directory,
                                   const std::string& databaseFile, bool linked) {
    const std::string mendedBy = linked ? "the network's database is reached through a link, and no open of the "
                                          "network changes where it leads"
                                        : "the network's owner mends it by opening the network";
    refuseAnotherUsersDatabase(folder, found.st_uid, directory, databaseFile);
    if ((found.st_mode & kMending) != 0)
        raise("The simulated network's folder " + directory +
                  " is being readied by a program of the network's owner, or that was stopped; " +
                  (linked ? mendedBy : "the network's owner finishes it by opening the network"),
              Store::FileFailed);
    for (const char* suffix : kBesideDatabase) {
        const std::string name = databaseFile + suffix;
        struct stat at {};
        if (::fstatat(folder, name.c_str(), &at, AT_SYMLINK_NOFOLLOW) == 0 && !isNetworksOwnFile(at, found.st_uid))
            raise("The simulated network's file " + directory + "/" + name +
                      " is not the network's own (it has another name besides, is a link, is another user's or "
                      "others may write it); " +
                      mendedBy,
                  Store::FileFailed);
    }
}

// SQLite makes the log and the shared-memory file with the database's mode, and gives an empty
// one found there that mode too: while others may read the database (the first versions left it
// so), they could open either file and keep it open, and with it the network's lock and every
// later change. The process's own database (databaseFile in the folder open as folder, directory
// names it) is kept from others before SQLite opens it; any other process's open of a database
// others may open is refused, naming it, until the owner's next open has done so. A database
// reached through a link (linked) lies outside the network, in a place every open leaves as it
// is: its owner's open never restricts it, so no open is refused for it.
void keepDatabaseFromOthers(int folder, const std::string& directory, const std::string& databaseFile, bool linked) {
    if (linked)
        return;
    struct stat database {};
    if (::fstatat(folder, databaseFile.c_str(), &database, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(database.st_mode))
        return; // SQLite's open says why
    if (database.st_uid == ::geteuid()) {
        restrictFileToOwner(folder, databaseFile, directory + "/" + databaseFile, 0700, true);
    } else if ((database.st_mode & 077) != 0) {
        raise("The simulated network's database " + directory + "/" + databaseFile +
                  " may be opened by others than its owner; the network's owner mends it by opening the network",
              Store::FileFailed);
    }
}

// SQLite makes a missing log or shared-memory file with the database's mode and, in a process of
// root's, gives it to the database's owner only after making it: meanwhile the owner's programs
// cannot open it. A process that is not the database's owner makes each missing one beforehand,
// the owner's own and readable and writable by the owner alone, at its name only once whole, so
// nothing is ever replaced. Where the file system cannot (no unnamed files), SQLite makes them.
void makeMissingFilesAsOwners(int folder, const std::string& databaseFile) {
    struct stat database {};
    if (::fstatat(folder, databaseFile.c_str(), &database, AT_SYMLINK_NOFOLLOW) != 0 || database.st_uid == ::geteuid())
        return;
    for (const char* suffix : {kLog, kSharedMemory}) {
        const std::string name = databaseFile + suffix;
        struct stat at {};
        if (::fstatat(folder, name.c_str(), &at, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
            continue;
        const tvcFileDescriptor made(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        if (!made.isOpen() || ::fchown(made.get(), database.st_uid, database.st_gid) != 0 ||
            ::fchmod(made.get(), 0600) != 0)
            return;
        tvcStopPoint("Store:making");
        if (::linkat(made.get(), "", folder, name.c_str(), AT_EMPTY_PATH) != 0 && errno != EEXIST)
            ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(made.get())).c_str(), folder, name.c_str(),
                     AT_SYMLINK_FOLLOW);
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

} // namespace

// Makes the empty database file readable and writable by its owner alone. SQLite gives the
// log and the shared-memory file beside it the database file's mode (and owner), so no other
// user can open any of the three: a user who could would be able to hold the lock of the
// workstation's network (a read lock on a byte of the shared-memory file is enough) and keep
// every process of the workstation from writing. Root's processes still reach them.
void createDatabaseFile(const std::string& path) {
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

void readyNamesBesideDatabase(const std::string& directory, const std::string& databaseFile) {
    // SQLite opens the names beside the file the database's name leads to: where that is no file
    // of the network's own folder (a link at the folder or at the database), they are looked at
    // there, but nothing there is changed.
    const std::string databasePath = directory + "/" + databaseFile;
    std::string base = databaseFile;
    std::string folderPath = directory;
    tvcFileDescriptor folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat databaseInfo {};
    const bool linked =
        !folder.isOpen() || (::fstatat(folder.get(), databaseFile.c_str(), &databaseInfo, AT_SYMLINK_NOFOLLOW) == 0 &&
                             S_ISLNK(databaseInfo.st_mode));
    if (linked) {
        // A link at the database's name leads wherever whoever put it there chose: in a folder
        // that others may have written in, only one of the folder owner's or root's is followed.
        struct stat networkFolder {};
        if (folder.isOpen() && ::fstat(folder.get(), &networkFolder) == 0 && mayHoldOthersNames(networkFolder) &&
            databaseInfo.st_uid != networkFolder.st_uid && databaseInfo.st_uid != 0)
            refuseAsAnotherUsersDatabase(databasePath);
        char* real = ::realpath(databasePath.c_str(), nullptr);
        if (real == nullptr)
            return; // SQLite's open says why
        const std::string resolved(real);
        std::free(real);
        folderPath = resolved.substr(0, std::max<std::size_t>(resolved.rfind('/'), 1));
        base = resolved.substr(resolved.rfind('/') + 1);
        folder.reset(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    struct stat folderInfo {};
    if (!folder.isOpen() || ::fstat(folder.get(), &folderInfo) != 0)
        return; // SQLite's open says why
    if (mayHoldOthersNames(folderInfo)) {
        if (!linked && folderInfo.st_uid == ::geteuid())
            mendBesideDatabase(folder.get(), folderInfo, folderPath, base);
        else
            refuseWhatIsNotTheNetworksOwn(folder.get(), folderInfo, folderPath, base, linked);
    }
    keepDatabaseFromOthers(folder.get(), folderPath, base, linked);
    makeMissingFilesAsOwners(folder.get(), base);
}

void keepToOwner(Store& store) {
    const std::string& directory = store.directory();
    const std::string databasePath = store.databasePath();
    const std::string databaseFile = databasePath.substr(databasePath.rfind('/') + 1);
    // The network's folders as simnet create makes them: a user who could write in them could
    // move the database away, put one in its place or leave files among the kept bytes of
    // deleted files. The journals' and the marks' folders are the owner's alone, as the journals
    // and the marks are, and the kept bytes are the owner's alone to change. The folders come
    // first, so no other user can put another file at a name checked below.
    const tvcFileDescriptor network(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    restrictToOwner(network.get(), directory, 0755);
    struct stat networkInfo {};
    const bool owner =
        network.get() >= 0 && ::fstat(network.get(), &networkInfo) == 0 && networkInfo.st_uid == ::geteuid();
    // What lies below the volumes' folders, where an older version let the umask decide: once,
    // by the owner's first open (root's open, which may have brought it up to date, leaves it).
    const bool keepVolumes = owner && store.setting(kVolumesKeptSetting).empty();
    const tvcFileDescriptor volumes(openFolderAt(network.get(), "volumes"));
    const tvcFileDescriptor salvage(openFolderAt(network.get(), "salvage"));
    restrictToOwner(volumes.get(), directory + "/volumes", 0755);
    restrictToOwner(salvage.get(), directory + "/salvage", 0755);
    std::set<std::string> seen;
    for (const Row& row : store.query("SELECT s.name, v.name FROM volumes v JOIN servers s ON s.id = v.server_id")) {
        const std::string server = Store::folderName(row.text(0));
        const std::string volume = Store::folderName(row.text(1));
        for (const auto& [area, under] : {std::pair<int, std::string>{volumes.get(), "/volumes/"},
                                          std::pair<int, std::string>{salvage.get(), "/salvage/"}}) {
            const tvcFileDescriptor serverFolder(openFolderAt(area, server));
            if (seen.insert(under + server).second)
                restrictToOwner(serverFolder.get(), directory + under + server, 0755);
            const tvcFileDescriptor volumeFolder(openFolderAt(serverFolder.get(), volume));
            const std::string volumePath = directory + under + server + "/" + volume;
            restrictToOwner(volumeFolder.get(), volumePath, 0755);
            if (under == "/salvage/") {
                // The folders of the journals and the marks: what another user made there (where
                // a umask let others write in the salvage area), or anything else that is no
                // folder of the owner's, is put aside for one of the owner's; a missing one is made.
                for (const char* name : {Store::JournalFolder, Store::PurgeMarkFolder}) {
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
    for (const std::string& file : {databaseFile, databaseFile + "-wal", databaseFile + "-shm"})
        restrictFileToOwner(network.get(), file, directory + "/" + file, 0700, true);
    // Said only once every volume is done: an open killed before leaves it to the next.
    if (keepVolumes)
        store.transaction([&] { store.setSetting(kVolumesKeptSetting, "1"); });
}

void makeSalvageAreaFolders(int area, const std::string& path) {
    struct stat info {};
    if (area < 0 || ::fstat(area, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return;
    for (const char* name : {Store::JournalFolder, Store::PurgeMarkFolder}) {
        if (::mkdirat(area, name, 0700) != 0)
            continue; // there already, or the calls that use it say why not
        const tvcFileDescriptor made(openFolderAt(area, name));
        restrictToOwner(made.get(), path + "/" + name, 0700); // whatever the umask took away
    }
}

void keepToOwnerOnceAProcess(Store& store, const std::string& database) {
    if (KeptToOwner::done(database))
        return;
    keepToOwner(store);
    KeptToOwner::set(database);
}

} // namespace simnet
