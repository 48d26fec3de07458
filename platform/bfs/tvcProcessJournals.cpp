#include "tvcProcessJournals.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace BFS {

ProcessJournal ProcessJournals::take(const std::string& folder) {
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

void ProcessJournals::give(const std::string& folder, ProcessJournal journal) {
    ProcessJournals& journals = instance();
    const std::lock_guard<std::mutex> lock(journals.m_mutex);
    journals.m_journals.try_emplace(folder, std::move(journal));
}

ProcessJournals::~ProcessJournals() {
    for (const auto& [folder, journal] : m_journals)
        if (journal.owner == ::getpid())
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
