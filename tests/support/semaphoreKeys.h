#pragma once

#include <vector>

namespace tvctest {

// System V semaphore keys that no other process of a test run takes or frees. The
// results window and the tests that stand in for it make their sets from their own
// process id up, at most 1000 above it; process ids stay below 2^22, so the keys from
// 2^23 up are left to the two helpers below.

// A key that names no set: no program makes one there, and no reservation covers it.
constexpr int UnusedSemaphoreKey = 0x7fffffff;

// `count` consecutive keys, each held by a set this object made, so that nobody else can
// take or free them while it lives; the sets are removed with it.
class ReservedSemaphoreKeys {
public:
    explicit ReservedSemaphoreKeys(int count);
    ~ReservedSemaphoreKeys();
    ReservedSemaphoreKeys(const ReservedSemaphoreKeys&) = delete;
    ReservedSemaphoreKeys& operator=(const ReservedSemaphoreKeys&) = delete;

    int first() const { return m_first; }

private:
    void removeAll();

    int m_first = 0;
    std::vector<int> m_ids;
};

} // namespace tvctest
