#pragma once

#include <mutex>

// A plain mutex: Enter blocks until the caller owns it, Leave gives it back.
class CCriticalSection {
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Enter();
    void Leave();

private:
    std::mutex m_mutex;
};
