#include "tvcSalvageJournal.h"

#include "CTrace.h"
#include "bcpNetwork.h"
#include "tvcKeptBytesCopy.h"
#include "tvcStopPoint.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BFS {

using BCP::bcpNetwork;

namespace {

// Whether a journal names what the salvage of its own record could have made: an entry below
// the volume's folder, whose real file is that entry's, in the folder of the record, a
// deleted file of this volume; and under a name that was free when the salvage began, so the
// network has no entry of it. A record already committed (none) is promised nothing more.
bool namesItsOwnSalvage(simnet::Store& store, const std::optional<simnet::Row>& row, std::int64_t volumeId,
                        const SalvageJournal::Entry& entry, const std::vector<std::string>& hostNames) {
    const std::optional<std::vector<std::string>> entryNames = namesBelowVolume(entry.entryPath);
    if (!entryNames || entryNames->size() != hostNames.size())
        return false;
    for (std::size_t i = 0; i < hostNames.size(); ++i)
        if (::strcasecmp((*entryNames)[i].c_str(), hostNames[i].c_str()) != 0)
            return false;
    if (!row)
        return true;
    const std::string::size_type slash = entry.entryPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : entry.entryPath.substr(0, slash);
    return row->integer("volume_id") == volumeId && ::strcasecmp(row->text("directory").c_str(), folder.c_str()) == 0 &&
           !store.queryOne("SELECT 1 FROM entries WHERE volume_id = ?1 AND path = ?2", {volumeId, entry.entryPath});
}

// A journal's name has no dot; one set aside (setAside) has.
bool isJournalName(const std::string& name) {
    return name.find('.') == std::string::npos;
}

// The journal name in the journal folder, opened, when it is a regular file of the user's
// own; not open for anything else (a folder, a link, a pipe, another user's file), which a
// settling leaves as it is.
Descriptor openJournal(int folder, const std::string& name) {
    struct stat seen {};
    if (!isJournalName(name) || ::fstatat(folder, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid())
        return Descriptor();
    Descriptor journal(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (journal && (::fstat(journal.get(), &info) != 0 || !(identityOf(info) == identityOf(seen)) ||
                    !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()))
        journal.reset();
    return journal;
}

// Whether the journal folder holds nothing to settle: nothing at all, or only cleared journals
// that live processes hold. Such a journal is said again only by its salvage, under the write
// lock, so looking at it needs no lock: a listing that follows a salvage stays a read.
bool nothingToSettle(const std::string& folder) {
    const Descriptor journals = openJournalFolder(folder);
    if (!journals)
        return true;
    for (const std::string& name : folderEntries(journals.get())) {
        const Descriptor journal = openJournal(journals.get(), name);
        if (!journal)
            continue;
        if (::flock(journal.get(), LOCK_SH | LOCK_NB) == 0 || errno != EWOULDBLOCK)
            return false;
        // Still said: a salvage between its commit and its clearing, or one whose commit
        // failed, which its process settles itself.
        char first = '\0';
        if (::pread(journal.get(), &first, 1, 0) == 1 && first != '\0')
            return false;
    }
    return true;
}

// Puts a journal that is not acted on aside in its folder, under a name no settling looks at:
// its bytes stay for whoever wants to know what it said.
void setAside(int folder, const std::string& folderPath, const std::string& name) {
    for (int tries = 0; tries < 100; ++tries) {
        const std::string aside = name + ".aside" + (tries > 0 ? "-" + std::to_string(tries) : std::string());
        bool moved = ::renameat2(folder, name.c_str(), folder, aside.c_str(), RENAME_NOREPLACE) == 0;
        // A file system that cannot rename so: a second name, then the first one goes.
        if (!moved && (errno == EINVAL || errno == ENOSYS) &&
            ::linkat(folder, name.c_str(), folder, aside.c_str(), 0) == 0)
            moved = ::unlinkat(folder, name.c_str(), 0) == 0;
        if (moved) {
            CTrace::Warning("tvcDirectory: the journal %s/%s is set aside as %s", folderPath.c_str(), name.c_str(),
                            aside.c_str());
            return;
        }
        if (errno != EEXIST)
            break;
    }
    CTrace::Warning("tvcDirectory: the journal %s/%s cannot be set aside: %s", folderPath.c_str(), name.c_str(),
                    std::strerror(errno));
}

} // namespace

void commitSalvaged(simnet::Store& store, const simnet::Row& row, std::int64_t volumeId, const std::string& entryPath,
                    int folder, const std::string& name) {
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
        ::utimensat(folder, name.c_str(), times, AT_SYMLINK_NOFOLLOW);
    } else {
        ::utimensat(folder, name.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
    }
}

std::string copyingNameFor(const std::string& keptPath) {
    return keptPath + ".copying";
}

void settleInterruptedSalvages(const tvcEntryPath& volume) {
    simnet::Store& store = bcpNetwork::store();
    const std::string folder =
        store.salvageRoot(volume.getServerName(), volume.getVolumeName()) + "/" + SalvageJournal::kFolder;
    if (nothingToSettle(folder))
        return;
    const std::string volumeRoot = volume.getVolumeRoot();
    // A copy under a name of its own that may be half made: removed if it is the journal's.
    struct Copy {
        std::vector<std::string> names; // of the real file it was made for
        std::string name;
        FileIdentity identity;
    };
    std::vector<std::string> removed;
    std::vector<Copy> copies;
    std::vector<std::string> settled; // journals of ended processes, done with
    std::vector<std::string> aside;   // journals of ended processes, not acted on
    std::vector<Descriptor> locked;   // those journals, held until they are removed or set aside
    Descriptor journals;
    store.transaction([&] {
        removed.clear();
        copies.clear();
        settled.clear();
        aside.clear();
        locked.clear();
        journals = openJournalFolder(folder);
        if (!journals)
            return;
        for (const std::string& name : folderEntries(journals.get())) {
            const std::string path = folder + "/" + name;
            Descriptor journal = openJournal(journals.get(), name);
            if (!journal)
                continue;
            // A journal whose process has ended; a live process's is its own to clear.
            const bool ended = ::flock(journal.get(), LOCK_EX | LOCK_NB) == 0;
            const std::optional<std::string> text = readSmallFile(journal.get(), SalvageJournal::kLongest);
            const bool cleared = text && (text->empty() || text->front() == '\0');
            const std::optional<SalvageJournal::Entry> entry =
                text && !cleared ? SalvageJournal::parse(*text, name) : std::nullopt;
            const auto done = [&] {
                if (ended) {
                    settled.push_back(name);
                    locked.push_back(std::move(journal));
                }
            };
            const auto leave = [&](const char* why) {
                if (!ended)
                    return;
                CTrace::Warning("tvcDirectory: the journal %s %s; nothing done", path.c_str(), why);
                aside.push_back(name);
                locked.push_back(std::move(journal));
            };
            if (cleared) {
                done();
                continue;
            }
            if (!entry) {
                leave("is no journal of a salvage");
                continue;
            }
            const std::optional<simnet::Row> row =
                store.queryOne("SELECT * FROM deleted_files WHERE id = ?1", {entry->id});
            const std::optional<std::vector<std::string>> names = namesBelowVolume(entry->hostRelative);
            if (!names || !namesItsOwnSalvage(store, row, volume.getVolumeId(), *entry, *names)) {
                leave("names what the salvage of its record cannot have made");
                continue;
            }
            const std::string kept = store.salvagePath(volume.getServerName(), volume.getVolumeName(), entry->id);
            if (identityOf(kept)) {
                leave("names a salvage whose kept bytes are still at their name");
                continue;
            }
            const Descriptor hostFolder = openHostFolder(volumeRoot, *names);
            if (hostFolder && regularFileAt(hostFolder.get(), names->back()) == entry->identity) {
                // The bytes arrived: the record's change is made (again), and what stays of the
                // kept bytes (the source of a copy) is no longer the record's.
                if (row)
                    commitSalvaged(store, *row, volume.getVolumeId(), entry->entryPath, hostFolder.get(),
                                   names->back());
                removed.push_back(kept);
                removed.push_back(copyingNameFor(kept));
            } else if (row) {
                // The bytes never arrived: they go back to their name now, under the lock, as
                // the record asks no change for it. Once the lock is let go, a salvage of the
                // file may take them aside again for a copy of its own.
                ::renameat2(AT_FDCWD, copyingNameFor(kept).c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE);
            }
            // A copy that never got its name is half made; one that did has it still as a
            // second name at most.
            if (hostFolder)
                copies.push_back(Copy{*names, copyNameFor(entry->id), entry->identity});
            done();
        }
    });
    tvcStopPoint("settle-committed");
    // Done only once the change is committed: a kill before leaves them to settle again.
    for (const Copy& copy : copies) {
        const Descriptor hostFolder = openHostFolder(volumeRoot, copy.names);
        if (hostFolder)
            removeCopy(hostFolder.get(), copy.name, copy.identity);
    }
    for (const std::string& path : removed)
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            CTrace::Warning("tvcDirectory: %s stays in the salvage area: %s", path.c_str(), std::strerror(errno));
    for (const std::string& name : settled)
        if (::unlinkat(journals.get(), name.c_str(), 0) != 0 && errno != ENOENT)
            CTrace::Warning("tvcDirectory: the journal %s/%s stays: %s", folder.c_str(), name.c_str(),
                            std::strerror(errno));
    for (const std::string& name : aside)
        setAside(journals.get(), folder, name);
}

} // namespace BFS
