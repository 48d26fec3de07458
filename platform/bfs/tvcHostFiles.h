#pragma once

// The host-file tools the kept bytes' safety is built on, for the salvage journals, the purge
// marks and the copy across file systems: a name is taken for what it is itself (a link is never
// followed), a file is known by its identity under whatever name it has now, every descriptor is
// closed on every path, and only a small regular file is ever read, so a folder, a pipe or a huge
// file planted where a journal or a mark is looked for cannot stall or flood the call.

#include <cstddef>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace BFS {

// A file descriptor, closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    void reset() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// A file's identity: the same device and inode is the same file under whatever name.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

FileIdentity identityOf(const struct stat& info);
// The identity of what the name of the folder stands for itself: a link is not followed.
std::optional<FileIdentity> identityAt(int folder, const std::string& name);
std::optional<FileIdentity> identityOf(const std::string& path);
// The same for a regular file only: a salvage makes nothing else.
std::optional<FileIdentity> regularFileAt(int folder, const std::string& name);

// Writes the whole buffer; false with errno set otherwise.
bool writeAll(int fd, const char* bytes, std::size_t size);
// Writes the whole text at the start of the file; false with errno set otherwise.
bool writeAllAtStart(int fd, const std::string& text);
// The bytes of the regular file open as fd, of at most limit bytes; none for anything else: a
// folder, a pipe, a larger file.
std::optional<std::string> readSmallFile(int fd, std::size_t limit);
// Gives a file of the folder that must not get a taken name that name, in one step.
bool renameNoReplace(int folder, const std::string& from, const std::string& to);
// Whether a file without a name may be made, to be named once it is whole: the file system is
// asked for one only where this process can name it later, through /proc/self/fd (not where /proc
// is missing or cannot be looked into). Set, TVC_NO_UNNAMED_FILES makes
// the stand-in act as on a file system that refuses one (NFS, FUSE), so that what is made under a
// name instead can be tried on any disk.
bool unnamedFilesAllowed();
// Gives the file without a name open as fd the name in the folder; false with errno set (EEXIST
// when the name is taken).
bool nameUnnamedFile(int fd, int folder, const std::string& name);
// Whether the file without a name open as fd can be named now: /proc/self/fd may be there and
// still hold none of the process's files (an empty folder mounted over it).
bool unnamedFileNameable(int fd);

// The names of a volume-relative path ("docs/a.txt"); none for a path that could lead
// anywhere but below the volume's folder: empty, from the root, or with a name "." or "..".
std::optional<std::vector<std::string>> namesBelowVolume(const std::string& path);
// The real folder that holds the last of the names, opened from the volume's folder one name
// at a time without following a link; not open when it cannot be reached so. absent, when
// given, tells whether that is because a name on the way is not there at all, rather than a
// link, a file that is no folder or a folder that cannot be opened.
Descriptor openHostFolder(const std::string& volumeRoot, const std::vector<std::string>& names, bool* absent = nullptr);
// The names in the folder open as folder, but "." and "..".
std::vector<std::string> folderEntries(int folder);

} // namespace BFS
