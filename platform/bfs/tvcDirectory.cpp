#include "tvcDirectory.h"

#include "CTrace.h"
#include "absRights.h"
#include "bcpNetwork.h"
#include "bfsErrorCodes.h"
#include "simnetStore.h"
#include "tvcHostFiles.h"
#include "tvcKeptBytesCopy.h"
#include "tvcPurgeMark.h"
#include "tvcSalvageJournal.h"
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
#include <utility>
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

// What stops a salvage whose journal cannot be written: the step in the journal's folder, not the file.
std::string journalFailure(const SalvageJournal& journal) {
    return "Cannot write the salvage journal: " + journal.failure();
}

// The real folder a salvage changes, open, reached from the volume's folder one name at a time
// without following a link (hostFile names the new file below the volume's folder): a link of
// the host put on the directory's way after its rights were judged cannot send the bytes, or
// the times set on them, anywhere else. A run of salvages into one folder opens it once: the
// open folder is still the directory's while the look-up of its path (seen, which follows no
// link) finds that very folder. Not open when the folder is no longer there.
struct SalvageFolder {
    std::string path;
    struct stat info {};
    Descriptor folder;
};

const SalvageFolder& openSalvageFolder(const std::string& volumeRoot, const std::string& hostFolder,
                                       const struct stat& seen, const std::string& hostFile) {
    thread_local SalvageFolder open;
    if (open.folder && open.path == hostFolder && S_ISDIR(seen.st_mode) && identityOf(seen) == identityOf(open.info))
        return open;
    open = SalvageFolder{};
    const std::optional<std::vector<std::string>> names = namesBelowVolume(hostFile.substr(volumeRoot.size() + 1));
    if (names)
        open.folder = openHostFolder(volumeRoot, *names);
    if (open.folder && ::fstat(open.folder.get(), &open.info) != 0)
        open.folder.reset();
    if (open.folder)
        open.path = hostFolder;
    return open;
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

tvcEntryPath tvcDirectory::resolve(const std::string& entryPath, struct stat* seen) const {
    if (!isbcpConnection2Attached())
        FAIL(INVALID_CONNECTION, "The directory handle has no connection");
    return tvcEntryPath::resolve<Exception>(*getbcpConnection2(), entryPath, kOrigin, seen);
}

void tvcDirectory::recheck(const tvcEntryPath& directory) const {
    if (!isbcpConnection2Attached())
        FAIL(INVALID_CONNECTION, "The directory handle has no connection");
    tvcEntryPath::recheck<Exception>(*getbcpConnection2(), directory, kOrigin);
}

const tvcEntryPath& tvcDirectory::allocated() const {
    if (!m_allocated)
        FAIL(INVALID_DIRECTORY_HANDLE, "The directory handle is not allocated");
    // The folder may have been put aside for a link of the host since the binding: its path
    // then leads elsewhere, where the handle's rights were never judged.
    if (!m_allocated->leadsToItself())
        FAIL(INVALID_PATH, "The directory [" + m_allocated->toString() + "] is gone");
    return *m_allocated;
}

void tvcDirectory::AllocateTemporary(const std::string& entryPath, int /*mode*/) {
    bcpNetwork::Session session;
    simnet::Store::ReadScope reads(bcpNetwork::store());
    m_allocated.reset();
    injectedFault("AllocateTemporary");
    struct stat seen {};
    tvcEntryPath path = resolve(entryPath, &seen);
    // Where the look-up saw a folder at the end of the path, it needs no second look.
    if (!S_ISDIR(seen.st_mode) && !path.isDirectory())
        FAIL(INVALID_PATH, "[" + tvcEntryPath::named(entryPath) + "] is no directory of " + path.getServerName());
    m_allocated = std::move(path);
}

void tvcDirectory::Deallocate() {
    m_allocated.reset();
}

std::list<tvcDeletedInfo> tvcDirectory::getDeletedFiles(bool leaveOutZeroSize) {
    bcpNetwork::Session session;
    const tvcEntryPath& directory = allocated();
    finishInterruptedPurges(directory);
    settleInterruptedSalvages(directory);
    simnet::Store::ReadScope reads(bcpNetwork::store());
    injectedFault("getDeletedFiles");
    // The connection is checked again: it may have been closed since the allocation.
    recheck(directory);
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
    const FolderChanges::Stamp marks = finishInterruptedPurges(directory);
    simnet::Store& store = bcpNetwork::store();
    const std::string bytes =
        store.salvagePath(directory.getServerName(), directory.getVolumeName(), file.getSequence());
    // A salvage of this file cut short is settled first: its bytes may be in the folder already.
    // Such a salvage took the kept bytes from their name.
    if (!identityOf(bytes))
        settleInterruptedSalvages(directory);
    // The checks share one read, and the removal they allow is made on it (see Store::checked):
    // where another process has written since (a right taken away), the checks are made again
    // under the write lock the removal is made under.
    simnet::Store::ReadScope reads(bcpNetwork::store());
    injectedFault("PurgeDeletedFile");
    // The mark says which kept bytes a kill after the commit would leave without a record. It
    // needs no lock of the network's: no other call acts on the mark of a process that lives.
    PurgeMark mark(store.salvageRoot(directory.getServerName(), directory.getVolumeName()), marks);
    const auto noSuchFile = [&] {
        FAIL(INVALID_PATH, "[" + directory.toString() + "] holds no deleted file " + file.getFileName() + " (" +
                               std::to_string(file.getSequence()) + ")");
    };
    bool marked = false;
    int removed = 0;
    try {
        removed = store.checked([&] {
            recheck(directory);
            requireRights(directory, absRights::Erase, "purge the deleted files of");
            if (!marked) {
                if (!mark.say(file.getSequence())) {
                    if (!store.queryOne(
                            "SELECT 1 FROM deleted_files WHERE id = ?1 AND volume_id = ?2 AND directory = ?3",
                            {file.getSequence(), directory.getVolumeId(), directory.getPath()}))
                        noSuchFile();
                    FAIL(IO_FAILURE, "Cannot mark the purge of " + file.getFileName() + ": " + mark.failure());
                }
                marked = true;
                tvcStopPoint("purge-marked");
            }
            return store.exec("DELETE FROM deleted_files WHERE id = ?1 AND volume_id = ?2 AND directory = ?3",
                              {file.getSequence(), directory.getVolumeId(), directory.getPath()});
        });
    } catch (...) {
        if (marked)
            mark.clear();
        throw;
    }
    if (removed == 0) {
        mark.clear();
        noSuchFile();
    }
    tvcStopPoint("purge-committed");
    // The mark stays said (see PurgeMark): should the bytes stay behind and this process end
    // before its next purge, the next call on the volume tries again.
    if (::unlink(bytes.c_str()) != 0 && errno != ENOENT)
        CTrace::Warning("tvcDirectory: the bytes of the purged file %s stay behind: %s", bytes.c_str(),
                        std::strerror(errno));
}

void tvcDirectory::RecoverDeletedFile(const tvcDeletedInfo& file, const std::string& newName) {
    bcpNetwork::Session session;
    const tvcEntryPath& directory = allocated();
    finishInterruptedPurges(directory);
    simnet::Store& store = bcpNetwork::store();
    const std::string salvageRoot = store.salvageRoot(directory.getServerName(), directory.getVolumeName());
    const std::string salvaged =
        store.salvagePath(directory.getServerName(), directory.getVolumeName(), file.getSequence());
    SalvageJournal journal(salvageRoot, file.getSequence());
    // A salvage of this file cut short is settled first; the kept bytes not at their name are
    // the sign of one (see SalvageJournal), looked for under the salvage's own lock. Those of
    // the folder's other files are left to the listing and the purge, which settle them all:
    // looking for them here would read the journal folder for every file salvaged.
    bool settled = false;
    bool keptAway = false;
    // The checks and the change see one state of the network: one transaction, so the dozen
    // questions a salvage asks share one lock instead of taking it each. The bytes move under
    // the same lock, with the journal written before: a kill anywhere leaves it to settle.
    const auto salvage = [&] {
        recheck(directory);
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
        // Only a file of kept bytes is what the record kept: a folder or a link at their name is not.
        const std::optional<FileIdentity> keptIdentity = regularFileAt(AT_FDCWD, salvaged);
        if (!keptIdentity && !settled) {
            keptAway = true;
            return KeptBytes::Untouched;
        }
        if (!keptIdentity)
            FAIL(IO_FAILURE, "The salvage area has lost the bytes of " + file.getFileName());
        const tvcEntryPath target = directory.child(name);
        const std::string hostFile = *folder + "/" + name;
        const std::string volumeRoot = directory.getVolumeRoot();
        const std::string hostRelative = hostFile.substr(volumeRoot.size() + 1);
        // Every change below is made in this folder, by name, whatever its path leads to meanwhile.
        const SalvageFolder& opened = openSalvageFolder(volumeRoot, *folder, folderSeen, hostFile);
        if (!opened.folder)
            FAIL(INVALID_PATH, "The directory [" + directory.toString() + "] is gone");
        const int into = opened.folder.get();
        // Looked for in the folder just opened, not again from the volume root.
        if (tvcEntryPath::findHostChild(*folder, opened.info, name))
            FAIL(FILE_NAME_EXISTS, "[" + target.toString() + "] exists already");

        if (!journal.write(target.getPath(), hostRelative, *keptIdentity))
            FAIL(IO_FAILURE, journalFailure(journal));
        tvcStopPoint("salvage-moving");
        // A rename is one step and never replaces a name taken meanwhile; across file systems
        // (or where the file system cannot rename so) the bytes are copied.
        KeptBytes kept = KeptBytes::Untouched;
        CopyBlocked blocked;
        blocked.step = "cannot move the kept bytes there";
        if (::renameat2(AT_FDCWD, salvaged.c_str(), into, name.c_str(), RENAME_NOREPLACE) == 0)
            kept = KeptBytes::Moved;
        else if (errno == EXDEV || errno == EINVAL || errno == ENOSYS)
            kept = copyKeptBytes(salvaged, into, name, file.getSequence(), journal, target.getPath(), hostRelative,
                                 blocked);
        else if (errno == ENOENT && !identityOf(salvaged))
            kept = KeptBytes::Lost;
        if (kept == KeptBytes::Lost || kept == KeptBytes::Untouched) {
            const int saved = errno;
            journal.clear();
            if (kept == KeptBytes::Lost)
                FAIL(IO_FAILURE, "The salvage area has lost the bytes of " + file.getFileName());
            // What is in the way of the copy is no name clash: any other new name would meet it too.
            if (saved == EEXIST && blocked.keptCopyLeft)
                FAIL(IO_FAILURE, "The salvage area holds another copy of the bytes of " + file.getFileName());
            if (saved == EEXIST && !blocked.copyName.empty())
                FAIL(IO_FAILURE, "[" + directory.child(blocked.copyName).toString() + "] exists already");
            if (journal.failed())
                FAIL(IO_FAILURE, journalFailure(journal));
            if (saved == EEXIST)
                FAIL(FILE_NAME_EXISTS, "[" + target.toString() + "] exists already");
            FAIL(IO_FAILURE, "Cannot write [" + target.toString() + "]: " + blocked.step + ": " + std::strerror(saved));
        }
        tvcStopPoint("salvage-moved");
        try {
            commitSalvaged(store, *row, directory.getVolumeId(), target.getPath(), into, name);
        } catch (...) {
            // Nothing was salvaged: the bytes go back where the record expects them, still
            // under the lock, and only then is the journal dropped.
            if (kept == KeptBytes::Moved) {
                if (::renameat(into, name.c_str(), AT_FDCWD, salvaged.c_str()) != 0) {
                    CTrace::Warning("tvcDirectory: the bytes of %s stay at %s: %s", file.getFileName().c_str(),
                                    hostFile.c_str(), std::strerror(errno));
                    throw;
                }
            } else {
                ::unlinkat(into, name.c_str(), 0);
                ::rename(copyingNameFor(salvaged).c_str(), salvaged.c_str());
            }
            journal.clear();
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
        if (keptAway) {
            settleInterruptedSalvages(directory);
            settled = true;
            kept = store.transaction(salvage);
        }
    } catch (...) {
        // The commit itself failed after the bytes moved: the journal says what to finish.
        // Once settled it says nothing more; if the settling fails too, it stays said for the
        // next call on the volume, and the commit's failure is what the caller hears of.
        if (journal.written()) {
            tvcStopPoint("salvage-settling");
            try {
                settleInterruptedSalvages(directory);
                journal.clear();
            } catch (...) {
                CTrace::Warning("tvcDirectory: the salvage of %s is left to the next call on the volume",
                                file.getFileName().c_str());
            }
        }
        throw;
    }
    tvcStopPoint("salvage-committed");
    if (kept == KeptBytes::Copied)
        ::unlink(copyingNameFor(salvaged).c_str());
    journal.finish();
}

absDirectoryList tvcDirectory::getDirectoryList() {
    bcpNetwork::Session session;
    simnet::Store::ReadScope reads(bcpNetwork::store());
    const tvcEntryPath& directory = allocated();
    injectedFault("getDirectoryList");
    recheck(directory);
    const std::optional<std::string> folder = directory.findHostPath();
    if (!folder)
        FAIL(INVALID_PATH, "The directory [" + directory.toString() + "] is gone");
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder->c_str()), &::closedir);
    if (!dir)
        FAIL(IO_FAILURE, "Cannot list [" + directory.toString() + "]: " + std::strerror(errno));
    std::vector<absDirectory> found;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string host = *folder + "/" + name;
        struct stat info {};
        bool link = entry->d_type == DT_LNK;
        if (entry->d_type == DT_UNKNOWN)
            link = ::lstat(host.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
        // A link of the host that leads out of the volume is no directory of it; one that stays
        // inside is listed as the folder it leads to, marked so that walks do not descend it.
        if (::stat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
            (!link || directory.child(name).whereItLeads()))
            found.emplace_back(name, link);
    }
    std::sort(found.begin(), found.end(), [](const absDirectory& a, const absDirectory& b) {
        return ::strcasecmp(a.getDirectoryName().c_str(), b.getDirectoryName().c_str()) < 0;
    });
    return absDirectoryList(found.begin(), found.end());
}

bool tvcDirectory::GetPathEntry(const std::string& entryPath) {
    bcpNetwork::Session session;
    simnet::Store::ReadScope reads(bcpNetwork::store());
    injectedFault("GetPathEntry");
    // The look-up that follows the path sees what is at its end: no second walk.
    struct stat seen {};
    const tvcEntryPath path = resolve(entryPath, &seen);
    return path.isRoot() ? S_ISDIR(seen.st_mode) : seen.st_mode != 0;
}

} // namespace BFS
