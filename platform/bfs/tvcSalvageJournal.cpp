#include "tvcSalvageJournal.h"

#include "CTrace.h"
#include "bcpNetwork.h"
#include "tvcKeptBytesCopy.h"
#include "tvcStopPoint.h"

#include <fcntl.h>
#include <map>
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
// lock, so looking at it needs no lock: a listing that follows a salvage stays a read. A file
// that an ended process left while it made its journal under a name is removed on the way.
bool nothingToSettle(const std::string& folder) {
    const Descriptor journals = openJournalFolder(folder);
    if (!journals)
        return true;
    for (const std::string& name : folderEntries(journals.get())) {
        if (settleFileBeingMade(journals.get(), name))
            continue;
        const Descriptor journal = openJournal(journals.get(), name);
        if (!journal)
            continue;
        if (::flock(journal.get(), LOCK_SH | LOCK_NB) == 0) {
            tvcStopPoint("settle-look-locked");
            return false;
        }
        if (errno != EWOULDBLOCK)
            return false;
        // Still said: a salvage between its commit and its clearing, or one whose commit
        // failed, which its process settles itself.
        char first = '\0';
        if (::pread(journal.get(), &first, 1, 0) == 1 && first != '\0')
            return false;
    }
    return true;
}

// Whether two open regular files hold the same bytes.
bool sameBytes(int one, int other) {
    struct stat oneInfo {};
    struct stat otherInfo {};
    if (::fstat(one, &oneInfo) != 0 || ::fstat(other, &otherInfo) != 0 || !S_ISREG(oneInfo.st_mode) ||
        !S_ISREG(otherInfo.st_mode) || oneInfo.st_size != otherInfo.st_size)
        return false;
    char oneBytes[65536];
    char otherBytes[sizeof oneBytes];
    for (off_t at = 0; at < oneInfo.st_size;) {
        const ssize_t n = ::pread(one, oneBytes, sizeof oneBytes, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        for (ssize_t got = 0; got < n;) {
            const ssize_t m = ::pread(other, otherBytes + got, static_cast<std::size_t>(n - got), at + got);
            if (m < 0 && errno == EINTR)
                continue;
            if (m <= 0)
                return false;
            got += m;
        }
        if (std::memcmp(oneBytes, otherBytes, static_cast<std::size_t>(n)) != 0)
            return false;
        at += n;
    }
    return true;
}

// Whether the file a journal names as arrived (name in the folder) holds its own salvage's
// bytes, and not those of a file that only shares the record: after a copy, whose kept bytes
// wait aside, it holds what they hold; after a rename, it lies on the kept bytes' file system,
// where the kept file was moved.
bool holdsItsOwnBytes(int folder, const std::string& name, const std::string& kept, const std::string& salvageRoot) {
    const Descriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file)
        return false;
    const Descriptor copying(::open(copyingNameFor(kept).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (copying)
        return sameBytes(file.get(), copying.get());
    struct stat fileInfo {};
    struct stat areaInfo {};
    return errno == ENOENT && ::fstat(file.get(), &fileInfo) == 0 && ::stat(salvageRoot.c_str(), &areaInfo) == 0 &&
           fileInfo.st_dev == areaInfo.st_dev;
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
    const std::string salvageRoot = store.salvageRoot(volume.getServerName(), volume.getVolumeName());
    const std::string volumeRoot = volume.getVolumeRoot();
    // A copy under a name of its own that may be half made: removed if it is the journal's.
    struct Copy {
        Descriptor folder; // the real file's, as the journal was judged in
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
        // The journals that may be acted on, each with what it names.
        struct Said {
            std::string name;
            Descriptor journal;
            bool ended = false;
            SalvageJournal::Entry entry;
            std::optional<simnet::Row> row;
            std::vector<std::string> names;
            std::string kept;
            Descriptor hostFolder;
            bool unreachable = false;
        };
        std::vector<Said> said;
        const auto done = [&](const std::string& name, Descriptor& journal, bool ended) {
            if (ended) {
                settled.push_back(name);
                locked.push_back(std::move(journal));
            }
        };
        const auto leave = [&](const std::string& name, Descriptor& journal, bool ended, const char* why) {
            if (!ended)
                return;
            CTrace::Warning("tvcDirectory: the journal %s/%s %s; nothing done", folder.c_str(), name.c_str(), why);
            aside.push_back(name);
            locked.push_back(std::move(journal));
        };
        // The folder the salvage filled is there, but not at the end of its path without
        // following a link (the folder exchanged for one, or a file that is no folder on the
        // way): whether the bytes arrived cannot be told, and the journal stays as it is for a
        // settling that reaches the folder again.
        const auto wait = [&](const std::string& name, bool ended) {
            if (ended)
                CTrace::Warning("tvcDirectory: the journal %s/%s waits: the folder its salvage filled cannot be "
                                "reached from the volume's folder without following a link",
                                folder.c_str(), name.c_str());
        };
        for (const std::string& name : folderEntries(journals.get())) {
            Descriptor journal = openJournal(journals.get(), name);
            if (!journal)
                continue;
            // A journal whose process has ended; a live process's is its own to clear.
            const bool ended = ::flock(journal.get(), LOCK_EX | LOCK_NB) == 0;
            const std::optional<std::string> text = readSmallFile(journal.get(), SalvageJournal::kLongest);
            const bool cleared = text && (text->empty() || text->front() == '\0');
            const std::optional<SalvageJournal::Entry> entry =
                text && !cleared ? SalvageJournal::parse(*text, name) : std::nullopt;
            if (cleared) {
                done(name, journal, ended);
                continue;
            }
            if (!entry) {
                leave(name, journal, ended, "is no journal of a salvage");
                continue;
            }
            std::optional<simnet::Row> row = store.queryOne("SELECT * FROM deleted_files WHERE id = ?1", {entry->id});
            const std::optional<std::vector<std::string>> names = namesBelowVolume(entry->hostRelative);
            if (!names || !namesItsOwnSalvage(store, row, volume.getVolumeId(), *entry, *names)) {
                leave(name, journal, ended, "names what the salvage of its record cannot have made");
                continue;
            }
            std::string kept = store.salvagePath(volume.getServerName(), volume.getVolumeName(), entry->id);
            // Reached as the salvage reached it: a folder that is not there at all holds nothing
            // the salvage made.
            bool absent = false;
            Descriptor hostFolder = openHostFolder(volumeRoot, *names, &absent);
            const bool unreachable = !hostFolder && !absent;
            if (identityOf(kept)) {
                // A salvage killed before the bytes left their name: there is nothing to finish
                // or undo but a copy begun under a name of its own.
                if (unreachable) {
                    wait(name, ended);
                    continue;
                }
                if (ended && hostFolder)
                    copies.push_back(Copy{std::move(hostFolder), copyNameFor(entry->id), entry->identity});
                done(name, journal, ended);
                continue;
            }
            if (row && hostFolder && regularFileAt(hostFolder.get(), names->back()) == entry->identity &&
                !holdsItsOwnBytes(hostFolder.get(), names->back(), kept, salvageRoot)) {
                leave(name, journal, ended, "names a file that does not hold the bytes of its salvage");
                continue;
            }
            said.push_back(Said{name, std::move(journal), ended, *entry, std::move(row), *names, std::move(kept),
                                std::move(hostFolder), unreachable});
        }
        // Which of two journals that name one deleted file its salvage wrote cannot be told.
        std::map<std::int64_t, int> naming;
        for (const Said& one : said)
            ++naming[one.entry.id];
        for (Said& one : said) {
            if (naming[one.entry.id] > 1) {
                leave(one.name, one.journal, one.ended, "names the deleted file that another journal names");
                continue;
            }
            if (one.unreachable) {
                wait(one.name, one.ended);
                continue;
            }
            const SalvageJournal::Entry& entry = one.entry;
            if (one.hostFolder && regularFileAt(one.hostFolder.get(), one.names.back()) == entry.identity) {
                // The bytes arrived: the record's change is made (again), and what stays of the
                // kept bytes (the source of a copy) is no longer the record's.
                if (one.row)
                    commitSalvaged(store, *one.row, volume.getVolumeId(), entry.entryPath, one.hostFolder.get(),
                                   one.names.back());
                removed.push_back(one.kept);
                removed.push_back(copyingNameFor(one.kept));
            } else if (one.row) {
                // The bytes never arrived: they go back to their name now, under the lock, as
                // the record asks no change for it. Once the lock is let go, a salvage of the
                // file may take them aside again for a copy of its own.
                ::renameat2(AT_FDCWD, copyingNameFor(one.kept).c_str(), AT_FDCWD, one.kept.c_str(), RENAME_NOREPLACE);
            }
            // A copy that never got its name is half made; one that did has it still as a
            // second name at most.
            if (one.hostFolder)
                copies.push_back(Copy{std::move(one.hostFolder), copyNameFor(entry.id), entry.identity});
            done(one.name, one.journal, one.ended);
        }
    });
    tvcStopPoint("settle-committed");
    // Done only once the change is committed: a kill before leaves them to settle again.
    // In the folder the journal was judged in, whatever its path leads to now.
    for (const Copy& copy : copies)
        removeCopy(copy.folder.get(), copy.name, copy.identity);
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
