#pragma once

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
