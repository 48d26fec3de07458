// tvxfsd: the client's file-system daemon, as far as the desktop sees it. It
// announces itself in the pid file, publishes the module's version lines where
// the kernel module would, and stays until it is told to stop.
//
//   tvxfsd [--daemon] [--module-version VERSION]
//
// Runs in the foreground unless --daemon is given; then it returns once the
// daemon is ready, with the daemon's start-up status. SIGTERM and SIGINT end it
// and remove the pid file. A second daemon on the same system root refuses to start.
#include "tvxfsdPidFile.h"

#include "tvcSystemPath.h"

#include <fcntl.h>
#include <getopt.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The version of the module and the daemon this stand-in reports; the tray's
// per-tree menus need at least "1.2.0-11".
const char* const DefaultVersion = "1.2.0-11";

enum ExitCode { Ok = 0, AlreadyRunning = 1, Usage = 2, CannotStart = 3 };

void usage(std::FILE* to) {
    std::fprintf(to,
                 "Usage: tvxfsd [--daemon] [--module-version VERSION]\n"
                 "  --daemon                 run in the background; returns once the daemon is ready\n"
                 "  --module-version VERSION version reported for the module and the daemon (default %s)\n",
                 DefaultVersion);
}

// "/proc/tvxfs/Version" as the module writes it: key=value lines. Written to a
// temporary file and renamed, so a reader never sees half of it.
bool writeModuleVersion(const std::string& version, std::string& error) {
    const std::string path = tvcSystemPath("/proc/tvxfs/Version");
    const std::string mount = tvcSystemPath("/var/opt/tarvex/simnet/volumes");
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "Tvxfs Version=" << version << "\n"
            << "Tvxfsd Version=" << version << "\n"
            << "Tvxfs mount=" << mount << "\n";
        if (!out.flush()) {
            error = "cannot write " + temporary;
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// Forks; the parent waits for the child's start-up status on a pipe and exits
// with it. Returns the write end in the child.
int detach() {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        std::perror("tvxfsd: pipe");
        std::exit(CannotStart);
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("tvxfsd: fork");
        std::exit(CannotStart);
    }
    if (pid > 0) {
        ::close(ready[1]);
        unsigned char status = CannotStart;
        ssize_t n;
        while ((n = ::read(ready[0], &status, 1)) < 0 && errno == EINTR) {
        }
        std::exit(n == 1 ? int(status) : int(CannotStart));
    }
    ::close(ready[0]);
    ::setsid();
    if (::chdir("/") != 0)
        std::perror("tvxfsd: chdir");
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        if (null > STDERR_FILENO)
            ::close(null);
    }
    return ready[1];
}

void report(int readyFd, unsigned char status) {
    if (readyFd < 0)
        return;
    while (::write(readyFd, &status, 1) < 0 && errno == EINTR) {
    }
    ::close(readyFd);
}

} // namespace

int main(int argc, char** argv) {
    bool daemon = false;
    std::string version = DefaultVersion;
    const option options[] = {{"daemon", no_argument, nullptr, 'd'},
                              {"module-version", required_argument, nullptr, 'm'},
                              {"help", no_argument, nullptr, 'h'},
                              {nullptr, 0, nullptr, 0}};
    int c;
    while ((c = getopt_long(argc, argv, "", options, nullptr)) != -1) {
        switch (c) {
        case 'd':
            daemon = true;
            break;
        case 'm':
            version = optarg;
            break;
        case 'h':
            usage(stdout);
            return Ok;
        default:
            usage(stderr);
            return Usage;
        }
    }
    if (optind < argc || version.empty() || version.find('\n') != std::string::npos) {
        usage(stderr);
        return Usage;
    }

    // Blocked from the start, so a stop request that comes early is not lost.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);

    const int readyFd = daemon ? detach() : -1;

    tvxfsdPidFile pidFile(tvcSystemPath("/var/opt/tarvex/run/tvxfsd.pid"));
    switch (pidFile.acquire()) {
    case tvxfsdPidFile::Result::Acquired:
        break;
    case tvxfsdPidFile::Result::AlreadyRunning:
        std::fprintf(stderr, "tvxfsd: already running (pid %d, %s)\n", static_cast<int>(pidFile.otherPid()),
                     pidFile.path().c_str());
        report(readyFd, AlreadyRunning);
        return AlreadyRunning;
    case tvxfsdPidFile::Result::Failed:
        std::fprintf(stderr, "tvxfsd: %s\n", pidFile.error().c_str());
        report(readyFd, CannotStart);
        return CannotStart;
    }

    std::string error;
    if (!writeModuleVersion(version, error))
        std::fprintf(stderr, "tvxfsd: warning: %s\n", error.c_str());

    std::printf("tvxfsd: running (pid %d)\n", static_cast<int>(::getpid()));
    std::fflush(stdout);
    report(readyFd, Ok);
    if (daemon) {
        // From here on nobody reads the starter's error output: let go of it, so a
        // starter that waits for the end of its pipes is not held up.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDERR_FILENO);
            ::close(null);
        }
    }

    for (;;) {
        int received = 0;
        if (sigwait(&stopSignals, &received) != 0)
            continue;
        // A hang-up asks for the version lines again, as after a module reload.
        if (received == SIGHUP) {
            if (!writeModuleVersion(version, error))
                std::fprintf(stderr, "tvxfsd: warning: %s\n", error.c_str());
            continue;
        }
        break;
    }
    pidFile.release();
    return Ok;
}
