/*
 * Closes the owned descriptor whenever it is replaced or destroyed. Lists a folder through a
 * duplicate descriptor, so the caller's descriptor stays open.
 */
#include "tvcFileDescriptor.h"

#include <cstring>
#include <dirent.h>
#include <memory>
#include <unistd.h>

tvcFileDescriptor::~tvcFileDescriptor() {
    reset();
}

tvcFileDescriptor& tvcFileDescriptor::operator=(tvcFileDescriptor&& other) noexcept {
    if (this != &other)
        reset(other.release());
    return *this;
}

int tvcFileDescriptor::release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void tvcFileDescriptor::reset(int fd) {
    // close() is not retried on EINTR: on Linux the descriptor is gone either way.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

std::vector<tvcFolderEntry> tvcFolderEntries(int folder) {
    std::vector<tvcFolderEntry> entries;
    // fdopendir takes ownership of the descriptor it is given, so it gets a duplicate and closing
    // the DIR leaves folder open.
    const int listed = folder < 0 ? -1 : ::dup(folder);
    if (listed < 0)
        return entries;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listed), &::closedir);
    if (!dir) {
        ::close(listed);
        return entries;
    }
    ::rewinddir(dir.get());
    while (const dirent* entry = ::readdir(dir.get()))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            entries.push_back({entry->d_name, entry->d_type});
    return entries;
}
