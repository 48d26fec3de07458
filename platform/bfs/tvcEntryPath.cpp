#include "tvcEntryPath.h"

#include "bfsErrorCodes.h"
#include "simnetStore.h"
#include "tvcFolderWatcher.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <memory>
#include <strings.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace BFS {

namespace {

std::string foldCase(const std::string& name) {
    std::string folded = name;
    for (char& c : folded)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

// The names of the folders with many entries, by their case-folded spelling, kept
// current by the kernel's change notes (inotify) so that asking for a name that is
// not there does not read the whole folder each time: salvaging into a folder of
// thousands of files asks that for every file. Every change made by any process
// before a question is read from the notes before the question is answered.
class FolderIndex {
public:
    // Until a folder is indexed, every name it lacks reads it whole: a folder that fills up
    // file by file (a salvage) is read once per file until it reaches this size.
    static constexpr std::size_t LargeFolder = 64;
    static constexpr std::size_t MostFolders = 16;

    // The entries of the folder spelled like name ignoring case; nullopt when the
    // folder is not indexed (the caller reads it).
    // seen, when given, is what a look-up of the folder itself has just read.
    std::optional<std::vector<std::string>> spellings(const std::string& folder, const std::string& name,
                                                      const struct stat* seen = nullptr) {
        if (!m_watcher.usable())
            return std::nullopt;
        drain();
        const auto found = m_watcher.folders().find(folder);
        if (found == m_watcher.folders().end())
            return std::nullopt;
        // The path may name another folder now (a parent renamed): the watch follows its inode.
        struct stat info {};
        if (seen && S_ISDIR(seen->st_mode))
            info = *seen;
        else if (::stat(folder.c_str(), &info) != 0)
            info = {};
        if (!S_ISDIR(info.st_mode) || info.st_dev != found->second.device || info.st_ino != found->second.inode) {
            m_watcher.forget(found);
            return std::nullopt;
        }
        const auto names = found->second.names.find(foldCase(name));
        if (names == found->second.names.end())
            return std::vector<std::string>();
        return names->second;
    }

    // Whether the folder is indexed as far as this thread knows: the notes not read yet can
    // only end an index, which spellings() then finds.
    bool holds(const std::string& folder) const { return m_watcher.folders().count(folder) != 0; }

    // Reads the folder whole (read hands each name to its visitor); a large one is
    // then indexed: watched first and read once more, so no change falls in between.
    template <class Read> void readAndIndex(const std::string& folder, Read read) {
        std::size_t count = 0;
        read([&](const char*) { ++count; });
        if (count < LargeFolder || !m_watcher.usable() || m_watcher.folders().size() >= MostFolders)
            return;
        const int watch = m_watcher.watch(folder, IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                                      IN_MOVE_SELF | IN_ONLYDIR);
        if (watch < 0)
            return;
        struct stat info {};
        std::map<std::string, std::vector<std::string>> names;
        read([&](const char* entry) { add(names, entry); });
        if (::stat(folder.c_str(), &info) != 0) {
            m_watcher.unwatch(watch);
            return;
        }
        m_watcher.keep(folder, Folder{watch, info.st_dev, info.st_ino, std::move(names)});
        // Changes made while the folder was read are in the notes: applied now, twice at worst.
        drain();
    }

private:
    struct Folder {
        int watch = -1;
        dev_t device = 0;
        ino_t inode = 0;
        std::map<std::string, std::vector<std::string>> names;
    };

    static void add(std::map<std::string, std::vector<std::string>>& names, const std::string& name) {
        std::vector<std::string>& spellings = names[foldCase(name)];
        if (std::find(spellings.begin(), spellings.end(), name) == spellings.end())
            spellings.push_back(name);
    }
    static void remove(std::map<std::string, std::vector<std::string>>& names, const std::string& name) {
        const auto found = names.find(foldCase(name));
        if (found == names.end())
            return;
        found->second.erase(std::remove(found->second.begin(), found->second.end(), name), found->second.end());
        if (found->second.empty())
            names.erase(found);
    }

    void drain() {
        m_watcher.drain([](Folder& folder, const inotify_event& event) {
            const std::string name = event.len > 0 ? std::string(event.name) : std::string();
            if (event.mask & (IN_CREATE | IN_MOVED_TO))
                add(folder.names, name);
            else if (event.mask & (IN_DELETE | IN_MOVED_FROM))
                remove(folder.names, name);
        });
    }

    FolderWatcher<Folder> m_watcher;
};

thread_local FolderIndex t_folderIndex;

// The entry of a real folder whose name matches ignoring case; the exact spelling wins.
// folderSeen, when given, is what a look-up of the folder itself has just read; seen, when
// given, gets what this look-up read about the entry (all 0 where it read nothing).
std::optional<std::string> findInFolder(const std::string& folder, const std::string& name,
                                        const struct stat* folderSeen = nullptr, struct stat* seen = nullptr) {
    if (seen)
        *seen = {};
    std::optional<std::vector<std::string>> spellings;
    // An indexed folder's index knows the exact spelling too: a name that is not there
    // costs no look-up in the file system.
    if (t_folderIndex.holds(folder))
        spellings = t_folderIndex.spellings(folder, name, folderSeen);
    if (!spellings) {
        struct stat info {};
        const std::string exact = folder + "/" + name;
        if (::lstat(exact.c_str(), &info) == 0) {
            if (seen)
                *seen = info;
            return exact;
        }
    }
    if (spellings) {
        if (std::find(spellings->begin(), spellings->end(), name) != spellings->end())
            return folder + "/" + name;
        if (spellings->empty())
            return std::nullopt;
        if (spellings->size() == 1)
            return folder + "/" + spellings->front();
        // Several spellings: the folder's own order decides, as below.
    }
    std::optional<std::string> match;
    bool first = true;
    t_folderIndex.readAndIndex(folder, [&](const auto& visit) {
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
        if (!dir)
            return;
        while (const dirent* entry = ::readdir(dir.get())) {
            if (first && !match && ::strcasecmp(entry->d_name, name.c_str()) == 0)
                match = folder + "/" + entry->d_name;
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                visit(entry->d_name);
        }
        first = false;
    });
    return match;
}

// A name of a path on the host: as the host spells it, and as the path names it.
struct Step {
    std::string host;
    std::string shown;
};

// As many links as the kernel follows in one path before it gives up (ELOOP).
constexpr int kMostLinks = 40;

std::vector<std::string> namesOf(const std::string& path) {
    std::vector<std::string> names;
    std::string::size_type start = 0;
    while (start < path.size()) {
        std::string::size_type slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > start)
            names.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return names;
}

std::string hostPathOf(const std::vector<Step>& steps) {
    if (steps.empty())
        return "/";
    std::string path;
    for (const Step& step : steps)
        path += "/" + step.host;
    return path;
}

std::optional<std::string> realPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    return std::string(resolved.get());
}

// The real path of a volume's folder as this thread last found it: a purge or a salvage follows
// a path of the same volume for every file, and looking the folder up anew each time read every
// folder above it. It is still right while the name leads to the very folder it led to then.
struct RealRoot {
    std::string given;
    std::string real;
    dev_t device = 0;
    ino_t inode = 0;
};
thread_local RealRoot t_realRoot;

std::optional<std::string> realRootOf(const std::string& volumeRoot) {
    struct stat given {};
    if (::stat(volumeRoot.c_str(), &given) != 0)
        return std::nullopt;
    RealRoot& known = t_realRoot;
    if (known.given == volumeRoot && known.device == given.st_dev && known.inode == given.st_ino)
        return known.real;
    const std::optional<std::string> found = realPath(volumeRoot);
    if (found)
        known = RealRoot{volumeRoot, *found, given.st_dev, given.st_ino};
    return found;
}

// Walks the path from the real folder at (the names of a path without links) name by name,
// following every link as the kernel does; names within the folder caseless (if any) are
// found ignoring case. Where the walk ends, as names; none when the links loop, or when a ".."
// follows a name that is not there (the kernel goes no further); looped, when given, tells which.
std::optional<std::vector<Step>> followLinks(std::vector<Step> at, const std::string& path, const std::string* caseless,
                                             bool* looped = nullptr) {
    struct Name {
        std::string text;
        bool given; // a name of the path itself, not of a link's text
    };
    std::vector<Name> todo; // the next one last
    const auto push = [&todo](const std::string& text, bool given) {
        const std::vector<std::string> names = namesOf(text);
        for (auto name = names.rbegin(); name != names.rend(); ++name)
            todo.push_back(Name{*name, given});
    };
    push(path, true);
    int links = 0;
    bool missing = false;
    while (!todo.empty()) {
        const Name name = std::move(todo.back());
        todo.pop_back();
        if (name.text == ".")
            continue;
        if (name.text == "..") {
            if (missing)
                return std::nullopt;
            if (!at.empty())
                at.pop_back();
            continue;
        }
        if (missing) {
            at.push_back(Step{name.text, name.text});
            continue;
        }
        struct stat seen {};
        std::optional<std::string> found;
        const std::string folder = hostPathOf(at);
        if (caseless && tvcEntryPath::liesWithin(folder, *caseless)) {
            found = findInFolder(folder, name.text, nullptr, &seen);
        } else {
            const std::string exact = (at.empty() ? std::string() : folder) + "/" + name.text;
            if (::lstat(exact.c_str(), &seen) == 0)
                found = exact;
        }
        // An indexed folder answers without looking at the entry itself.
        if (found && seen.st_mode == 0 && ::lstat(found->c_str(), &seen) != 0)
            found.reset();
        if (!found) {
            missing = true;
            at.push_back(Step{name.text, name.text});
            continue;
        }
        const std::string spelled = found->substr(found->rfind('/') + 1);
        const Step step{spelled, name.given ? name.text : spelled};
        if (!S_ISLNK(seen.st_mode)) {
            at.push_back(step);
            continue;
        }
        if (++links > kMostLinks) {
            if (looped)
                *looped = true;
            return std::nullopt;
        }
        std::vector<char> target(static_cast<std::size_t>(PATH_MAX) + 1, '\0');
        const ssize_t length = ::readlink(found->c_str(), target.data(), target.size() - 1);
        if (length <= 0) {
            // Gone meanwhile, or a link to nothing at all.
            missing = true;
            at.push_back(step);
            continue;
        }
        const std::string text(target.data(), static_cast<std::size_t>(length));
        if (text.front() == '/')
            at.clear();
        push(text, false);
    }
    return at;
}

// Where a volume-relative path leads when no link of the host is on its way, looked up name by
// name below the volume's folder as given (names ignoring case, a tail that does not exist kept
// as written): such a path is where it leads, wherever the volume's folder really is, so the
// walk needs no look at the folders above it. seen gets what is at its end (lstat; all 0 when
// nothing is). None when a link, "." or ".." is met: the full walk (followLinks) follows those.
std::optional<std::pair<std::string, std::string>> followWithoutLinks(const std::string& volumeRoot,
                                                                      const std::string& path, struct stat* seen) {
    std::string host = volumeRoot;
    std::string shown;
    bool missing = false;
    // What the walk read about the folder it looks in: nothing yet for the volume's folder.
    struct stat folder {};
    *seen = {};
    for (const std::string& name : namesOf(path)) {
        if (name == "." || name == "..")
            return std::nullopt;
        if (!shown.empty())
            shown += '/';
        shown += name;
        if (missing) {
            host += '/';
            host += name;
            continue;
        }
        std::optional<std::string> found = findInFolder(host, name, S_ISDIR(folder.st_mode) ? &folder : nullptr, seen);
        // An indexed folder answers without looking at the entry itself.
        if (found && seen->st_mode == 0 && ::lstat(found->c_str(), seen) != 0)
            found.reset();
        if (found && S_ISLNK(seen->st_mode))
            return std::nullopt;
        missing = !found;
        if (found) {
            host = std::move(*found);
        } else {
            host += '/';
            host += name;
            *seen = {};
        }
        folder = *seen;
    }
    return std::make_pair(std::move(host), std::move(shown));
}

} // namespace

std::optional<std::pair<std::string, std::string>>
tvcEntryPath::followInVolume(const std::string& volumeRoot, const std::string& path, bool* looped, struct stat* seen) {
    // The volume's folder itself: nothing on the way to follow.
    if (path.empty()) {
        if (seen && ::stat(volumeRoot.c_str(), seen) != 0)
            *seen = {};
        return std::make_pair(volumeRoot, path);
    }
    struct stat plainSeen {};
    if (std::optional<std::pair<std::string, std::string>> plain = followWithoutLinks(volumeRoot, path, &plainSeen)) {
        if (seen)
            *seen = plainSeen;
        return plain;
    }
    if (seen)
        *seen = {};
    const std::optional<std::string> root = realRootOf(volumeRoot);
    // Without the volume's folder nothing of the volume exists, and nothing leads anywhere.
    if (!root)
        return std::make_pair(path.empty() ? volumeRoot : volumeRoot + "/" + path, path);
    std::vector<Step> at;
    for (const std::string& name : namesOf(*root))
        at.push_back(Step{name, name});
    const std::size_t depth = at.size();
    const std::optional<std::vector<Step>> steps = followLinks(std::move(at), path, &*root, looped);
    if (!steps || !tvcEntryPath::liesWithin(hostPathOf(*steps), *root))
        return std::nullopt;
    std::string host = volumeRoot;
    std::string shown;
    for (std::size_t i = depth; i < steps->size(); ++i) {
        host += "/" + (*steps)[i].host;
        shown += (shown.empty() ? "" : "/") + (*steps)[i].shown;
    }
    if (seen && ::lstat(host.c_str(), seen) != 0)
        *seen = {};
    return std::make_pair(host, shown);
}

bool tvcEntryPath::liesWithin(const std::string& path, const std::string& folder) {
    return path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0;
}

std::string tvcEntryPath::named(const std::string& text) {
    std::string::size_type end = text.find_last_not_of("\\/");
    if (end == std::string::npos)
        return std::string();
    return text.substr(0, end + 1);
}

std::optional<std::string> tvcEntryPath::followHostPath(const std::string& path) {
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    const std::optional<std::vector<Step>> steps = followLinks({}, path, nullptr);
    if (!steps)
        return std::nullopt;
    return hostPathOf(*steps);
}

std::optional<tvcEntryPath> tvcEntryPath::whereItLeads(struct stat* seen) const {
    const std::optional<std::pair<std::string, std::string>> followed =
        followInVolume(getVolumeRoot(), m_path, nullptr, seen);
    if (!followed)
        return std::nullopt;
    tvcEntryPath entry = *this;
    entry.m_path = followed->second;
    return entry;
}

bool tvcEntryPath::leadsToItself() const {
    const std::optional<std::pair<std::string, std::string>> leads = followInVolume(getVolumeRoot(), m_path);
    return leads && ::strcasecmp(leads->second.c_str(), m_path.c_str()) == 0;
}

std::optional<tvcEntryPath> tvcEntryPath::lookup(const BCP::bcpConnection2& connection, const std::string& text,
                                                 int* code, std::string* description, bool follow, struct stat* seen) {
    if (seen)
        *seen = {};
    auto refuse = [&](int c, const std::string& d) -> std::optional<tvcEntryPath> {
        *code = c;
        *description = d;
        return std::nullopt;
    };
    if (!connection.IsConnected())
        return refuse(INVALID_CONNECTION, "The directory handle has no open connection");
    const std::string::size_type colon = text.find(':');
    const bool namesVolume = colon != std::string::npos && colon != 0;
    const std::string volumeName = namesVolume ? text.substr(0, colon) : std::string();
    // Server, connection and volume in one look-up: a purge or salvage asks this for every file.
    simnet::Store& store = BCP::bcpNetwork::store();
    const std::optional<simnet::Row> found = store.queryOne(
        "SELECT s.id, s.name, s.reachable, c.auth_state, v.id, v.number, v.name FROM servers s LEFT JOIN connections "
        "c ON c.reference = ?2 LEFT JOIN volumes v ON v.server_id = s.id AND v.name = ?3 WHERE s.name = ?1",
        {connection.getServerName(), connection.getReference(), volumeName});
    if (!found)
        return refuse(INVALID_CONNECTION, "The server " + connection.getServerName() + " is gone");
    const std::string serverName = found->text(1);
    if (found->integer(2) == 0)
        return refuse(REQUEST_TIMED_OUT, "The server " + serverName + " does not answer");
    // A connection closed meanwhile: its own question says so.
    const BCP::AUTHENTICATION_STATE state = found->isNull(3)
                                                ? connection.getAuthenticationState()
                                                : static_cast<BCP::AUTHENTICATION_STATE>(found->integer(3));
    if (state == BCP::NOT_AUTHENTICATED)
        return refuse(NO_RIGHTS, "The connection to " + serverName + " is not authenticated");

    if (!namesVolume)
        return refuse(INVALID_PATH, "The path [" + named(text) + "] names no volume");
    if (found->isNull(4))
        return refuse(INVALID_PATH, "The server " + serverName + " has no volume " + volumeName);

    tvcEntryPath path;
    try {
        path.m_path = simnet::Store::normalizePath(text.substr(colon + 1));
    } catch (const bcpException&) {
        return refuse(INVALID_PATH, "The path [" + named(text) + "] leaves its volume");
    }
    path.m_serverId = found->integer(0);
    path.m_serverName = serverName;
    path.m_volumeId = found->integer(4);
    path.m_volumeNumber = static_cast<int>(found->integer(5));
    path.m_volumeName = found->text(6);
    if (!follow)
        return path;
    // The rights, the records and the changes of a path are those of the place it leads to.
    const std::optional<tvcEntryPath> leads = path.whereItLeads(seen);
    if (!leads) {
        // Said as the system says it of a path whose links loop.
        bool looped = false;
        followInVolume(path.getVolumeRoot(), path.m_path, &looped);
        if (looped)
            return refuse(INVALID_PATH, "Cannot reach [" + named(text) + "]: " + std::strerror(ELOOP));
        return refuse(INVALID_PATH, "The path [" + named(text) + "] leads out of its volume");
    }
    return leads;
}

std::string tvcEntryPath::getName() const {
    const std::string::size_type slash = m_path.rfind('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

std::string tvcEntryPath::toString() const {
    return m_volumeName + ":" + m_path;
}

tvcEntryPath tvcEntryPath::child(const std::string& name) const {
    tvcEntryPath result = *this;
    result.m_path = m_path.empty() ? name : m_path + "/" + name;
    return result;
}

tvcEntryPath tvcEntryPath::parent() const {
    tvcEntryPath result = *this;
    const std::string::size_type slash = m_path.rfind('/');
    result.m_path = slash == std::string::npos ? std::string() : m_path.substr(0, slash);
    return result;
}

std::string tvcEntryPath::getVolumeRoot() const {
    return BCP::bcpNetwork::store().volumeRoot(m_serverName, m_volumeName);
}

std::optional<std::string> tvcEntryPath::findHostPath() const {
    struct stat seen {};
    return findHostPath(&seen);
}

std::optional<std::string> tvcEntryPath::findHostPath(struct stat* seen) const {
    std::string current = getVolumeRoot();
    *seen = {};
    // Below the root, looking up the first name finds out whether the root is a folder.
    if (m_path.empty()) {
        struct stat info {};
        if (::stat(current.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return std::nullopt;
        *seen = info;
        return current;
    }
    std::string::size_type start = 0;
    while (start < m_path.size()) {
        std::string::size_type slash = m_path.find('/', start);
        if (slash == std::string::npos)
            slash = m_path.size();
        const struct stat folder = *seen;
        const std::optional<std::string> next =
            findInFolder(current, m_path.substr(start, slash - start), start == 0 ? nullptr : &folder, seen);
        if (!next)
            return std::nullopt;
        current = *next;
        start = slash + 1;
    }
    return current;
}

std::optional<std::string> tvcEntryPath::findHostChild(const std::string& hostFolder, const struct stat& folderSeen,
                                                       const std::string& name) {
    return findInFolder(hostFolder, name, &folderSeen);
}

bool tvcEntryPath::isDirectory() const {
    struct stat seen {};
    const std::optional<std::string> host = findHostPath(&seen);
    if (!host)
        return false;
    // The look-up saw a folder itself (not a link, which is followed below): no second look.
    if (S_ISDIR(seen.st_mode))
        return true;
    struct stat info {};
    return ::stat(host->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace BFS
