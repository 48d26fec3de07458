#include "tvcDirectory.h"

#include "CTrace.h"
#include "absRights.h"
#include "bcpNetwork.h"
#include "bfsErrorCodes.h"
#include "simnetStore.h"
#include "tvcStopPoint.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace BFS {

using BCP::bcpNetwork;

namespace {

const char* const kOrigin = "tvcDirectory";

#define FAIL(code, description)                                                                                        \
    bcpNetwork::raise<tvcDirectory::Exception>(kOrigin, (code), (description), __FILE__, __LINE__)

bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

tvcDeletedInfo deletedFrom(const simnet::Row& row, int volumeNumber) {
    tvcDeletedInfo info;
    info.setSequence(row.integer("id"));
    info.setVolumeNumber(volumeNumber);
    info.setDirectory(row.text("directory"));
    info.setFileName(row.text("name"));
    info.setFileSize(row.integer("size"));
    info.setDeletorID(static_cast<std::uint32_t>(row.integer("deletor_id")));
    info.setOwnerID(static_cast<std::uint32_t>(row.integer("owner_id")));
    info.setUpdatorID(static_cast<std::uint32_t>(row.integer("modifier_id")));
    info.setLastArchiverID(static_cast<std::uint32_t>(row.integer("archiver_id")));
    info.setDeletedDateAndTime(absDateTime::fromTime(static_cast<std::time_t>(row.integer("deleted"))));
    info.setCreationDateAndTime(absDateTime::fromTime(static_cast<std::time_t>(row.integer("created"))));
    info.setUpdateDateAndTime(absDateTime::fromTime(static_cast<std::time_t>(row.integer("modified"))));
    info.setLastArchiveDateAndTime(absDateTime::fromTime(static_cast<std::time_t>(row.integer("archived"))));
    info.setLastAccessDate(absDateTime::fromTime(static_cast<std::time_t>(row.integer("accessed"))).getDate());
    info.setAttributes(static_cast<std::uint32_t>(row.integer("attributes")));
    return info;
}

// Writes the whole buffer; false with errno set otherwise.
bool writeAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> readWholeFile(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rbe"), &std::fclose);
    if (!file)
        return std::nullopt;
    std::string bytes;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        bytes.append(buffer, n);
    if (std::ferror(file.get()))
        return std::nullopt;
    return bytes;
}

// A file's identity: the same device and inode is the same file under whatever name.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

// The name a copy of the kept bytes is written under in the directory until it is whole.
std::string copyNameFor(const std::string& hostFile, std::int64_t deletedId) {
    return hostFile.substr(0, hostFile.rfind('/') + 1) + ".tvc-salvage-" + std::to_string(deletedId);
}

// What a salvage in flight has promised, in a file of the volume's salvage area from just
// before the kept bytes move until the record's change is committed: the entry it makes, the
// real file it fills (relative to the volume's folder) and the identity of the file that takes
// that name. Written and read only under the database's write lock, so a live salvage never
// meets another call's settling of it. A salvage killed in between leaves it behind, and the
// next call on the volume settles it (settleInterruptedSalvages): the real file with that
// identity means the bytes arrived and the record's change is made again; anything else means
// they never did, and a half-made copy is removed. Either way the deleted file or the restored
// file is whole.
class SalvageJournal {
public:
    SalvageJournal(const std::string& salvageRoot, std::int64_t deletedId)
        : m_folder(salvageRoot + "/" + kFolder), m_path(m_folder + "/" + std::to_string(deletedId)) {}

    static constexpr const char* kFolder = "salvaging";

    // Writes the journal. The first one is written in place: read cut short, it parses as
    // nothing (each field ends in a NUL and there are exactly four), and nothing has moved
    // before it is whole. A journal that replaces one (the copy's, once the copy is whole)
    // replaces it in one step, so a reader sees the one or the other; false with errno set.
    bool write(const std::string& entryPath, const std::string& hostRelative, const FileIdentity& identity) {
        const std::string text = entryPath + '\0' + hostRelative + '\0' + std::to_string(identity.device) + '\0' +
                                 std::to_string(identity.inode) + '\0';
        const bool replace = m_written;
        const std::string path = replace ? m_path + ".new" : m_path;
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 && errno == ENOENT && ::mkdir(m_folder.c_str(), 0755) == 0)
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool written = writeAll(fd, text.data(), text.size());
        if (::close(fd) != 0 || !written || (replace && ::rename(path.c_str(), m_path.c_str()) != 0)) {
            const int saved = errno;
            ::unlink(path.c_str());
            errno = saved;
            return false;
        }
        m_written = true;
        return true;
    }
    void remove() {
        if (m_written)
            ::unlink(m_path.c_str());
        m_written = false;
    }
    bool written() const { return m_written; }
    // Whether a salvage of the same file left its journal.
    bool leftBehind() const {
        struct stat info {};
        return ::lstat(m_path.c_str(), &info) == 0;
    }

    struct Entry {
        std::string entryPath;
        std::string hostRelative;
        FileIdentity identity;
    };
    static std::optional<Entry> read(const std::string& path) {
        const std::optional<std::string> text = readWholeFile(path);
        if (!text)
            return std::nullopt;
        std::vector<std::string> fields;
        std::string::size_type start = 0;
        for (std::string::size_type end; (end = text->find('\0', start)) != std::string::npos; start = end + 1)
            fields.push_back(text->substr(start, end - start));
        if (fields.size() != 4 || fields[1].empty())
            return std::nullopt;
        try {
            return Entry{
                fields[0], fields[1],
                FileIdentity{static_cast<dev_t>(std::stoull(fields[2])), static_cast<ino_t>(std::stoull(fields[3]))}};
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

private:
    std::string m_folder;
    std::string m_path;
    bool m_written = false;
};

// The record's change that completes a salvage: the deleted file becomes the entry, with the
// record's owner and times, on the real file that now holds its bytes.
void commitSalvaged(simnet::Store& store, const simnet::Row& row, std::int64_t volumeId, const std::string& entryPath,
                    const std::string& hostFile) {
    store.exec("DELETE FROM deleted_files WHERE id = ?1", {row.integer("id")});
    store.exec("INSERT OR REPLACE INTO entries (volume_id, path, attributes, owner_id, modifier_id, "
               "archiver_id, created, modified, accessed, archived) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
               "?9, ?10)",
               {volumeId, entryPath, row.integer("attributes"), row.integer("owner_id"), row.integer("modifier_id"),
                row.integer("archiver_id"), row.integer("created"), row.integer("modified"), row.integer("accessed"),
                row.integer("archived")});
    // A file without a kept time is new now, as a file written now would be.
    if (const std::int64_t modified = row.integer("modified")) {
        const timespec times[2] = {
            {static_cast<time_t>(row.integer("accessed") ? row.integer("accessed") : modified), 0},
            {static_cast<time_t>(modified), 0}};
        ::utimensat(AT_FDCWD, hostFile.c_str(), times, 0);
    } else {
        ::utimensat(AT_FDCWD, hostFile.c_str(), nullptr, 0);
    }
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get()))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    return names;
}

// Finishes or undoes the salvages of the volume that a killed process left half done (see
// SalvageJournal). Asks the file system only when nothing is left: one look at an empty folder.
void settleInterruptedSalvages(const tvcEntryPath& volume) {
    simnet::Store& store = bcpNetwork::store();
    const std::string salvageRoot = store.salvageRoot(volume.getServerName(), volume.getVolumeName());
    const std::string folder = salvageRoot + "/" + SalvageJournal::kFolder;
    if (folderEntries(folder).empty())
        return;
    const std::string volumeRoot = volume.getVolumeRoot();
    std::vector<std::string> settled;
    store.transaction([&] {
        settled.clear();
        for (const std::string& name : folderEntries(folder)) {
            const std::string journal = folder + "/" + name;
            settled.push_back(journal);
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue; // a replacing journal cut short: the copy it names never took the name
            const std::int64_t id = std::stoll(name);
            const std::string kept = store.salvagePath(volume.getServerName(), volume.getVolumeName(), id);
            const std::optional<SalvageJournal::Entry> entry = SalvageJournal::read(journal);
            if (!entry)
                continue;
            const std::string hostFile = volumeRoot + "/" + entry->hostRelative;
            if (identityOf(hostFile) == entry->identity) {
                // The bytes arrived: the record's change is made (again), and what stays of the
                // kept bytes (the source of a copy) is no longer the record's.
                if (const std::optional<simnet::Row> row =
                        store.queryOne("SELECT * FROM deleted_files WHERE id = ?1", {id}))
                    commitSalvaged(store, *row, volume.getVolumeId(), entry->entryPath, hostFile);
                settled.push_back(kept);
            }
            // A copy that never got its name is half made; one that did has it still as a
            // second name at most.
            settled.push_back(copyNameFor(hostFile, id));
        }
    });
    // Removed only once the change is committed: a kill before leaves them to settle again.
    for (const std::string& path : settled)
        ::unlink(path.c_str());
}

// What became of a deleted file's kept bytes on the way into the directory.
enum class KeptBytes {
    Untouched, // not moved: the new name failed (errno says why)
    Lost,      // the salvage area no longer holds them
    Moved,     // renamed to the new name
    Copied,    // copied to the new name; the kept file is still there
};

// Gives a file that must not get a taken name that name, in one step.
bool renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot rename so: a second name, then the first one goes.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

// Copies the kept bytes (another file system) in bounded chunks to a name of their own in the
// directory, flushes them to the disk and only then gives them the new name, so the new name
// never shows a part of the file. The journal names the copy before it takes the name.
KeptBytes copyKeptBytes(const std::string& from, const std::string& to, std::int64_t deletedId, SalvageJournal& journal,
                        const std::string& entryPath, const std::string& hostRelative) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno == ENOENT ? KeptBytes::Lost : KeptBytes::Untouched;
    const std::unique_ptr<int, void (*)(int*)> closeIn(new int(in), [](int* fd) {
        ::close(*fd);
        delete fd;
    });
    const std::string copy = copyNameFor(to, deletedId);
    // One left by a killed salvage of the same file is the same half-made copy.
    ::unlink(copy.c_str());
    const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0)
        return KeptBytes::Untouched;
    bool whole = true;
    bool first = true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            whole = n == 0;
            break;
        }
        if (!writeAll(out, buffer, static_cast<std::size_t>(n))) {
            whole = false;
            break;
        }
        if (first)
            tvcStopPoint("salvage-copying");
        first = false;
    }
    struct stat info {};
    whole = whole && ::fsync(out) == 0 && ::fstat(out, &info) == 0;
    whole = (::close(out) == 0) && whole;
    if (whole && journal.write(entryPath, hostRelative, FileIdentity{info.st_dev, info.st_ino}) &&
        renameNoReplace(copy, to))
        return KeptBytes::Copied;
    const int saved = errno;
    ::unlink(copy.c_str());
    errno = saved;
    return KeptBytes::Untouched;
}

} // namespace

tvcDirectory::tvcDirectory() = default;

tvcDirectory::tvcDirectory(BCP::bcpConnection2* connection) : BCP::bcpConnection2Holder(connection) {}

tvcDirectory::tvcDirectory(BCP::bcpConnection2& connection) : BCP::bcpConnection2Holder(&connection) {}

tvcDirectory::~tvcDirectory() {
    Deallocate();
}

void tvcDirectory::injectedFault(const char* operation) {
    bcpNetwork::injectedFault<Exception>(kOrigin, operation);
}

tvcEntryPath tvcDirectory::resolve(const std::string& entryPath) const {
    if (!isbcpConnection2Attached())
        FAIL(INVALID_CONNECTION, "The directory handle has no connection");
    return tvcEntryPath::resolve<Exception>(*getbcpConnection2(), entryPath, kOrigin);
}

const tvcEntryPath& tvcDirectory::allocated() const {
    if (!m_allocated)
        FAIL(INVALID_DIRECTORY_HANDLE, "The directory handle is not allocated");
    return *m_allocated;
}

void tvcDirectory::AllocateTemporary(const std::string& entryPath, int /*mode*/) {
    bcpNetwork::Session session;
    simnet::Store::ReadScope reads(bcpNetwork::store());
    m_allocated.reset();
    injectedFault("AllocateTemporary");
    tvcEntryPath path = resolve(entryPath);
    if (!path.isDirectory())
        FAIL(INVALID_PATH, "[" + entryPath + "] is no directory of " + path.getServerName());
    m_allocated = std::move(path);
}

void tvcDirectory::Deallocate() {
    m_allocated.reset();
}

std::list<tvcDeletedInfo> tvcDirectory::getDeletedFiles(bool leaveOutZeroSize) {
    bcpNetwork::Session session;
    const tvcEntryPath& directory = allocated();
    settleInterruptedSalvages(directory);
    simnet::Store::ReadScope reads(bcpNetwork::store());
    injectedFault("getDeletedFiles");
    // The connection is checked again: it may have been closed since the allocation.
    resolve(directory.toString());
    requireRights(directory, absRights::FileScan, "list the deleted files of");
    std::list<tvcDeletedInfo> files;
    for (const simnet::Row& row :
         bcpNetwork::store().query(std::string("SELECT * FROM deleted_files WHERE volume_id = ?1 AND directory = ?2") +
                                       (leaveOutZeroSize ? " AND size > 0" : "") + " ORDER BY deleted, id",
                                   {directory.getVolumeId(), directory.getPath()}))
        files.push_back(deletedFrom(row, directory.getVolumeNumber()));
    return files;
}

void tvcDirectory::PurgeDeletedFile(const tvcDeletedInfo& file) {
    bcpNetwork::Session session;
    const tvcEntryPath& directory = allocated();
    // A salvage of this file cut short is settled first: its bytes may be in the folder already.
    if (SalvageJournal(bcpNetwork::store().salvageRoot(directory.getServerName(), directory.getVolumeName()),
                       file.getSequence())
            .leftBehind())
        settleInterruptedSalvages(directory);
    // The checks share one read; the removal below ends it.
    simnet::Store::ReadScope reads(bcpNetwork::store());
    injectedFault("PurgeDeletedFile");
    resolve(directory.toString());
    requireRights(directory, absRights::Erase, "purge the deleted files of");
    simnet::Store& store = bcpNetwork::store();
    const int removed = store.exec("DELETE FROM deleted_files WHERE id = ?1 AND volume_id = ?2 AND directory = ?3",
                                   {file.getSequence(), directory.getVolumeId(), directory.getPath()});
    if (removed == 0)
        FAIL(INVALID_PATH, "[" + directory.toString() + "] holds no deleted file " + file.getFileName() + " (" +
                               std::to_string(file.getSequence()) + ")");
    const std::string bytes =
        store.salvagePath(directory.getServerName(), directory.getVolumeName(), file.getSequence());
    if (::unlink(bytes.c_str()) != 0 && errno != ENOENT)
        CTrace::Warning("tvcDirectory: the bytes of the purged file %s stay behind: %s", bytes.c_str(),
                        std::strerror(errno));
}

void tvcDirectory::RecoverDeletedFile(const tvcDeletedInfo& file, const std::string& newName) {
    bcpNetwork::Session session;
    const tvcEntryPath& directory = allocated();
    simnet::Store& store = bcpNetwork::store();
    const std::string salvageRoot = store.salvageRoot(directory.getServerName(), directory.getVolumeName());
    const std::string salvaged =
        store.salvagePath(directory.getServerName(), directory.getVolumeName(), file.getSequence());
    SalvageJournal journal(salvageRoot, file.getSequence());
    // A salvage of this file cut short is settled first. Those of the folder's other files are
    // left to the listing and the purge, which settle them all: looking for them here would
    // read the journal folder for every file salvaged.
    if (journal.leftBehind())
        settleInterruptedSalvages(directory);
    // The checks and the change see one state of the network: one transaction, so the dozen
    // questions a salvage asks share one lock instead of taking it each. The bytes move under
    // the same lock, with the journal written before: a kill anywhere leaves it to settle.
    const auto salvage = [&] {
        resolve(directory.toString());
        requireRights(directory, absRights::Create, "salvage the deleted files of");
        const std::string name = newName.empty() ? file.getFileName() : newName;
        if (!isPlainName(name))
            FAIL(INVALID_NAME, "[" + name + "] cannot name a file of [" + directory.toString() + "]");
        struct stat folderSeen {};
        const std::optional<std::string> folder = directory.findHostPath(&folderSeen);
        if (!folder)
            FAIL(INVALID_PATH, "The directory [" + directory.toString() + "] is gone");
        const std::optional<simnet::Row> row =
            store.queryOne("SELECT * FROM deleted_files WHERE id = ?1 AND volume_id = ?2 AND directory = ?3",
                           {file.getSequence(), directory.getVolumeId(), directory.getPath()});
        if (!row)
            FAIL(INVALID_PATH, "[" + directory.toString() + "] holds no deleted file " + file.getFileName());
        const tvcEntryPath target = directory.child(name);
        // Looked for in the folder just found, not again from the volume root.
        if (tvcEntryPath::findHostChild(*folder, folderSeen, name))
            FAIL(FILE_NAME_EXISTS, "[" + target.toString() + "] exists already");
        const std::string hostFile = *folder + "/" + name;
        const std::string volumeRoot = directory.getVolumeRoot();
        const std::string hostRelative = hostFile.substr(volumeRoot.size() + 1);

        const std::optional<FileIdentity> keptIdentity = identityOf(salvaged);
        if (!keptIdentity)
            FAIL(IO_FAILURE, "The salvage area has lost the bytes of " + file.getFileName());
        if (!journal.write(target.getPath(), hostRelative, *keptIdentity))
            FAIL(IO_FAILURE, "Cannot write [" + target.toString() + "]: " + std::strerror(errno));
        tvcStopPoint("salvage-moving");
        // A rename is one step and never replaces a name taken meanwhile; across file systems
        // (or where the file system cannot rename so) the bytes are copied.
        KeptBytes kept = KeptBytes::Untouched;
        if (::renameat2(AT_FDCWD, salvaged.c_str(), AT_FDCWD, hostFile.c_str(), RENAME_NOREPLACE) == 0)
            kept = KeptBytes::Moved;
        else if (errno == EXDEV || errno == EINVAL || errno == ENOSYS)
            kept = copyKeptBytes(salvaged, hostFile, file.getSequence(), journal, target.getPath(), hostRelative);
        else if (errno == ENOENT && !identityOf(salvaged))
            kept = KeptBytes::Lost;
        if (kept == KeptBytes::Lost || kept == KeptBytes::Untouched) {
            const int saved = errno;
            journal.remove();
            if (kept == KeptBytes::Lost)
                FAIL(IO_FAILURE, "The salvage area has lost the bytes of " + file.getFileName());
            if (saved == EEXIST)
                FAIL(FILE_NAME_EXISTS, "[" + target.toString() + "] exists already");
            FAIL(IO_FAILURE, "Cannot write [" + target.toString() + "]: " + std::strerror(saved));
        }
        tvcStopPoint("salvage-moved");
        try {
            commitSalvaged(store, *row, directory.getVolumeId(), target.getPath(), hostFile);
        } catch (...) {
            // Nothing was salvaged: the bytes go back where the record expects them, still
            // under the lock, and only then is the journal dropped.
            if (kept == KeptBytes::Moved) {
                if (::rename(hostFile.c_str(), salvaged.c_str()) != 0) {
                    CTrace::Warning("tvcDirectory: the bytes of %s stay at %s: %s", file.getFileName().c_str(),
                                    hostFile.c_str(), std::strerror(errno));
                    throw;
                }
            } else {
                ::unlink(hostFile.c_str());
            }
            journal.remove();
            throw;
        }
        return kept;
    };
    KeptBytes kept = KeptBytes::Untouched;
    try {
        // A failure injected for the call is looked for under the same lock: looking before
        // the transaction took a read lock of its own for every file salvaged. One that is
        // waiting is taken (used up) on its own before anything is done, as for any call.
        bool faultWaiting = false;
        store.transaction([&] {
            faultWaiting = bcpNetwork::faultWaiting("RecoverDeletedFile");
            if (!faultWaiting)
                kept = salvage();
        });
        if (faultWaiting) {
            injectedFault("RecoverDeletedFile");
            kept = store.transaction(salvage);
        }
    } catch (...) {
        // The commit itself failed after the bytes moved: the journal says what to finish.
        if (journal.written())
            settleInterruptedSalvages(directory);
        throw;
    }
    tvcStopPoint("salvage-committed");
    if (kept == KeptBytes::Copied)
        ::unlink(salvaged.c_str());
    journal.remove();
}

absDirectoryList tvcDirectory::getDirectoryList() {
    bcpNetwork::Session session;
    simnet::Store::ReadScope reads(bcpNetwork::store());
    const tvcEntryPath& directory = allocated();
    injectedFault("getDirectoryList");
    resolve(directory.toString());
    const std::optional<std::string> folder = directory.findHostPath();
    if (!folder)
        FAIL(INVALID_PATH, "The directory [" + directory.toString() + "] is gone");
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder->c_str()), &::closedir);
    if (!dir)
        FAIL(IO_FAILURE, "Cannot list [" + directory.toString() + "]: " + std::strerror(errno));
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info {};
        if (::stat((*folder + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) < 0; });
    absDirectoryList list;
    for (const std::string& name : names)
        list.push_back(absDirectory(name));
    return list;
}

bool tvcDirectory::GetPathEntry(const std::string& entryPath) {
    bcpNetwork::Session session;
    simnet::Store::ReadScope reads(bcpNetwork::store());
    injectedFault("GetPathEntry");
    return resolve(entryPath).exists();
}

} // namespace BFS
