#include "CheckDaemonRunning.h"

#include "tvcConventions.h"
#include "tvcSystemPath.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

bool CheckDaemonRunning() {
    TVC_TRACE_METHOD();
    unsigned long pid = 0;
    {
        std::FILE* pidFile = std::fopen(tvcSystemPath("/var/opt/tarvex/run/tvxfsd.pid").c_str(), "r");
        if (pidFile == nullptr)
            return false;
        const int read = std::fscanf(pidFile, "%lu", &pid);
        std::fclose(pidFile);
        if (read != 1 || pid == 0)
            return false;
    }
    std::ifstream commandLine("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    if (!commandLine)
        return false;
    const std::string arguments((std::istreambuf_iterator<char>(commandLine)), std::istreambuf_iterator<char>());
    // The arguments are separated by NUL bytes: the first is the program's path. A
    // process without a command line (a kernel thread, a zombie) is not the daemon,
    // and neither is a program whose path only begins or ends like the daemon's.
    const std::string program = arguments.substr(0, arguments.find('\0'));
    return program == tvcSystemPath("/opt/tarvex/tvc/bin/tvxfsd");
}
