#include "tvcFolderChanges.h"

#include "tvcProcessId.h"

#include <climits>
#include <cstddef>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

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
        if (!usable())
            return stamp;
        drain();
        const auto found = m_folders.find(path);
        if (found != m_folders.end()) {
            if (found->second.device == seen.st_dev && found->second.inode == seen.st_ino) {
                stamp.value = found->second.value;
                return stamp;
            }
            // Another folder at the path now: the one watched is none of its business.
            forget(found);
        }
        if (m_folders.size() >= kMostFolders)
            return stamp;
        const int watch = ::inotify_add_watch(m_fd, path.c_str(), kChanges | IN_ONLYDIR | IN_DONT_FOLLOW);
        // Two paths to one folder share a watch; neither is told apart, so neither is watched.
        if (watch < 0 || m_byWatch.count(watch) != 0)
            return stamp;
        // The watch is of what the path led to when it was added: that must be the folder seen.
        struct stat watched {};
        if (::fstatat(AT_FDCWD, path.c_str(), &watched, AT_SYMLINK_NOFOLLOW) != 0 || watched.st_dev != seen.st_dev ||
            watched.st_ino != seen.st_ino) {
            ::inotify_rm_watch(m_fd, watch);
            return stamp;
        }
        m_byWatch[watch] = path;
        m_folders[path] = Folder{watch, seen.st_dev, seen.st_ino, ++m_last};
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

    ~Watches() {
        if (m_fd >= 0 && m_pid == tvcCurrentProcessId())
            ::close(m_fd);
    }

    bool usable() {
        // A child of fork shares the parent's notes: reading them would take them from the
        // parent. It starts over with its own; the stamps go on counting, so none repeats.
        if (m_fd >= 0 && m_pid != tvcCurrentProcessId()) {
            ::close(m_fd);
            m_fd = -1;
            m_failed = false;
            m_folders.clear();
            m_byWatch.clear();
        }
        if (m_fd < 0 && !m_failed) {
            m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            m_pid = tvcCurrentProcessId();
            m_failed = m_fd < 0;
        }
        return m_fd >= 0;
    }

    void forget(std::map<std::string, Folder>::iterator folder) {
        ::inotify_rm_watch(m_fd, folder->second.watch);
        m_byWatch.erase(folder->second.watch);
        m_folders.erase(folder);
    }

    void drain() {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                return;
            // A read hands over every note waiting while the next one fits: one that left room
            // for the longest note emptied the queue.
            const bool emptied =
                static_cast<std::size_t>(length) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    // Notes were lost: no folder can be said unchanged.
                    while (!m_folders.empty())
                        forget(m_folders.begin());
                    continue;
                }
                const auto watched = m_byWatch.find(event->wd);
                if (watched == m_byWatch.end())
                    continue;
                const auto folder = m_folders.find(watched->second);
                if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))
                    forget(folder);
                else
                    folder->second.value = ++m_last;
            }
            if (emptied)
                return;
        }
    }

    std::mutex m_mutex;
    int m_fd = -1;
    pid_t m_pid = 0;
    bool m_failed = false;
    std::uint64_t m_last = 0;
    std::map<std::string, Folder> m_folders;
    std::map<int, std::string> m_byWatch;
};

} // namespace

FolderChanges::Stamp FolderChanges::of(const std::string& folder) {
    return Watches::instance().of(folder);
}

} // namespace BFS
