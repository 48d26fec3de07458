// Prints the start-up login mode as a fresh options engine of this process sees it.
// The start-up mode test runs it as another user and in other sessions.
#include "krnOptionsEngine.h"

#include <cstdio>

int main() {
    try {
        krnOptionsEngine engine;
        std::printf("%u\n", engine.getLoginStartupMode());
        return 0;
    } catch (const bcpException& e) {
        std::fprintf(stderr, "%s\n", e.getDescription().c_str());
        return 2;
    }
}
