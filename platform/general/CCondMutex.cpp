#include "CCondMutex.h"

void CCondMutex::Lock() {
    m_mutex.lock();
}

void CCondMutex::Unlock() {
    m_mutex.unlock();
}

void CCondMutex::Wait() {
    std::unique_lock<std::mutex> held(m_mutex, std::adopt_lock);
    m_condition.wait(held);
    held.release(); // the caller still holds it and unlocks it
}

void CCondMutex::Signal() {
    m_condition.notify_one();
}

void CCondMutex::Broadcast() {
    m_condition.notify_all();
}
