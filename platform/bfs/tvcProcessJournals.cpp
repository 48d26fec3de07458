#include "tvcProcessJournals.h"

#include "CTrace.h"
#include "tvcProcessId.h"
#include "tvcStopPoint.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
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
    Descriptor journals = openJournalFolder(folder, &journal.failure);
    if (!journals && errno == ENOENT && makeFolder(folder, journal.failure))
        journals = openJournalFolder(folder, &journal.failure);
    if (!journals)
        return journal;
    // An unnamed file this process cannot name after all (/proc gone since it looked) is dropped
    // for one made under a name.
    const bool unnamed = unnamedFilesAllowed();
    if (!makeIn(journals.get(), folder, !unnamed, journal) && unnamed && errno != EEXIST)
        makeIn(journals.get(), folder, true, journal);
    return journal;
}

bool ProcessJournals::makeIn(int journals, const std::string& folder, bool named, ProcessJournal& journal) {
    const auto failed = [&](const std::string& step) {
        const int saved = errno;
        journal.failure = step + ": " + std::strerror(saved);
        errno = saved;
        return false;
    };
    // The file is locked before it has its name: whoever finds it by its name finds it held, so
    // no settling takes it for an ended process's and no look holds it when it is locked here.
    const std::string beingMade = "p" + std::to_string(journal.owner) + ".new";
    Descriptor made;
    if (!named) {
        made = Descriptor(::openat(journals, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        named = !made && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL);
    }
    if (named) {
        // A file system that makes no file without one: a name no settling reads, which a
        // killed process of the same id may have left (or a settling removes once it has ended).
        const int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
        made = Descriptor(::openat(journals, beingMade.c_str(), flags, 0600));
        if (!made && errno == EEXIST && ::unlinkat(journals, beingMade.c_str(), 0) == 0)
            made = Descriptor(::openat(journals, beingMade.c_str(), flags, 0600));
    }
    if (!made)
        return failed("cannot make a file in " + folder);
    tvcStopPoint("process-file-made");
    const auto dropMade = [&] {
        const int saved = errno;
        if (named)
            ::unlinkat(journals, beingMade.c_str(), 0);
        errno = saved;
    };
    if (::flock(made.get(), LOCK_EX | LOCK_NB) != 0) {
        failed("cannot lock its file in " + folder);
        dropMade();
        return false;
    }
    for (int tries = 0; tries < 100; ++tries) {
        journal.name = "p" + std::to_string(journal.owner) + "-" + std::to_string(tries);
        const bool given = named ? renameNoReplace(journals, beingMade, journal.name)
                                 : nameUnnamedFile(made.get(), journals, journal.name);
        if (given) {
            journal.journal = std::move(made);
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    failed("cannot name its file in " + folder);
    journal.name.clear();
    dropMade();
    return false;
}

bool ProcessJournals::makeFolder(const std::string& path, std::string& failure) {
    const std::string::size_type slash = path.rfind('/');
    const std::string area = path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    const Descriptor parent(::open(area.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!parent || ::fstat(parent.get(), &info) != 0) {
        failure = "cannot open the folder " + area + ": " + std::strerror(errno);
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        failure = "the folder " + path + " is missing, and is made by the network's owner alone";
        errno = EACCES;
        return false;
    }
    if (::mkdirat(parent.get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
        failure = "cannot make the folder " + path + ": " + std::strerror(errno);
        return false;
    }
    const Descriptor folder(::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder || ::fstat(folder.get(), &info) != 0)
        return true; // what is there now is named by the open that follows
    if ((info.st_mode & 07777) != 0700 && info.st_uid == ::geteuid() && ::fchmod(folder.get(), 0700) != 0) {
        failure = "cannot keep the folder " + path + " to its owner: " + std::strerror(errno);
        return false;
    }
    return true;
}

Descriptor openJournalFolder(const std::string& path, std::string* failure) {
    Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder && failure) {
        const int saved = errno;
        *failure = "cannot open the folder " + path + ": " + std::strerror(saved);
        errno = saved;
    }
    struct stat info {};
    if (folder && (::fstat(folder.get(), &info) != 0 || info.st_uid != ::geteuid())) {
        folder.reset();
        if (failure)
            *failure = "the folder " + path + " is another user's";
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

bool settleFileBeingMade(int folder, const std::string& name) {
    static const std::string suffix = ".new";
    if (name.size() <= suffix.size() + 1 || name[0] != 'p' ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string digits = name.substr(1, name.size() - suffix.size() - 1);
    pid_t process = 0;
    const std::from_chars_result parsed = std::from_chars(digits.data(), digits.data() + digits.size(), process);
    if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size() || process <= 0)
        return false;
    // Its process is looked for only once the file is known as the user's own.
    struct stat info {};
    if (process == tvcCurrentProcessId() || ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || ::kill(process, 0) == 0 || errno != ESRCH)
        return true;
    // The same file still: a process given the same id since would have made another.
    if (regularFileAt(folder, name) == identityOf(info))
        ::unlinkat(folder, name.c_str(), 0);
    return true;
}

void setAside(int folder, const std::string& folderPath, const std::string& name) {
    for (int tries = 0; tries < 100; ++tries) {
        const std::string aside = name + ".aside" + (tries > 0 ? "-" + std::to_string(tries) : std::string());
        bool moved = ::renameat2(folder, name.c_str(), folder, aside.c_str(), RENAME_NOREPLACE) == 0;
        // A file system that cannot rename so: a second name, then the first one goes.
        if (!moved && (errno == EINVAL || errno == ENOSYS) &&
            ::linkat(folder, name.c_str(), folder, aside.c_str(), 0) == 0)
            moved = ::unlinkat(folder, name.c_str(), 0) == 0;
        if (moved) {
            CTrace::Warning("tvcDirectory: %s/%s is set aside as %s", folderPath.c_str(), name.c_str(), aside.c_str());
            return;
        }
        if (errno != EEXIST)
            break;
    }
    CTrace::Warning("tvcDirectory: %s/%s cannot be set aside: %s", folderPath.c_str(), name.c_str(),
                    std::strerror(errno));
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
