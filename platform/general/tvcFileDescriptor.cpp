#include "tvcFileDescriptor.h"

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
