/*
 * Finds the processes that use a directory by scanning /proc. For each process it compares the
 * cwd, root and exe links, every fd link and every mapped path with the resolved directory.
 * accessOf builds the five-character access string that both find() and uses() rely on, and an
 * all-dot result means no use. find() then reads the owner and command and sorts the result by
 * pid.
 */
#include "tvcPathUsers.h"

#include "tvcResolvedPath.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whole path components are compared: with directory /a, both /a and /a/b are inside, but /ab is
// not.
bool isInside(const std::string& candidate, const std::string& directory) {
    if (candidate.empty() || directory.empty())
        return false;
    // Every absolute path lies under the root, so any path starting with a slash matches.
    if (directory == "/")
        return candidate[0] == '/';
    return candidate == directory ||
           (candidate.size() > directory.size() && candidate.compare(0, directory.size(), directory) == 0 &&
            candidate[directory.size()] == '/');
}

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        // Skips names starting with a dot, among them . and ..; process directories and fd numbers
        // never start with one.
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    }
    return names;
}

bool openForWriting(const std::string& procDir, const std::string& fd) {
    std::ifstream info(procDir + "/fdinfo/" + fd);
    std::string key;
    // Each line of fdinfo is a key followed by its rest; the rest of every non-flags line is
    // skipped.
    while (info >> key) {
        if (key == "flags:") {
            std::string octal;
            info >> octal;
            // The flags are octal, and the access-mode bits separate write access from read-only.
            // Example: 0100002 masked with O_ACCMODE gives 2, which counts as writing.
            return (std::strtol(octal.c_str(), nullptr, 8) & O_ACCMODE) != O_RDONLY;
        }
        std::string rest;
        std::getline(info, rest);
    }
    return false;
}

bool mapsInside(const std::string& procDir, const std::string& directory) {
    std::ifstream maps(procDir + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        // A mapped file's path starts at the line's first slash; anonymous mappings have no slash
        // and are skipped.
        const std::string::size_type slash = line.find('/');
        if (slash != std::string::npos && isInside(line.substr(slash), directory))
            return true;
    }
    return false;
}

std::string ownerName(uid_t uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // Without a passwd entry, the numeric uid stands in for the name.
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr)
        return found->pw_name;
    return std::to_string(uid);
}

// The access characters of one process for the directory; nullopt-like empty when it does not use it.
// readable is cleared when the process's links could not be read at all.
std::string accessOf(pid_t pid, const std::string& directory, bool& readable) {
    const std::string procDir = "/proc/" + std::to_string(pid);
    std::string access = ".....";
    const std::string cwd = tvcLinkTarget(procDir + "/cwd");
    const std::string root = tvcLinkTarget(procDir + "/root");
    const std::string exe = tvcLinkTarget(procDir + "/exe");
    // When none of the three links can be read, the process is marked unreadable, which uses()
    // turns into Unknown.
    readable = !cwd.empty() || !root.empty() || !exe.empty();
    // A root of "/" is not reported, so asking about / does not list every process by its root
    // alone.
    if (isInside(root, directory) && root != "/")
        access[1] = 'r';
    if (isInside(cwd, directory))
        access[2] = 'c';
    if (isInside(exe, directory))
        access[3] = 'e';
    for (const std::string& fd : entries(procDir + "/fd")) {
        if (!isInside(tvcLinkTarget(procDir + "/fd/" + fd), directory))
            continue;
        // A single fd open for writing settles the letter as F; otherwise any matching fd leaves
        // f.
        if (openForWriting(procDir, fd)) {
            access[0] = 'F';
            break;
        }
        access[0] = 'f';
    }
    if (mapsInside(procDir, directory))
        access[4] = 'm';
    return access == "....." ? std::string() : access;
}

} // namespace

std::vector<tvcPathUsers::User> tvcPathUsers::find(const std::string& path) {
    std::vector<User> users;
    const std::string directory = tvcResolvedPath(path);
    if (directory.empty())
        return users;
    // Only all-digit names in /proc are processes.
    for (const std::string& name : entries("/proc")) {
        if (!std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const pid_t pid = static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10));
        bool readable = false;
        const std::string access = accessOf(pid, directory, readable);
        if (access.empty())
            continue;
        struct stat info {};
        // The owner is the uid that owns the process's /proc entry.
        if (::stat(("/proc/" + name).c_str(), &info) != 0)
            continue; // ended meanwhile
        users.push_back({pid, ownerName(info.st_uid), commandOf(pid), access});
    }
    std::sort(users.begin(), users.end(), [](const User& a, const User& b) { return a.pid < b.pid; });
    return users;
}

tvcPathUsers::Usage tvcPathUsers::uses(pid_t pid, const std::string& path) {
    const std::string directory = tvcResolvedPath(path);
    if (directory.empty())
        return Usage::DoesNotUse;
    bool readable = false;
    const bool inside = !accessOf(pid, directory, readable).empty();
    if (inside)
        return Usage::Uses;
    // A process that has vanished uses nothing. A live process that shows no use counts as
    // DoesNotUse only when its links could be read.
    struct stat info {};
    if (::stat(("/proc/" + std::to_string(pid)).c_str(), &info) != 0)
        return Usage::DoesNotUse;
    return readable ? Usage::DoesNotUse : Usage::Unknown;
}

std::string tvcPathUsers::commandOf(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

std::string tvcPathUsers::listing(const std::string& path, const std::vector<User>& users) {
    std::ostringstream text;
    text << "                     USER        PID ACCESS COMMAND\n";
    text << path << ":\n";
    for (const User& user : users) {
        // A command name may hold blanks; the listing keeps one word per column.
        std::string command = user.command.empty() ? std::string("?") : user.command;
        std::replace(command.begin(), command.end(), ' ', '_');
        text << "                     " << user.owner << "  " << user.pid << " " << user.access << " " << command
             << "\n";
    }
    return text.str();
}
