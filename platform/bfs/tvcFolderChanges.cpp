#include "tvcFolderChanges.h"

#include "tvcFolderWatcher.h"

#include <cstddef>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>

namespace BFS {

namespace {

// What changes a folder's stamp: a name made, removed or renamed in it; the folder's own owner or
// mode; the folder removed or moved. Writes into its files do not: a process's mark or journal is
// rewritten in place, and only a new name can bring anything new to act on.
constexpr std::uint32_t kChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// A process watches the salvage areas of the volumes it works on: a few folders each.
constexpr std::size_t kMostFolders = 64;

class Watches {
public:
    static Watches& instance() {
        static Watches watches;
        return watches;
    }

    FolderChanges::Stamp of(const std::string& path) {
        FolderChanges::Stamp stamp;
        struct stat seen {};
        if (::fstatat(AT_FDCWD, path.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(seen.st_mode)) {
            stamp.missing = true;
            return stamp;
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_watcher.usable())
            return stamp;
        m_watcher.drain([this](Folder& folder, const inotify_event&) { folder.value = ++m_last; });
        const auto found = m_watcher.folders().find(path);
        if (found != m_watcher.folders().end()) {
            if (found->second.device == seen.st_dev && found->second.inode == seen.st_ino) {
                stamp.value = found->second.value;
                return stamp;
            }
            // Another folder at the path now: the one watched is none of its business.
            m_watcher.forget(found);
        }
        if (m_watcher.folders().size() >= kMostFolders)
            return stamp;
        const int watch = m_watcher.watch(path, kChanges | IN_ONLYDIR | IN_DONT_FOLLOW);
        if (watch < 0)
            return stamp;
        // The watch is of what the path led to when it was added: that must be the folder seen.
        struct stat watched {};
        if (::fstatat(AT_FDCWD, path.c_str(), &watched, AT_SYMLINK_NOFOLLOW) != 0 || watched.st_dev != seen.st_dev ||
            watched.st_ino != seen.st_ino) {
            m_watcher.unwatch(watch);
            return stamp;
        }
        m_watcher.keep(path, Folder{watch, seen.st_dev, seen.st_ino, ++m_last});
        stamp.value = m_last;
        return stamp;
    }

private:
    struct Folder {
        int watch = -1;
        dev_t device = 0;
        ino_t inode = 0;
        std::uint64_t value = 0;
    };

    Watches() = default;

    std::mutex m_mutex;
    // The stamps go on counting in a child of fork, which starts its notes over: none repeats.
    std::uint64_t m_last = 0;
    FolderWatcher<Folder> m_watcher;
};

} // namespace

FolderChanges::Stamp FolderChanges::of(const std::string& folder) {
    return Watches::instance().of(folder);
}

} // namespace BFS
