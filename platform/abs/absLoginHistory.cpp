/*
 * Sorts the remembered logins by time, the largest time first.
 */
#include "absLoginHistory.h"

absLoginHistory::absLoginHistory() = default;

void absLoginHistory::sortDescending() {
    // std::list::sort is stable.
    sort([](const absLoginHistoryEntry& a, const absLoginHistoryEntry& b) { return a.getTime() > b.getTime(); });
}
