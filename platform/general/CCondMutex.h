#pragma once

#include <condition_variable>
#include <mutex>

// A mutex with one condition. Wait is called with the mutex held: it lets go
// while waiting and holds it again when it returns. Wake-ups may be spurious,
// so a waiter loops on the state it waits for, which it reads under the mutex.
class CCondMutex {
public:
    CCondMutex() = default;
    CCondMutex(const CCondMutex&) = delete;
    CCondMutex& operator=(const CCondMutex&) = delete;

    void Lock();
    void Unlock();
    void Wait();
    // Wakes one waiter.
    void Signal();
    // Wakes every waiter.
    void Broadcast();

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
};
