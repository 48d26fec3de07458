#include "tvcDirectory.h"

#include "CTrace.h"
#include "absRights.h"
#include "bcpNetwork.h"
#include "bfsErrorCodes.h"
#include "simnetStore.h"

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

// Writes the bytes to a new file that must not exist yet; false with errno set otherwise.
bool writeNewFile(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int saved = errno;
            ::close(fd);
            ::unlink(path.c_str());
            errno = saved;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> readWholeFile(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rbe"), &std::fclose);
    if (!file)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        bytes.append(buffer, n);
    if (std::ferror(file.get()))
        return std::nullopt;
    return bytes;
}

// What became of a deleted file's kept bytes on the way into the directory.
enum class KeptBytes {
    Untouched, // not moved: the new name failed (errno says why)
    Lost,      // the salvage area no longer holds them
    Moved,     // renamed to the new name
    Copied,    // copied to the new name; the kept file is still there
};

// Brings the kept bytes under a new name that must not exist yet. A rename is one step
// and never replaces a name taken meanwhile; where the file system cannot rename that
// way (another file system, no support for it) the bytes are copied as before.
KeptBytes moveKeptBytes(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return KeptBytes::Moved;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS) {
        const int saved = errno;
        struct stat info {};
        if (saved == ENOENT && ::lstat(from.c_str(), &info) != 0)
            return KeptBytes::Lost;
        errno = saved;
        return KeptBytes::Untouched;
    }
    const std::optional<std::string> bytes = readWholeFile(from);
    if (!bytes)
        return KeptBytes::Lost;
    return writeNewFile(to, *bytes) ? KeptBytes::Copied : KeptBytes::Untouched;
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
    simnet::Store::ReadScope reads(bcpNetwork::store());
    const tvcEntryPath& directory = allocated();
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
    // The checks share one read; the removal below ends it.
    simnet::Store::ReadScope reads(bcpNetwork::store());
    const tvcEntryPath& directory = allocated();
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
    const std::string salvaged =
        store.salvagePath(directory.getServerName(), directory.getVolumeName(), file.getSequence());
    std::string hostFile;
    KeptBytes kept = KeptBytes::Untouched;
    try {
        // The checks and the change see one state of the network: one transaction, so the
        // dozen questions a salvage asks share one lock instead of taking it each.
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
            hostFile = *folder + "/" + name;
            kept = moveKeptBytes(salvaged, hostFile);
            if (kept == KeptBytes::Lost)
                FAIL(IO_FAILURE, "The salvage area has lost the bytes of " + file.getFileName());
            if (kept == KeptBytes::Untouched) {
                if (errno == EEXIST)
                    FAIL(FILE_NAME_EXISTS, "[" + target.toString() + "] exists already");
                FAIL(IO_FAILURE, "Cannot write [" + target.toString() + "]: " + std::strerror(errno));
            }
            store.exec("DELETE FROM deleted_files WHERE id = ?1", {file.getSequence()});
            store.exec("INSERT OR REPLACE INTO entries (volume_id, path, attributes, owner_id, modifier_id, "
                       "archiver_id, created, modified, accessed, archived) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                       "?9, ?10)",
                       {directory.getVolumeId(), target.getPath(), row->integer("attributes"), row->integer("owner_id"),
                        row->integer("modifier_id"), row->integer("archiver_id"), row->integer("created"),
                        row->integer("modified"), row->integer("accessed"), row->integer("archived")});
            // A file without a kept time is new now, as a file written now would be.
            if (const std::int64_t modified = row->integer("modified")) {
                const timespec times[2] = {
                    {static_cast<time_t>(row->integer("accessed") ? row->integer("accessed") : modified), 0},
                    {static_cast<time_t>(modified), 0}};
                ::utimensat(AT_FDCWD, hostFile.c_str(), times, 0);
            } else if (kept == KeptBytes::Moved) {
                ::utimensat(AT_FDCWD, hostFile.c_str(), nullptr, 0);
            }
        };
        // A failure injected for the call is looked for under the same lock: looking before
        // the transaction took a read lock of its own for every file salvaged. One that is
        // waiting is taken (used up) on its own before anything is done, as for any call.
        bool faultWaiting = false;
        store.transaction([&] {
            faultWaiting = bcpNetwork::faultWaiting("RecoverDeletedFile");
            if (!faultWaiting)
                salvage();
        });
        if (faultWaiting) {
            injectedFault("RecoverDeletedFile");
            store.transaction(salvage);
        }
    } catch (...) {
        // Nothing was salvaged: the bytes go back where the record expects them.
        if (kept == KeptBytes::Moved) {
            if (::rename(hostFile.c_str(), salvaged.c_str()) != 0)
                CTrace::Warning("tvcDirectory: the bytes of %s stay at %s: %s", file.getFileName().c_str(),
                                hostFile.c_str(), std::strerror(errno));
        } else if (kept == KeptBytes::Copied) {
            ::unlink(hostFile.c_str());
        }
        throw;
    }
    if (kept == KeptBytes::Copied)
        ::unlink(salvaged.c_str());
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
