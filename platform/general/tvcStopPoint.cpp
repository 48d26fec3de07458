#include "tvcStopPoint.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

void tvcStopPoint(const char* point) {
    const char* wanted = std::getenv("TVC_STOP_AT");
    if (wanted != nullptr && std::strcmp(wanted, point) == 0)
        std::raise(SIGSTOP);
}
