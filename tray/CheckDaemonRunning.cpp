#include "CheckDaemonRunning.h"

#include "tvcConventions.h"
#include "tvcSystemPath.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

// The path with every link and "." or ".." resolved; empty when it does not exist.
std::string resolvedPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) == nullptr ? std::string() : std::string(resolved);
}

// Where a link of /proc points; empty when it cannot be read.
std::string linkTarget(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    return length <= 0 || length >= static_cast<ssize_t>(sizeof target) ? std::string() : std::string(target, length);
}

} // namespace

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
    const std::string daemon = resolvedPath(tvcSystemPath("/opt/tarvex/tvc/bin/tvxfsd"));
    if (daemon.empty())
        return false;
    const std::string process = "/proc/" + std::to_string(pid);

    // The program the process runs, however it was started (a relative path,
    // a link): a program that only calls itself by the daemon's path is not it.
    const std::string executable = linkTarget(process + "/exe");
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
        const std::string folder = linkTarget(process + "/cwd");
        if (folder.empty())
            return false;
        program = folder + "/" + program;
    }
    return resolvedPath(program) == daemon;
}
