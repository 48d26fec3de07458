#pragma once

#include "CCriticalSection.h"
#include "queuePurgeSalvageItem.h"

#include <cstddef>
#include <deque>
#include <memory>

// The worker's messages, oldest first, each operation under the queue's own
// mutex. The queue owns an item until it is popped; the one who pops it owns it then.
class queuePurgeSalvage {
public:
    queuePurgeSalvage() = default;
    ~queuePurgeSalvage();
    queuePurgeSalvage(const queuePurgeSalvage&) = delete;
    queuePurgeSalvage& operator=(const queuePurgeSalvage&) = delete;

    void push(std::unique_ptr<queuePurgeSalvageItem> item);
    // The oldest item, left in the queue; null when it is empty.
    queuePurgeSalvageItem* front();
    // Takes the oldest item out; null when the queue is empty.
    std::unique_ptr<queuePurgeSalvageItem> pop();
    bool empty();
    // How many items wait.
    std::size_t size();
    // Deletes every item.
    void clear();

private:
    CCriticalSection m_lock;
    std::deque<std::unique_ptr<queuePurgeSalvageItem>> m_items;
};
