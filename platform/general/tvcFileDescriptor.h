#pragma once

#include <string>
#include <vector>

// Owns one open file descriptor and closes it when it goes.
class tvcFileDescriptor {
public:
    tvcFileDescriptor() = default;
    explicit tvcFileDescriptor(int fd) : m_fd(fd) {}
    ~tvcFileDescriptor();
    tvcFileDescriptor(tvcFileDescriptor&& other) noexcept : m_fd(other.release()) {}
    tvcFileDescriptor& operator=(tvcFileDescriptor&& other) noexcept;
    tvcFileDescriptor(const tvcFileDescriptor&) = delete;
    tvcFileDescriptor& operator=(const tvcFileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Hands the descriptor over; this object no longer closes it.
    int release();
    // Closes the descriptor now (no effect when none is held).
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// One entry of a folder: its name and its type as the listing gives it (DT_DIR, DT_REG, ...;
// DT_UNKNOWN where the file system does not say).
struct tvcFolderEntry {
    std::string name;
    unsigned char type;
};

// The entries of the folder open as folder, but "." and "..", read through a descriptor of
// their own (folder stays open and where it was).
std::vector<tvcFolderEntry> tvcFolderEntries(int folder);
