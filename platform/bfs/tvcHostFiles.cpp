/*
 * Small helpers over the host's file calls. They write whole buffers and retry calls cut short by
 * signals, read small regular files within a byte limit, and tell files apart by device and inode
 * without following links. They also rename without replacing and give unnamed open files a name
 * through /proc/self/fd. Volume-relative paths are split into checked names, and the folder that
 * holds the last name is opened one step at a time without following links.
 */
#include "tvcHostFiles.h"

#include "tvcFileDescriptor.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

namespace BFS {

// Loops because write may take only part of the bytes; a call cut by a signal (EINTR) is tried
// again, and any other error gives false.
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

// Writes from offset 0 with pwrite, so the descriptor's own offset does not move. Bytes of the
// file past the text's length are left as they were.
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

// None for anything but a regular file, or for one whose size exceeds limit.
std::optional<std::string> readSmallFile(int fd, std::size_t limit) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::uintmax_t>(info.st_size) > limit)
        return std::nullopt;
    // One byte more than limit is read, so a file that grew after fstat is caught. Example: limit
    // 4 and the file now 6 bytes long: 5 bytes are read, 5 > 4, and the result is none.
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

FileIdentity identityOf(const struct stat& info) {
    return FileIdentity{info.st_dev, info.st_ino};
}

std::optional<FileIdentity> identityAt(int folder, const std::string& name) {
    struct stat info {};
    // AT_SYMLINK_NOFOLLOW: a link gives its own device and inode, not those of what it leads to.
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return identityOf(info);
}

std::optional<FileIdentity> identityOf(const std::string& path) {
    return identityAt(AT_FDCWD, path);
}

// None for a link, a folder or any other entry that is not a regular file, and for a name that is
// absent.
std::optional<FileIdentity> regularFileAt(int folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return identityOf(info);
}

// RENAME_NOREPLACE makes the call fail when the target name exists, so an existing file is never
// overwritten.
bool renameNoReplace(int folder, const std::string& from, const std::string& to) {
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only EINVAL and ENOSYS, which the file system or kernel gives when it cannot rename this
    // way, lead to the fallback below. Any other error, including an existing target, gives false.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot rename so: a second name, then the first one goes.
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0)
        return false;
    ::unlinkat(folder, from.c_str(), 0);
    return true;
}

// Setting TVC_NO_UNNAMED_FILES turns unnamed files off, and so does a /proc/self/fd that cannot be
// searched.
bool unnamedFilesAllowed() {
    return std::getenv("TVC_NO_UNNAMED_FILES") == nullptr &&
           ::faccessat(AT_FDCWD, "/proc/self/fd", X_OK, AT_EACCESS) == 0;
}

// Linking the descriptor's /proc/self/fd entry with AT_SYMLINK_FOLLOW links the open file itself
// under name in folder.
bool nameUnnamedFile(int fd, int folder, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool unnamedFileNameable(int fd) {
    return ::faccessat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(), F_OK, 0) == 0;
}

// Splits on '/'. Example: "dir/sub" gives {"dir", "sub"}. An empty name, such as "" for the root,
// "a//b" or a trailing slash, and ".", ".." or a NUL byte all give none.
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

// Opens volumeRoot, following links on that path, then each name but the last with O_NOFOLLOW, so
// no link inside the volume is taken. Example: {"dir", "sub", "file"} opens dir and then sub, and
// returns sub, the folder that holds file. One name or none returns the volume's folder.
Descriptor openHostFolder(const std::string& volumeRoot, const std::vector<std::string>& names, bool* absent) {
    if (absent)
        *absent = false;
    Descriptor folder(::open(volumeRoot.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t i = 0; folder && i + 1 < names.size(); ++i) {
        Descriptor next(::openat(folder.get(), names[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // The failed step's errno says whether the folder was absent (ENOENT). When volumeRoot
        // itself cannot be opened, absent stays false.
        if (!next && absent)
            *absent = errno == ENOENT;
        folder = std::move(next);
    }
    return folder;
}

// The names that tvcFolderEntries lists for the open folder, in the order it gives them.
std::vector<std::string> folderEntries(int folder) {
    std::vector<std::string> names;
    for (tvcFolderEntry& entry : tvcFolderEntries(folder))
        names.push_back(std::move(entry.name));
    return names;
}

} // namespace BFS
