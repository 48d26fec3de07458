#include "simnetOwnership.h"

#include "bcpException.h"
#include "simnetStore.h"
#include "tvcFileDescriptor.h"
#include "tvcProcessId.h"
#include "tvcStopPoint.h"

#include <algorithm>
#include <cerrno>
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
// by ".aside" (then "-1", "-2" and so on). Left as it is where it cannot be put aside: the calls
// that use it say so.
void putAside(int parent, const char* name) {
    for (int tries = 0; tries < 100; ++tries) {
        const std::string aside = std::string(name) + ".aside" + (tries > 0 ? "-" + std::to_string(tries) : "");
        if (::renameat2(parent, name, parent, aside.c_str(), RENAME_NOREPLACE) == 0 || errno != EEXIST)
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

// Whether what is at the name of the database's log or shared-memory file, as info describes it,
// is the network's own in the folder of the user owner: a regular file of that user's with no
// other name. A file with another name besides may be a file outside the network that someone
// linked in while an older version left the folder open to all, and SQLite would write into it;
// a symbolic link there SQLite does not open, which keeps the network from opening.
bool isNetworksOwnFile(const struct stat& info, uid_t owner) {
    return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == owner;
}

// Gives the database's log at name in the owner's folder parent (path names it in failures),
// the regular file info describes, a file of the owner's own with the same bytes (they may hold
// committed changes not yet in the database) in the mode given, so the file it was, and
// whatever other name that file has, is no longer written. False, with nothing changed, where
// the owner may not read it: SQLite could not have used it either.
bool copyLogIntoOwnFile(int parent, const std::string& name, const struct stat& info, mode_t mode,
                        const std::string& path) {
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
    std::string copy;
    tvcFileDescriptor to;
    for (int tries = 0; tries < 100 && !to.isOpen(); ++tries) {
        copy = name + ".copy" + (tries > 0 ? "-" + std::to_string(tries) : "");
        to.reset(::openat(parent, copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!to.isOpen() && errno != EEXIST)
            failed("cannot make its copy", errno);
    }
    if (!to.isOpen())
        failed("cannot make its copy", EEXIST);
    const auto discard = [&](const char* step) {
        const int error = errno;
        ::unlinkat(parent, copy.c_str(), 0);
        failed(step, error);
    };
    if (::fchmod(to.get(), mode) != 0) // whatever the umask took away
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
    if (::renameat(parent, copy.c_str(), parent, name.c_str()) != 0)
        discard("cannot put its copy in its place");
    return true;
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

void keepLogAndSharedMemoryOwn(const std::string& directory, const std::string& databaseFile) {
    tvcFileDescriptor folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    restrictToOwner(folder.get(), directory, 0755);
    if (!folder.isOpen()) // a link at the network's folder is looked through, but what it leads to is not changed
        folder.reset(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat folderInfo {};
    if (!folder.isOpen() || ::fstat(folder.get(), &folderInfo) != 0)
        return; // SQLite's open says why
    const bool mends = folderInfo.st_uid == ::geteuid() && (folderInfo.st_mode & 022) == 0;
    bool locked = false;
    for (const char* suffix : {"-shm", "-wal"}) {
        const std::string name = databaseFile + suffix;
        const std::string path = directory + "/" + name;
        struct stat info {};
        const auto amiss = [&] {
            return ::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                   !isNetworksOwnFile(info, folderInfo.st_uid);
        };
        if (!amiss())
            continue;
        if (!mends)
            raise("The simulated network's file " + path +
                      " is not the network's own (it has another name besides, is a link or is another user's); "
                      "the network's owner mends it by opening the network",
                  Store::FileFailed);
        // Of the owner's processes opening the network at once, one mends it; the others find it
        // mended, and never put aside a file another one's SQLite already uses.
        if (!locked) {
            while (::flock(folder.get(), LOCK_EX) != 0)
                if (errno != EINTR)
                    raise("Cannot lock the simulated network's folder " + directory + ": " + std::strerror(errno),
                          Store::FileFailed);
            locked = true;
            if (!amiss())
                continue;
        }
        // The log's bytes are kept where the owner may read them; the shared-memory file holds
        // nothing SQLite does not make again, and anything else nothing SQLite could use.
        struct stat database {};
        const mode_t mode =
            ::fstatat(folder.get(), databaseFile.c_str(), &database, 0) == 0 ? database.st_mode & 0777 : 0600;
        if (std::string(suffix) != "-wal" || !S_ISREG(info.st_mode) ||
            !copyLogIntoOwnFile(folder.get(), name, info, mode, path))
            putAside(folder.get(), name.c_str());
        if (amiss())
            raise("Cannot put the simulated network's file " + path + " aside", Store::FileFailed);
    }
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
