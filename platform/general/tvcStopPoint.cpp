/*
 * Scans the comma-separated TVC_STOP_AT list for an exact match of the point and stops the process
 * with SIGSTOP when it finds one.
 */
#include "tvcStopPoint.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

void tvcStopPoint(const char* point) {
    const char* wanted = std::getenv("TVC_STOP_AT");
    if (wanted == nullptr)
        return;
    const std::size_t length = std::strlen(point);
    for (const char* name = wanted;; ++name) {
        const char* const end = std::strchr(name, ',');
        const std::size_t size = end ? static_cast<std::size_t>(end - name) : std::strlen(name);
        // The lengths must match too, so the point "ab" does not stop at a list entry "abc".
        if (size == length && std::strncmp(name, point, length) == 0) {
            std::raise(SIGSTOP);
            return;
        }
        if (!end)
            return;
        name = end;
    }
}
