#include "tvcDirectory.h"

#include "CTrace.h"
#include "absRights.h"
#include "bcpNetwork.h"
#include "bfsErrorCodes.h"
#include "simnetStore.h"
#include "tvcStopPoint.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <strings.h>
#include <sys/file.h>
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

// A file descriptor, closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    void reset() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// Writes the whole text at the start of the file; false with errno set otherwise.
bool writeAllAtStart(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The bytes of the regular file open as fd, of at most limit bytes; none for anything else: a
// folder, a pipe, a larger file.
std::optional<std::string> readSmallFile(int fd, std::size_t limit) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::uintmax_t>(info.st_size) > limit)
        return std::nullopt;
    std::string bytes(limit + 1, '\0');
    std::size_t size = 0;
    while (size < bytes.size()) {
        const ssize_t n = ::pread(fd, &bytes[size], bytes.size() - size, static_cast<off_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    if (size > limit)
        return std::nullopt;
    bytes.resize(size);
    return bytes;
}

// A file's identity: the same device and inode is the same file under whatever name.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

FileIdentity identityOf(const struct stat& info) {
    return FileIdentity{info.st_dev, info.st_ino};
}

// The identity of what the name of the folder stands for itself: a link is not followed.
std::optional<FileIdentity> identityAt(int folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return identityOf(info);
}

std::optional<FileIdentity> identityOf(const std::string& path) {
    return identityAt(AT_FDCWD, path);
}

// The same for a regular file only: a salvage makes nothing else.
std::optional<FileIdentity> regularFileAt(int folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return identityOf(info);
}

// The names of a volume-relative path ("docs/a.txt"); none for a path that could lead
// anywhere but below the volume's folder: empty, from the root, or with a name "." or "..".
std::optional<std::vector<std::string>> namesBelowVolume(const std::string& path) {
    std::vector<std::string> names;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type slash = path.find('/', start);
        std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
            return std::nullopt;
        names.push_back(std::move(name));
        if (slash == std::string::npos)
            return names;
        start = slash + 1;
    }
}

// The real folder that holds the last of the names, opened from the volume's folder one name
// at a time without following a link; not open when there is no such folder.
Descriptor openHostFolder(const std::string& volumeRoot, const std::vector<std::string>& names) {
    Descriptor folder(::open(volumeRoot.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t i = 0; folder && i + 1 < names.size(); ++i)
        folder = Descriptor(::openat(folder.get(), names[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return folder;
}

// The name a copy of the kept bytes has in the directory until it is whole, where the file
// system cannot make a file without a name.
std::string copyNameFor(std::int64_t deletedId) {
    return ".tvc-salvage-" + std::to_string(deletedId);
}

// A name that is taken (a file of the user's, or what a killed salvage left) is passed over for
// the next, as the journals do: the first name, then the first followed by "-1", "-2" and so on.
constexpr int kCopyNames = 100;

std::string copyNameFor(const std::string& first, int attempt) {
    return attempt == 0 ? first : first + "-" + std::to_string(attempt);
}

// Removes the copy with the identity under whichever of the copy's names it got.
void removeCopy(int folder, const std::string& first, const FileIdentity& identity) {
    for (int attempt = 0; attempt < kCopyNames; ++attempt) {
        const std::string name = copyNameFor(first, attempt);
        if (regularFileAt(folder, name) == identity) {
            ::unlinkat(folder, name.c_str(), 0);
            return;
        }
    }
}

// Whether the file system may be asked for a file without a name. Set, TVC_NO_UNNAMED_FILES makes
// the stand-in act as on a file system that refuses one (NFS, FUSE), so that the copy under a
// name can be tried on any disk.
bool unnamedFilesAllowed() {
    return std::getenv("TVC_NO_UNNAMED_FILES") == nullptr;
}

// A deleted file's id as a journal writes it; none for anything else.
std::optional<std::int64_t> parseId(const std::string& text) {
    std::int64_t id = 0;
    const char* const end = text.data() + text.size();
    const std::from_chars_result parsed = std::from_chars(text.data(), end, id);
    if (parsed.ec != std::errc() || parsed.ptr != end || id <= 0 || std::to_string(id) != text)
        return std::nullopt;
    return id;
}

// Where the kept bytes wait while a copy of them is made on another file system: away from
// their own name, so that a purge or a salvage of the file, not finding them there, settles
// the salvage first.
std::string copyingNameFor(const std::string& keptPath) {
    return keptPath + ".copying";
}

// The folder of a volume's salvage journals, opened without following a link; not open (errno
// set) when it is missing, no real folder or not the user's own: journals in another user's
// folder are none of this user's salvages, and none of the user's own are written there.
Descriptor openJournalFolder(const std::string& path) {
    Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (folder && (::fstat(folder.get(), &info) != 0 || info.st_uid != ::geteuid())) {
        folder.reset();
        errno = EACCES;
    }
    return folder;
}

// The journal each process writes its salvages in, one file per volume, locked (flock) for as
// long as the process has it. A salvage rewrites it in place, so no salvage makes or removes a
// file for its journal: the journal's whole text is one write, which a kill cannot cut short,
// and a cleared journal (its first byte 0) says nothing. The kept bytes leave their name only
// once the journal says where they go (by the rename into the directory, or by a rename aside
// while a copy is made on another file system), so a deleted file whose kept bytes are not at
// their name is the sign of a salvage that may be half done: the one thing a purge or a
// salvage of the file looks at first.
struct ProcessJournal {
    Descriptor journal;
    std::string name;
    std::size_t length = 0; // what was written last; a shorter text is padded to it
    pid_t owner = 0;        // a child made by fork has its parent's, which is not its own
};

class ProcessJournals {
public:
    // The process's journal in folder: kept from its last salvage there, or made now.
    static ProcessJournal take(const std::string& folder) {
        ProcessJournals& journals = instance();
        {
            const std::lock_guard<std::mutex> lock(journals.m_mutex);
            const auto found = journals.m_journals.find(folder);
            if (found != journals.m_journals.end()) {
                ProcessJournal journal = std::move(found->second);
                journals.m_journals.erase(found);
                struct stat info {};
                // A settling removes the journal of a process that ended; the network may even
                // have been made anew, its folders with it, or the folder moved away: the
                // journal is written only where the next settling looks for it.
                if (journal.owner == ::getpid() && ::fstat(journal.journal.get(), &info) == 0 && info.st_nlink == 1 &&
                    stillAt(folder, journal.name, info))
                    return journal;
            }
        }
        return make(folder);
    }
    static void give(const std::string& folder, ProcessJournal journal) {
        ProcessJournals& journals = instance();
        const std::lock_guard<std::mutex> lock(journals.m_mutex);
        journals.m_journals.try_emplace(folder, std::move(journal));
    }

private:
    ~ProcessJournals() {
        for (const auto& [folder, journal] : m_journals)
            if (journal.owner == ::getpid())
                ::unlink((folder + "/" + journal.name).c_str());
    }
    static ProcessJournals& instance() {
        static ProcessJournals journals;
        return journals;
    }
    static bool stillAt(const std::string& folder, const std::string& name, const struct stat& info) {
        const Descriptor journals = openJournalFolder(folder);
        return journals && identityAt(journals.get(), name) == identityOf(info);
    }
    static ProcessJournal make(const std::string& folder) {
        ProcessJournal journal;
        journal.owner = ::getpid();
        Descriptor journals = openJournalFolder(folder);
        if (!journals && errno == ENOENT && makeFolder(folder))
            journals = openJournalFolder(folder);
        if (!journals)
            return journal;
        const int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
        for (int tries = 0; tries < 100 && !journal.journal; ++tries) {
            journal.name = "p" + std::to_string(journal.owner) + "-" + std::to_string(tries);
            journal.journal = Descriptor(::openat(journals.get(), journal.name.c_str(), flags, 0600));
            if (!journal.journal && errno != EEXIST)
                break;
        }
        if (journal.journal && ::flock(journal.journal.get(), LOCK_EX | LOCK_NB) != 0)
            journal.journal.reset();
        return journal;
    }
    // The folder is the network owner's alone, as its database is, whatever the umask.
    static bool makeFolder(const std::string& path) {
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        const Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        if (!folder || ::fstat(folder.get(), &info) != 0)
            return false;
        return (info.st_mode & 07777) == 0700 || info.st_uid != ::geteuid() || ::fchmod(folder.get(), 0700) == 0;
    }

    std::mutex m_mutex;
    std::map<std::string, ProcessJournal> m_journals;
};

// What a salvage in flight has promised, in its process's journal in the volume's salvage area
// from just before the kept bytes leave their name until the record's change is committed: the
// deleted file, the entry it makes, the real file it fills (relative to the volume's folder)
// and the identity of the file that takes that name. Written only under the database's write
// lock, and settled only under it, so a live salvage never meets another call's settling of
// it. A salvage killed in between leaves it behind, and the next call on the volume, or on the
// file, settles it (settleInterruptedSalvages): the real file with that identity means the
// bytes arrived and the record's change is made again; anything else means they never did,
// the kept bytes go back to their name and a half-made copy is removed. Either way the deleted
// file or the restored file is whole. A journal is input like any other: it is acted on only
// where it names what the salvage of its own record could have made, and the kept bytes show
// that the salvage began.
class SalvageJournal {
public:
    SalvageJournal(const std::string& salvageRoot, std::int64_t deletedId)
        : m_folder(salvageRoot + "/" + kFolder), m_id(deletedId) {}
    // A journal still said is left so: what it says is for a settling to finish.
    ~SalvageJournal() {
        if (!m_written)
            clear();
    }
    SalvageJournal(const SalvageJournal&) = delete;
    SalvageJournal& operator=(const SalvageJournal&) = delete;

    static constexpr const char* kFolder = "salvaging";
    // Two paths and three numbers fit many times over; anything larger is no journal.
    static constexpr std::size_t kLongest = 16384;

    // Writes what this salvage promises, replacing what it said before (the copy's identity
    // after the kept file's); false with errno set.
    bool write(const std::string& entryPath, const std::string& hostRelative, const FileIdentity& identity) {
        if (!m_process.journal)
            m_process = ProcessJournals::take(m_folder);
        if (!m_process.journal)
            return false;
        std::string text = std::to_string(m_id) + '\0' + entryPath + '\0' + hostRelative + '\0' +
                           std::to_string(identity.device) + '\0' + std::to_string(identity.inode) + '\0';
        if (text.size() < m_process.length)
            text.append(m_process.length - text.size(), '\0');
        if (!writeAllAtStart(m_process.journal.get(), text))
            return false;
        m_process.length = text.size();
        m_written = true;
        return true;
    }
    // The salvage is committed: what the journal says is done, and settling it would change
    // nothing. Cleared, it asks nothing of the calls that follow (see nothingToSettle); it
    // stays the process's for its next salvage.
    void finish() {
        if (m_written && ::pwrite(m_process.journal.get(), "", 1, 0) != 1)
            CTrace::Debug("tvcDirectory: a done salvage's journal stays said: %s", std::strerror(errno));
        m_written = false;
        if (m_process.journal)
            ProcessJournals::give(m_folder, std::move(m_process));
    }
    // The salvage is undone: the journal says nothing any more.
    void clear() {
        if (m_written && ::pwrite(m_process.journal.get(), "", 1, 0) == 1)
            m_written = false;
        if (m_process.journal && !m_written)
            ProcessJournals::give(m_folder, std::move(m_process));
    }
    bool written() const { return m_written; }

    struct Entry {
        std::int64_t id = 0;
        std::string entryPath;
        std::string hostRelative;
        FileIdentity identity;
    };
    // The id, the two paths and the two numbers, each ending in a NUL, and nothing after them
    // but the NULs of a longer text written before; a journal that an older version named
    // after its file holds the four fields after the id. None for anything else, a cleared
    // journal too.
    static std::optional<Entry> parse(const std::string& text, const std::string& name) {
        std::vector<std::string> fields;
        std::string::size_type start = 0;
        for (std::string::size_type end;
             fields.size() < 5 && (end = text.find('\0', start)) != std::string::npos && end > start; start = end + 1)
            fields.push_back(text.substr(start, end - start));
        if (text.find_first_not_of('\0', start) != std::string::npos)
            return std::nullopt;
        if (fields.size() == 4)
            fields.insert(fields.begin(), name);
        if (fields.size() != 5)
            return std::nullopt;
        const auto number = [](const std::string& digits) -> std::optional<std::uint64_t> {
            std::uint64_t value = 0;
            const char* const end = digits.data() + digits.size();
            const std::from_chars_result parsed = std::from_chars(digits.data(), end, value);
            if (parsed.ec != std::errc() || parsed.ptr != end)
                return std::nullopt;
            return value;
        };
        const std::optional<std::int64_t> id = parseId(fields[0]);
        const std::optional<std::uint64_t> device = number(fields[3]);
        const std::optional<std::uint64_t> inode = number(fields[4]);
        if (!id || !device || !inode)
            return std::nullopt;
        return Entry{*id, fields[1], fields[2], FileIdentity{static_cast<dev_t>(*device), static_cast<ino_t>(*inode)}};
    }

private:
    std::string m_folder;
    std::int64_t m_id;
    ProcessJournal m_process;
    bool m_written = false;
};

// The record's change that completes a salvage: the deleted file becomes the entry, with the
// record's owner and times, on the real file that now holds its bytes (name in folder, which
// may be AT_FDCWD for a path; a link there is not followed).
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

// The names in a folder of the salvage area, open as folder.
std::vector<std::string> folderEntries(int folder) {
    std::vector<std::string> names;
    const int fd = ::dup(folder);
    if (fd < 0)
        return names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), &::closedir);
    if (!dir) {
        ::close(fd);
        return names;
    }
    ::rewinddir(dir.get());
    while (const dirent* entry = ::readdir(dir.get()))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    return names;
}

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

// Finishes or undoes the salvages of the volume that a killed process left half done (see
// SalvageJournal), and removes the cleared journals of processes that have ended. Takes the
// write lock only when there is any: one look at the folder otherwise. A journal is acted on
// only with the proof a salvage leaves on disk: the kept bytes are no longer at their name (in
// the directory, or aside while they are copied). One without it, or one that names anything
// but what its salvage could have made, changes nothing and is set aside; the journal of a live
// process is its own: it is settled again without change, never written or moved.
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

// What stops a copy of the kept bytes other than its new name taken: every name of the copy's
// (the last one tried), or their name aside in the salvage area.
struct CopyBlocked {
    std::string copyName;
    bool keptCopyLeft = false;
};

// Copies the kept bytes (another file system) in bounded chunks to a file of their own in the
// directory (folder), flushes them to the disk and only then gives them the new name, so the
// new name never shows a part of the file. The copy has no name until then where the file
// system can make such a file, so a kill leaves nothing behind; elsewhere it is made under a
// name of its own that must not exist yet, so no file of the user's is ever taken for it. The
// journal names the copy before it can take the name, and the kept bytes leave their name
// (for their name aside) before the copy can take the new one. When something else than the
// new name stops the copy, blocked says what.
KeptBytes copyKeptBytes(const std::string& from, const std::string& folder, const std::string& to,
                        std::int64_t deletedId, SalvageJournal& journal, const std::string& entryPath,
                        const std::string& hostRelative, CopyBlocked& blocked) {
    const Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in)
        return errno == ENOENT ? KeptBytes::Lost : KeptBytes::Untouched;
    Descriptor out;
    if (unnamedFilesAllowed())
        out = Descriptor(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644));
    else
        errno = EOPNOTSUPP;
    std::string named;
    if (!out && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        const std::string first = copyNameFor(deletedId);
        std::string name;
        for (int attempt = 0; attempt < kCopyNames && !out; ++attempt) {
            name = copyNameFor(first, attempt);
            named = folder + "/" + name;
            out = Descriptor(::open(named.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
            if (!out && errno != EEXIST)
                break;
        }
        if (!out && errno == EEXIST)
            blocked.copyName = name;
    }
    struct stat info {};
    if (!out || ::fstat(out.get(), &info) != 0)
        return KeptBytes::Untouched;
    const FileIdentity copy = identityOf(info);
    if (!journal.write(entryPath, hostRelative, copy))
        return KeptBytes::Untouched;
    const std::string aside = copyingNameFor(from);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) != 0) {
        const int saved = errno;
        // The copy, still empty, was made for nothing.
        if (!named.empty() && identityOf(named) == copy)
            ::unlink(named.c_str());
        blocked.keptCopyLeft = saved == EEXIST;
        errno = saved;
        return saved == ENOENT ? KeptBytes::Lost : KeptBytes::Untouched;
    }
    bool whole = true;
    bool first = true;
    char buffer[65536];
    while (whole) {
        const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            whole = n == 0;
            break;
        }
        if (!writeAll(out.get(), buffer, static_cast<std::size_t>(n))) {
            whole = false;
            break;
        }
        if (first)
            tvcStopPoint("salvage-copying");
        first = false;
    }
    whole = whole && ::fsync(out.get()) == 0;
    if (whole && named.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(out.get());
        whole = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0;
    } else if (whole) {
        whole = renameNoReplace(named, to);
    }
    if (whole)
        return KeptBytes::Copied;
    const int saved = errno;
    if (!named.empty() && identityOf(named) == copy)
        ::unlink(named.c_str());
    ::rename(aside.c_str(), from.c_str());
    errno = saved;
    return KeptBytes::Untouched;
}

// A purge in flight says which deleted file it purges in a mark of its process in this folder of
// the volume's salvage area, one file per process, made, locked (flock) and removed at the
// process's end as its salvage journals are (ProcessJournals): the file's id, written before the
// record goes and cleared once the kept bytes are gone, in place, so a purge makes and removes no
// file for its mark. A purge killed after its commit leaves the kept bytes without a record; the
// mark of a process that has ended then says which bytes are no record's, to the next call on
// the volume (finishInterruptedPurges).
constexpr const char* kPurgingFolder = "purging";
// The id in decimal, then NULs; a cleared mark's first byte is NUL.
constexpr std::size_t kPurgeMarkSize = 24;

class PurgeMark {
public:
    explicit PurgeMark(const std::string& salvageRoot) : m_folder(salvageRoot + "/" + kPurgingFolder) {}
    ~PurgeMark() {
        if (m_process.journal)
            ProcessJournals::give(m_folder, std::move(m_process));
    }
    PurgeMark(const PurgeMark&) = delete;
    PurgeMark& operator=(const PurgeMark&) = delete;

    // Says the purge of deletedId. Where it cannot (traced), the purge goes on as it would without.
    void say(std::int64_t deletedId) {
        if (!m_process.journal)
            m_process = ProcessJournals::take(m_folder);
        char text[kPurgeMarkSize] = {};
        std::to_string(deletedId).copy(text, sizeof text - 1);
        if (!m_process.journal || ::pwrite(m_process.journal.get(), text, sizeof text, 0) != sizeof text)
            CTrace::Warning("tvcDirectory: the purge of %lld is not marked: %s", static_cast<long long>(deletedId),
                            std::strerror(errno));
        else
            m_said = true;
    }
    // The kept bytes are gone: the mark says nothing any more.
    void clear() {
        if (m_said && ::pwrite(m_process.journal.get(), "", 1, 0) == 1)
            m_said = false;
    }

    // What a mark says: a deleted file's id, or nothing (cleared); none for what is no mark.
    static std::optional<std::optional<std::int64_t>> parse(const std::string& text) {
        const std::string::size_type end = std::min(text.find('\0'), text.size());
        if (text.size() > kPurgeMarkSize || text.find_first_not_of('\0', end) != std::string::npos)
            return std::nullopt;
        if (end == 0)
            return std::optional<std::int64_t>();
        const std::optional<std::int64_t> id = parseId(text.substr(0, end));
        if (!id)
            return std::nullopt;
        return id;
    }

private:
    std::string m_folder;
    ProcessJournal m_process;
    bool m_said = false;
};

// Whether a name is one that ProcessJournals gives a process's file: "p", its process id, "-"
// and a number.
bool isProcessFileName(const std::string& name) {
    const std::string::size_type dash = name.find('-');
    const auto digits = [](const std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    };
    return name.size() > 1 && name[0] == 'p' && dash != std::string::npos && digits(name.substr(1, dash - 1)) &&
           digits(name.substr(dash + 1));
}

// Finishes the purges of the volume that a killed process left half done (see PurgeMark): the
// kept bytes whose record is gone are removed, then the mark; a mark whose record is still
// there (its purge never committed) is removed alone. The mark of a live process is that
// process's to finish, and anything that is no mark is none of this. Takes the write lock only
// when an ended process's mark says a file: one look at the folder otherwise.
void finishInterruptedPurges(const tvcEntryPath& volume) {
    simnet::Store& store = bcpNetwork::store();
    const std::string folderPath =
        store.salvageRoot(volume.getServerName(), volume.getVolumeName()) + "/" + kPurgingFolder;
    const int opened = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (opened < 0)
        return;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(opened), &::closedir);
    if (!dir) {
        ::close(opened);
        return;
    }
    const int folder = ::dirfd(dir.get());
    struct Ended {
        std::string name;
        Descriptor mark; // locked, so no other call acts on it meanwhile
        FileIdentity identity;
        std::optional<std::int64_t> id;
    };
    std::vector<Ended> ended;
    bool anySaid = false;
    // Each look costs a few calls of the system only: a purge looks before every file.
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if ((entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) || !isProcessFileName(name))
            continue;
        Descriptor mark(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (!mark || ::flock(mark.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(mark.get(), &info) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        const std::optional<std::string> text = readSmallFile(mark.get(), kPurgeMarkSize);
        const std::optional<std::optional<std::int64_t>> said = text ? PurgeMark::parse(*text) : std::nullopt;
        if (!said)
            continue;
        anySaid = anySaid || said->has_value();
        ended.push_back(Ended{name, std::move(mark), identityOf(info), *said});
    }
    const auto remove = [&](const Ended& mark) {
        if (regularFileAt(folder, mark.name) == mark.identity)
            ::unlinkat(folder, mark.name.c_str(), 0);
    };
    // A cleared mark asks nothing of the network.
    if (!anySaid) {
        for (const Ended& mark : ended)
            remove(mark);
        return;
    }
    store.transaction([&] {
        for (const Ended& mark : ended) {
            if (mark.id && !store.queryOne("SELECT 1 FROM deleted_files WHERE id = ?1", {*mark.id})) {
                const std::string kept = store.salvagePath(volume.getServerName(), volume.getVolumeName(), *mark.id);
                if (::unlink(kept.c_str()) != 0 && errno != ENOENT) {
                    CTrace::Warning("tvcDirectory: the bytes of the purged file %s stay behind: %s", kept.c_str(),
                                    std::strerror(errno));
                    continue;
                }
            }
            remove(mark);
        }
    });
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
    tvcEntryPath path = resolve(entryPath);
    if (!path.isDirectory())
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
    finishInterruptedPurges(directory);
    // A salvage of this file cut short is settled first: its bytes may be in the folder already.
    // Such a salvage took the kept bytes from their name.
    if (!identityOf(
            bcpNetwork::store().salvagePath(directory.getServerName(), directory.getVolumeName(), file.getSequence())))
        settleInterruptedSalvages(directory);
    // The checks share one read; the removal below ends it.
    simnet::Store::ReadScope reads(bcpNetwork::store());
    injectedFault("PurgeDeletedFile");
    resolve(directory.toString());
    requireRights(directory, absRights::Erase, "purge the deleted files of");
    simnet::Store& store = bcpNetwork::store();
    // The mark says which kept bytes a kill after the commit would leave without a record. It
    // needs no lock of the network's: no other call acts on the mark of a process that lives.
    PurgeMark mark(store.salvageRoot(directory.getServerName(), directory.getVolumeName()));
    mark.say(file.getSequence());
    tvcStopPoint("purge-marked");
    const int removed = store.exec("DELETE FROM deleted_files WHERE id = ?1 AND volume_id = ?2 AND directory = ?3",
                                   {file.getSequence(), directory.getVolumeId(), directory.getPath()});
    if (removed == 0) {
        mark.clear();
        FAIL(INVALID_PATH, "[" + directory.toString() + "] holds no deleted file " + file.getFileName() + " (" +
                               std::to_string(file.getSequence()) + ")");
    }
    const std::string bytes =
        store.salvagePath(directory.getServerName(), directory.getVolumeName(), file.getSequence());
    tvcStopPoint("purge-committed");
    if (::unlink(bytes.c_str()) != 0 && errno != ENOENT) {
        // The mark stays said: should this process end before its next purge, the next call
        // on the volume tries again.
        CTrace::Warning("tvcDirectory: the bytes of the purged file %s stay behind: %s", bytes.c_str(),
                        std::strerror(errno));
        return;
    }
    mark.clear();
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
        const std::optional<FileIdentity> keptIdentity = identityOf(salvaged);
        if (!keptIdentity && !settled) {
            keptAway = true;
            return KeptBytes::Untouched;
        }
        if (!keptIdentity)
            FAIL(IO_FAILURE, "The salvage area has lost the bytes of " + file.getFileName());
        const tvcEntryPath target = directory.child(name);
        // Looked for in the folder just found, not again from the volume root.
        if (tvcEntryPath::findHostChild(*folder, folderSeen, name))
            FAIL(FILE_NAME_EXISTS, "[" + target.toString() + "] exists already");
        const std::string hostFile = *folder + "/" + name;
        const std::string volumeRoot = directory.getVolumeRoot();
        const std::string hostRelative = hostFile.substr(volumeRoot.size() + 1);

        if (!journal.write(target.getPath(), hostRelative, *keptIdentity))
            FAIL(IO_FAILURE, "Cannot write [" + target.toString() + "]: " + std::strerror(errno));
        tvcStopPoint("salvage-moving");
        // A rename is one step and never replaces a name taken meanwhile; across file systems
        // (or where the file system cannot rename so) the bytes are copied.
        KeptBytes kept = KeptBytes::Untouched;
        CopyBlocked blocked;
        if (::renameat2(AT_FDCWD, salvaged.c_str(), AT_FDCWD, hostFile.c_str(), RENAME_NOREPLACE) == 0)
            kept = KeptBytes::Moved;
        else if (errno == EXDEV || errno == EINVAL || errno == ENOSYS)
            kept = copyKeptBytes(salvaged, *folder, hostFile, file.getSequence(), journal, target.getPath(),
                                 hostRelative, blocked);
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
            if (saved == EEXIST)
                FAIL(FILE_NAME_EXISTS, "[" + target.toString() + "] exists already");
            FAIL(IO_FAILURE, "Cannot write [" + target.toString() + "]: " + std::strerror(saved));
        }
        tvcStopPoint("salvage-moved");
        try {
            commitSalvaged(store, *row, directory.getVolumeId(), target.getPath(), AT_FDCWD, hostFile);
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
    resolve(directory.toString());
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
    return resolve(entryPath).exists();
}

} // namespace BFS
