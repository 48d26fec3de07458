#include "tvcProcessJournals.h"

#include "tvcProcessId.h"
#include "tvcStopPoint.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace BFS {

ProcessJournal ProcessJournals::take(const std::string& folder, const FolderChanges::Stamp* seen) {
    ProcessJournals& journals = instance();
    {
        const std::lock_guard<std::mutex> lock(journals.m_mutex);
        const auto found = journals.m_journals.find(folder);
        if (found != journals.m_journals.end()) {
            ProcessJournal journal = std::move(found->second);
            journals.m_journals.erase(found);
            // A settling removes the journal of a process that ended; the network may even
            // have been made anew, its folders with it, or the folder moved away: the
            // journal is written only where the next settling looks for it. Looked for only
            // when a name in the folder changed since it was last found there.
            if (journal.owner == tvcCurrentProcessId()) {
                const FolderChanges::Stamp now = seen ? *seen : FolderChanges::of(folder);
                if (now.value != 0 && now.value == journal.checked)
                    return journal;
                struct stat info {};
                if (!now.missing && ::fstat(journal.journal.get(), &info) == 0 && info.st_nlink == 1 &&
                    stillAt(folder, journal.name, info)) {
                    journal.checked = now.value;
                    return journal;
                }
            }
        }
    }
    return make(folder);
}

void ProcessJournals::give(const std::string& folder, ProcessJournal journal) {
    ProcessJournals& journals = instance();
    const std::lock_guard<std::mutex> lock(journals.m_mutex);
    journals.m_journals.try_emplace(folder, std::move(journal));
}

bool ProcessJournals::isOwn(const std::string& folder, const std::string& name) {
    ProcessJournals& journals = instance();
    const std::lock_guard<std::mutex> lock(journals.m_mutex);
    const auto found = journals.m_journals.find(folder);
    return found != journals.m_journals.end() && found->second.owner == tvcCurrentProcessId() &&
           found->second.name == name;
}

ProcessJournals::~ProcessJournals() {
    for (const auto& [folder, journal] : m_journals)
        if (journal.owner == tvcCurrentProcessId())
            ::unlink((folder + "/" + journal.name).c_str());
}

ProcessJournals& ProcessJournals::instance() {
    static ProcessJournals journals;
    return journals;
}

bool ProcessJournals::stillAt(const std::string& folder, const std::string& name, const struct stat& info) {
    const Descriptor journals = openJournalFolder(folder);
    return journals && identityAt(journals.get(), name) == identityOf(info);
}

ProcessJournal ProcessJournals::make(const std::string& folder) {
    ProcessJournal journal;
    journal.owner = tvcCurrentProcessId();
    Descriptor journals = openJournalFolder(folder);
    if (!journals && errno == ENOENT && makeFolder(folder))
        journals = openJournalFolder(folder);
    if (!journals)
        return journal;
    // The file is locked before it has its name: whoever finds it by its name finds it held, so
    // no settling takes it for an ended process's and no look holds it when it is locked here.
    const std::string unnamed = "p" + std::to_string(journal.owner) + ".new";
    Descriptor made;
    if (unnamedFilesAllowed())
        made = Descriptor(::openat(journals.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    else
        errno = EOPNOTSUPP;
    const bool named = !made && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL);
    if (named) {
        // A file system that makes no file without one: a name no settling reads, which a
        // killed process of the same id may have left.
        const int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
        made = Descriptor(::openat(journals.get(), unnamed.c_str(), flags, 0600));
        if (!made && errno == EEXIST && ::unlinkat(journals.get(), unnamed.c_str(), 0) == 0)
            made = Descriptor(::openat(journals.get(), unnamed.c_str(), flags, 0600));
    }
    tvcStopPoint("process-file-made");
    if (!made || ::flock(made.get(), LOCK_EX | LOCK_NB) != 0) {
        if (made && named)
            ::unlinkat(journals.get(), unnamed.c_str(), 0);
        return journal;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(made.get());
    for (int tries = 0; tries < 100; ++tries) {
        journal.name = "p" + std::to_string(journal.owner) + "-" + std::to_string(tries);
        const bool given =
            named ? renameNoReplace(journals.get(), unnamed, journal.name)
                  : ::linkat(AT_FDCWD, self.c_str(), journals.get(), journal.name.c_str(), AT_SYMLINK_FOLLOW) == 0;
        if (given) {
            journal.journal = std::move(made);
            return journal;
        }
        if (errno != EEXIST)
            break;
    }
    const int saved = errno;
    if (named)
        ::unlinkat(journals.get(), unnamed.c_str(), 0);
    errno = saved;
    return journal;
}

bool ProcessJournals::makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    const Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!folder || ::fstat(folder.get(), &info) != 0)
        return false;
    return (info.st_mode & 07777) == 0700 || info.st_uid != ::geteuid() || ::fchmod(folder.get(), 0700) == 0;
}

Descriptor openJournalFolder(const std::string& path) {
    Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (folder && (::fstat(folder.get(), &info) != 0 || info.st_uid != ::geteuid())) {
        folder.reset();
        errno = EACCES;
    }
    return folder;
}

bool isProcessFileName(const std::string& name) {
    const std::string::size_type dash = name.find('-');
    const auto digits = [](const std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    };
    return name.size() > 1 && name[0] == 'p' && dash != std::string::npos && digits(name.substr(1, dash - 1)) &&
           digits(name.substr(dash + 1));
}

std::optional<std::int64_t> parseId(const std::string& text) {
    std::int64_t id = 0;
    const char* const end = text.data() + text.size();
    const std::from_chars_result parsed = std::from_chars(text.data(), end, id);
    if (parsed.ec != std::errc() || parsed.ptr != end || id <= 0 || std::to_string(id) != text)
        return std::nullopt;
    return id;
}

} // namespace BFS
