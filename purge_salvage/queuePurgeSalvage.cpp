/*
 * Implements the worker's message queue as a deque of owned items. Every operation holds the
 * queue's critical section through the scoped Locked guard, so the worker and the dialog can share
 * it.
 */
#include "queuePurgeSalvage.h"

#include <utility>

namespace {

// Holds the queue's mutex for one operation.
class Locked {
public:
    explicit Locked(CCriticalSection& lock) : m_lock(lock) { m_lock.Enter(); }
    ~Locked() { m_lock.Leave(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    CCriticalSection& m_lock;
};

} // namespace

queuePurgeSalvage::~queuePurgeSalvage() {
    clear();
}

void queuePurgeSalvage::push(std::unique_ptr<queuePurgeSalvageItem> item) {
    Locked locked(m_lock);
    m_items.push_back(std::move(item));
}

queuePurgeSalvageItem* queuePurgeSalvage::front() {
    Locked locked(m_lock);
    // The item stays owned by the queue, and the pointer is valid only until the item is popped or
    // cleared.
    return m_items.empty() ? nullptr : m_items.front().get();
}

std::unique_ptr<queuePurgeSalvageItem> queuePurgeSalvage::pop() {
    Locked locked(m_lock);
    if (m_items.empty())
        return nullptr;
    std::unique_ptr<queuePurgeSalvageItem> item = std::move(m_items.front());
    m_items.pop_front();
    return item;
}

bool queuePurgeSalvage::empty() {
    Locked locked(m_lock);
    return m_items.empty();
}

std::size_t queuePurgeSalvage::size() {
    Locked locked(m_lock);
    return m_items.size();
}

void queuePurgeSalvage::clear() {
    std::deque<std::unique_ptr<queuePurgeSalvageItem>> dropped;
    {
        Locked locked(m_lock);
        // The items leave under the lock but are deleted after it is released, when the local
        // deque ends, so no item destructor runs while the queue is locked.
        dropped.swap(m_items);
    }
}
