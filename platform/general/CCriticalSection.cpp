/*
 * Enter and Leave lock and unlock one std::mutex.
 */
#include "CCriticalSection.h"

void CCriticalSection::Enter() {
    m_mutex.lock();
}

void CCriticalSection::Leave() {
    m_mutex.unlock();
}
