/*
 * Takes a folder's flock by polling: one non-blocking try, a stop point if another process holds
 * the lock, then retries every 10 ms until the deadline.
 */
#include "tvcFolderLock.h"

#include "tvcStopPoint.h"

#include <cerrno>
#include <sys/file.h>
#include <thread>

namespace {

// Takes the lock without waiting; false with errno set when it is not taken.
bool tryLock(int fd) {
    int locked;
    // A signal that interrupts flock leads to a retry rather than a failure.
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    return locked == 0;
}

} // namespace

tvcFolderLock tvcLockFolderWithin(int fd, std::chrono::milliseconds wait, const char* stopPointWhenBusy) {
    // The deadline is fixed before the first try, so any time spent stopped at the stop point
    // counts against the wait.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    if (tryLock(fd))
        return tvcFolderLock::Taken;
    if (errno == EWOULDBLOCK && stopPointWhenBusy != nullptr)
        tvcStopPoint(stopPointWhenBusy);
    for (;;) {
        if (tryLock(fd))
            return tvcFolderLock::Taken;
        if (errno != EWOULDBLOCK)
            return tvcFolderLock::Failed;
        if (std::chrono::steady_clock::now() >= deadline)
            return tvcFolderLock::Busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
