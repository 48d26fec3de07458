#pragma once

#include <chrono>

// Writers of a user's settings take a folder's lock (flock) for a moment only. One that keeps it
// longer is stopped (Ctrl-Z) or hangs, and must not hold every other program of the user with no
// window and no word: the others wait for the lock a while, then give up.
enum class tvcFolderLock {
    Taken,
    Busy,   // another process still held it when the wait ran out
    Failed, // the lock cannot be had at all; errno says why
};

// Takes the exclusive lock of the open file or folder fd, waiting for it no longer than wait.
// The stop point named, if any, is reached once the lock is found held by another process.
tvcFolderLock tvcLockFolderWithin(int fd, std::chrono::milliseconds wait, const char* stopPointWhenBusy = nullptr);
