#pragma once

#include "absLoginHistoryEntry.h"

#include <list>

class absLoginHistory : public std::list<absLoginHistoryEntry> {
public:
    using std::list<absLoginHistoryEntry>::list;
    absLoginHistory();

    // Newest first by time; entries of the same time keep their order.
    void sortDescending();
};
