#pragma once

// The kernel's change notes (inotify) of a few folders, each known by its path, for a cache that
// must hear of every change made by any process before it answers. Folder is what the cache keeps
// of a folder; its member `watch` is the folder's watch. Not locked: the cache locks, or is kept
// by one thread.

#include "tvcProcessId.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace BFS {

template <class Folder> class FolderWatcher {
public:
    FolderWatcher() = default;
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;
    ~FolderWatcher() {
        if (m_fd >= 0 && m_pid == tvcCurrentProcessId())
            ::close(m_fd);
    }

    // Whether notes can be had, once the first question has opened them.
    bool usable() {
        // A child of fork shares the parent's notes: reading them would take them from the
        // parent. It closes its copy, which leaves the parent's open, and starts over with its own.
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

    std::map<std::string, Folder>& folders() { return m_folders; }
    const std::map<std::string, Folder>& folders() const { return m_folders; }

    // A new watch of what the path leads to now, not yet kept; -1 when none can be had, or when
    // another path kept leads to the same folder: the two are not told apart, so neither counts.
    // usable() must have said yes.
    int watch(const std::string& path, std::uint32_t changes) {
        const int watch = ::inotify_add_watch(m_fd, path.c_str(), changes);
        if (watch < 0 || m_byWatch.count(watch) != 0)
            return -1;
        return watch;
    }
    // A watch from watch() given up before it was kept.
    void unwatch(int watch) { ::inotify_rm_watch(m_fd, watch); }
    // Keeps folder (its watch from watch()) for the path.
    Folder& keep(const std::string& path, Folder folder) {
        m_byWatch[folder.watch] = path;
        return m_folders[path] = std::move(folder);
    }

    void forget(typename std::map<std::string, Folder>::iterator folder) {
        ::inotify_rm_watch(m_fd, folder->second.watch);
        m_byWatch.erase(folder->second.watch);
        m_folders.erase(folder);
    }

    // Reads every note waiting: changed(folder, event) for each change of a folder kept; a
    // folder removed or moved, or all of them when notes were lost, is forgotten.
    template <class Changed> void drain(Changed changed) {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                return;
            // A read hands over every note waiting while the next one fits: one that left room
            // for the longest note emptied the queue, and asking again would only say so.
            const bool emptied =
                static_cast<std::size_t>(length) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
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
                    changed(folder->second, *event);
            }
            if (emptied)
                return;
        }
    }

private:
    int m_fd = -1;
    pid_t m_pid = 0;
    bool m_failed = false;
    std::map<std::string, Folder> m_folders;
    std::map<int, std::string> m_byWatch;
};

} // namespace BFS
