// Prints the start-up login mode as a fresh options engine of this process sees it.
// The start-up mode test runs it as another user and in other sessions.
#include "CTrace.h"
#include "krnOptionsEngine.h"

#include <cstdio>
#include <cstdlib>

int main() {
    // The test reads what the decision traced from the file named here.
    if (const char* trace = std::getenv("TVC_PROBE_TRACE"))
        CTrace::Configure(CTrace::LevelDebug | CTrace::LevelInfo | CTrace::LevelWarning | CTrace::LevelError, trace);
    try {
        krnOptionsEngine engine;
        std::printf("%u\n", engine.getLoginStartupMode());
        return 0;
    } catch (const bcpException& e) {
        std::fprintf(stderr, "%s\n", e.getDescription().c_str());
        return 2;
    }
}
