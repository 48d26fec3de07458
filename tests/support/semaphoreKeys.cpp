/*
 * Reserves a run of consecutive System V semaphore keys by making a one-semaphore set at each with
 * IPC_CREAT | IPC_EXCL, which fails where another process already holds the key. A run that fails
 * is removed and a new random start is tried, up to 20 times. The destructor removes every set
 * made.
 */
#include "semaphoreKeys.h"

#include <sys/ipc.h>
#include <sys/sem.h>

#include <random>
#include <stdexcept>

namespace tvctest {

ReservedSemaphoreKeys::ReservedSemaphoreKeys(int count) {
    constexpr int Lowest = 1 << 23;
    std::mt19937 random(std::random_device{}());
    // The highest start keeps the last key at UnusedSemaphoreKey - 2. For count 3 the start is at
    // most UnusedSemaphoreKey - 4, and the keys run from start to start + 2.
    std::uniform_int_distribution<int> start(Lowest, UnusedSemaphoreKey - count - 1);
    // Another test may hold keys of its own up here: start again elsewhere rather than share one.
    for (int attempt = 0; attempt < 20; ++attempt) {
        m_first = start(random);
        for (int key = m_first; key < m_first + count; ++key) {
            const int id = semget(static_cast<key_t>(key), 1, IPC_CREAT | IPC_EXCL | 0600);
            // The first key that is already taken ends this run; the sets made so far stay in
            // m_ids, and removeAll removes them.
            if (id < 0)
                break;
            m_ids.push_back(id);
        }
        if (static_cast<int>(m_ids.size()) == count)
            return;
        removeAll();
    }
    throw std::runtime_error("no range of free semaphore keys could be reserved");
}

ReservedSemaphoreKeys::~ReservedSemaphoreKeys() {
    removeAll();
}

void ReservedSemaphoreKeys::removeAll() {
    for (int id : m_ids)
        semctl(id, 0, IPC_RMID);
    m_ids.clear();
}

} // namespace tvctest
