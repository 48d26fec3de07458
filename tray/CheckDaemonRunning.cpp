#include "CheckDaemonRunning.h"

#include "tvcConventions.h"
#include "tvcResolvedPath.h"
#include "tvcSystemPath.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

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
    const std::string daemon = tvcResolvedPath(tvcSystemPath("/opt/tarvex/tvc/bin/tvxfsd"));
    if (daemon.empty())
        return false;
    const std::string process = "/proc/" + std::to_string(pid);

    // The program the process runs, however it was started (a relative path,
    // a link): a program that only calls itself by the daemon's path is not it.
    const std::string executable = tvcLinkTarget(process + "/exe");
    if (!executable.empty())
        return executable == daemon;

    // Another user's process (the daemon runs as root) may not show its
    // program; then the path it was started by decides, resolved from its
    // working folder where that can be read.
    std::ifstream commandLine(process + "/cmdline", std::ios::binary);
    if (!commandLine)
        return false;
    const std::string arguments((std::istreambuf_iterator<char>(commandLine)), std::istreambuf_iterator<char>());
    // The arguments are separated by NUL bytes: the first is the program's path. A
    // process without a command line (a kernel thread, a zombie) is not the daemon.
    std::string program = arguments.substr(0, arguments.find('\0'));
    if (program.empty())
        return false;
    if (program.front() != '/') {
        const std::string folder = tvcLinkTarget(process + "/cwd");
        if (folder.empty())
            return false;
        program = folder + "/" + program;
    }
    return tvcResolvedPath(program) == daemon;
}
