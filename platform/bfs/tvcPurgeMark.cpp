#include "tvcPurgeMark.h"

#include "CTrace.h"
#include "bcpNetwork.h"
#include "simnetStore.h"
#include "tvcFolderChanges.h"
#include "tvcProcessId.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace BFS {

using BCP::bcpNetwork;

namespace {

// The folders of marks whose last look found no file of a mark's name but this process's own,
// with their stamp then (FolderChanges): a process's mark is made, and its name taken, before it
// says anything, so until a name in the folder changes there is nothing new in it to act on. A
// folder that holds another process's mark, live or not, or anything else of a mark's name, is
// looked at on every call.
class CleanFolders {
public:
    static bool holds(const std::string& folder, std::uint64_t stamp) {
        CleanFolders& clean = instance();
        const std::lock_guard<std::mutex> lock(clean.m_mutex);
        const auto found = clean.m_folders.find(folder);
        return found != clean.m_folders.end() && found->second.first == tvcCurrentProcessId() &&
               found->second.second == stamp;
    }
    static void set(const std::string& folder, std::uint64_t stamp, bool clean) {
        CleanFolders& folders = instance();
        const std::lock_guard<std::mutex> lock(folders.m_mutex);
        if (clean && stamp != 0)
            folders.m_folders[folder] = {tvcCurrentProcessId(), stamp};
        else
            folders.m_folders.erase(folder);
    }

private:
    static CleanFolders& instance() {
        static CleanFolders folders;
        return folders;
    }
    std::mutex m_mutex;
    std::map<std::string, std::pair<pid_t, std::uint64_t>> m_folders;
};

} // namespace

FolderChanges::Stamp finishInterruptedPurges(const tvcEntryPath& volume) {
    simnet::Store& store = bcpNetwork::store();
    const std::string folderPath =
        store.salvageRoot(volume.getServerName(), volume.getVolumeName()) + "/" + kPurgingFolder;
    // Taken before the look: a change while it reads the folder makes the next call look again.
    const FolderChanges::Stamp stamp = FolderChanges::of(folderPath);
    if (stamp.missing || (stamp.value != 0 && CleanFolders::holds(folderPath, stamp.value)))
        return stamp;
    // Marks are the user's own, in a folder of the user's own, as journals are.
    const int opened = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat folderInfo {};
    if (opened >= 0 && (::fstat(opened, &folderInfo) != 0 || folderInfo.st_uid != ::geteuid())) {
        ::close(opened);
        return stamp;
    }
    if (opened < 0)
        return stamp;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(opened), &::closedir);
    if (!dir) {
        ::close(opened);
        return stamp;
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
    bool othersSeen = false;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (settleFileBeingMade(folder, name)) {
            othersSeen = true;
            continue;
        }
        if (!isProcessFileName(name) || ProcessJournals::isOwn(folderPath, name))
            continue;
        othersSeen = true;
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        Descriptor mark(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (!mark || ::flock(mark.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(mark.get(), &info) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        const std::optional<std::string> text = readSmallFile(mark.get(), kPurgeMarkSize);
        std::optional<std::optional<std::int64_t>> said = text ? PurgeMark::parse(*text) : std::nullopt;
        if (!said)
            continue;
        // Kept bytes that are gone stay gone: a deleted file's id is never given again, and a
        // salvage that puts bytes back at their name does so while their record is there. What
        // is no file of kept bytes there (a folder, a link) is none of a purge's to remove.
        struct stat kept {};
        if (*said &&
            ::lstat(store.salvagePath(volume.getServerName(), volume.getVolumeName(), **said).c_str(), &kept) != 0)
            said->reset();
        if (*said && !S_ISREG(kept.st_mode)) {
            if (regularFileAt(folder, name) == identityOf(info))
                setAside(folder, folderPath, name);
            continue;
        }
        anySaid = anySaid || said->has_value();
        ended.push_back(Ended{name, std::move(mark), identityOf(info), *said});
    }
    const auto remove = [&](const Ended& mark) {
        if (regularFileAt(folder, mark.name) == mark.identity)
            ::unlinkat(folder, mark.name.c_str(), 0);
    };
    CleanFolders::set(folderPath, stamp.value, !othersSeen);
    // A cleared mark asks nothing of the network.
    if (!anySaid) {
        for (const Ended& mark : ended)
            remove(mark);
        return stamp;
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
    return stamp;
}

} // namespace BFS
