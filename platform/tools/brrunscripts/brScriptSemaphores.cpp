/*
 * Opens a System V semaphore set by a decimal key and posts or takes single semaphores of it;
 * pause chains three of those steps. On a set that did not open, post does nothing and wait
 * returns false.
 */
#include "brScriptSemaphores.h"

#include <sys/ipc.h>
#include <sys/sem.h>

#include <cerrno>
#include <cstdlib>

bool brScriptSemaphores::open(const std::string& keyText) {
    // At most ten digits, then the range 1..0x7fffffff, keep the key a positive key_t.
    if (keyText.empty() || keyText.find_first_not_of("0123456789") != std::string::npos || keyText.size() > 10)
        return false;
    const long long key = std::strtoll(keyText.c_str(), nullptr, 10);
    if (key <= 0 || key > 0x7fffffff)
        return false;
    // Asking for six makes a smaller set with the same key count as none.
    m_id = ::semget(static_cast<key_t>(key), 6, 0);
    return m_id >= 0;
}

void brScriptSemaphores::post(Number number) {
    if (m_id < 0)
        return;
    sembuf operation{static_cast<unsigned short>(number), 1, 0};
    // This retries only after a signal interrupts; other failures are dropped.
    while (::semop(m_id, &operation, 1) != 0 && errno == EINTR) {
    }
}

bool brScriptSemaphores::wait(Number number) {
    if (m_id < 0)
        return false;
    sembuf operation{static_cast<unsigned short>(number), -1, 0};
    for (;;) {
        if (::semop(m_id, &operation, 1) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

void brScriptSemaphores::pause() {
    post(Pause);
    wait(Continue);
    // PauseOver is posted even when waiting for Continue returned false.
    post(PauseOver);
}
