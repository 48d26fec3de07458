#include "CommandEx.h"

#include "CTrace.h"
#include "bcpException.h"
#include "tvcFileDescriptor.h"
#include "tvcStringUtils.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

[[noreturn]] void fail(const std::string& what, int error, int line) {
    throw bcpException(what + ": " + std::strerror(error), error, __FILE__, line, "Undefined");
}

// A NULL-terminated char* array over owned strings, made before fork so that
// the child only has to call exec. The texts are wiped when it goes, since an
// environment may carry a password.
class CStringArray {
public:
    explicit CStringArray(std::vector<std::string> items) : m_items(std::move(items)) {
        for (auto& item : m_items)
            m_pointers.push_back(item.data());
        m_pointers.push_back(nullptr);
    }
    ~CStringArray() {
        for (auto& item : m_items)
            ZeroString(item);
    }
    CStringArray(const CStringArray&) = delete;
    CStringArray& operator=(const CStringArray&) = delete;
    char* const* get() const { return m_pointers.data(); }

private:
    std::vector<std::string> m_items;
    std::vector<char*> m_pointers;
};

std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& extraEnv) {
    std::vector<std::string> result;
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* eq = std::strchr(*entry, '=');
        const std::string name = eq ? std::string(*entry, static_cast<std::size_t>(eq - *entry)) : std::string(*entry);
        if (extraEnv.count(name) == 0)
            result.emplace_back(*entry);
    }
    for (const auto& [name, value] : extraEnv) {
        if (name.empty() || name.find('=') != std::string::npos)
            throw bcpException("\"" + name + "\" cannot be the name of an environment variable", EINVAL, __FILE__,
                               __LINE__, "Undefined");
        result.push_back(name + "=" + value);
    }
    return result;
}

// Keeps a new descriptor clear of 0, 1 and 2, which the child's dup2 calls
// would otherwise overwrite when the caller runs with one of them closed.
tvcFileDescriptor aboveStandardStreams(int fd) {
    tvcFileDescriptor result(fd);
    if (fd >= 0 && fd < 3) {
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        if (moved < 0)
            fail("Cannot prepare the pipes of a command", errno, __LINE__);
        result.reset(moved);
    }
    return result;
}

struct Pipe {
    tvcFileDescriptor read;
    tvcFileDescriptor write;
};

Pipe makePipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        fail("Cannot create the pipes of a command", errno, __LINE__);
    Pipe p;
    p.read = aboveStandardStreams(fds[0]);
    p.write = aboveStandardStreams(fds[1]);
    return p;
}

tvcFileDescriptor openDevNull() {
    tvcFileDescriptor fd = aboveStandardStreams(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!fd.isOpen())
        fail("Cannot open /dev/null", errno, __LINE__);
    return fd;
}

struct ChildSetup {
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    int input = -1;
    int output = -1; // -1: keep the caller's
    int error = -1;  // -1: keep the caller's
    int execErrorPipe = -1;
};

// Runs in the forked child: only async-signal-safe calls from here on.
[[noreturn]] void execInChild(const ChildSetup& setup) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // An ignored SIGPIPE would be inherited through exec.
    signal(SIGPIPE, SIG_DFL);

    if (::dup2(setup.input, 0) < 0 || (setup.output >= 0 && ::dup2(setup.output, 1) < 0) ||
        (setup.error >= 0 && ::dup2(setup.error, 2) < 0)) {
        const int e = errno;
        (void)!::write(setup.execErrorPipe, &e, sizeof e);
        _exit(127);
    }
    // Nothing of the caller's (sockets, the X connection, files) leaks into
    // the program; the close-on-exec report pipe stays until exec.
    if (setup.execErrorPipe > 3)
        ::close_range(3, static_cast<unsigned>(setup.execErrorPipe - 1), 0);
    ::close_range(static_cast<unsigned>(setup.execErrorPipe + 1), ~0U, 0);

    ::execvpe(setup.argv[0], setup.argv, setup.envp);
    const int e = errno;
    (void)!::write(setup.execErrorPipe, &e, sizeof e);
    _exit(127);
}

// The errno of a failed exec, or 0 once the pipe closed because exec worked.
int execError(int pipeFd) {
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(pipeFd, &error, sizeof error);
        if (n < 0 && errno == EINTR)
            continue;
        return n == static_cast<ssize_t>(sizeof error) ? error : 0;
    }
}

// Reaps the process; false when it cannot be waited for.
bool waitFor(pid_t pid, int& status) {
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return true;
}

[[noreturn]] void failToStart(const std::string& program, int error, int line) {
    throw bcpException("Cannot start the program \"" + program + "\": " + std::strerror(error), error, __FILE__, line,
                       "Undefined");
}

// Reads what is there now; false once the writers are gone.
bool readAvailable(int fd, std::string& into) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            into.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0)
            return false;
        else if (errno == EAGAIN || errno == EWOULDBLOCK)
            return true;
        else if (errno != EINTR)
            return false;
    }
}

int statusCode(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

CommandEx::CommandEx(const std::string& command) : m_command(command) {}

int CommandEx::Execute() {
    return Execute(m_command);
}

int CommandEx::Execute(const std::string& shellText) {
    return Execute(std::vector<std::string>{"/bin/sh", "-c", shellText});
}

int CommandEx::Execute(const std::vector<std::string>& argv) {
    return Execute(argv, {});
}

int CommandEx::Execute(std::initializer_list<std::string> argv) {
    return Execute(std::vector<std::string>(argv), {});
}

int CommandEx::Execute(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extraEnv) {
    m_stdOut.clear();
    m_stdErr.clear();
    m_exitStatus = -1;
    if (argv.empty() || argv.front().empty())
        throw bcpException("No program was given to run", EINVAL, __FILE__, __LINE__, "Undefined");
    const std::string& program = argv.front();
    CTrace::Debug("CommandEx: starting %s", program.c_str());

    const CStringArray args(argv);
    auto env = std::make_unique<CStringArray>(childEnvironment(extraEnv));
    tvcFileDescriptor input = openDevNull();
    Pipe out = makePipe();
    Pipe err = makePipe();
    Pipe report = makePipe();

    const pid_t pid = ::fork();
    if (pid < 0)
        fail("Cannot start the program \"" + program + "\"", errno, __LINE__);
    if (pid == 0)
        execInChild(
            ChildSetup{args.get(), env->get(), input.get(), out.write.get(), err.write.get(), report.write.get()});

    env.reset();
    out.write.reset();
    err.write.reset();
    report.write.reset();
    input.reset();
    int status = 0;
    if (const int error = execError(report.read.get())) {
        waitFor(pid, status);
        failToStart(program, error, __LINE__);
    }

    // Waiting on the process rather than on the end of its output: a child it
    // put in the background may hold the pipes open for a long time.
    // (Called directly: this C library's pidfd header lacks C linkage for C++.)
    tvcFileDescriptor processFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    ::fcntl(out.read.get(), F_SETFL, O_NONBLOCK);
    ::fcntl(err.read.get(), F_SETFL, O_NONBLOCK);
    bool ended = false;
    bool reaped = false;
    while (!ended) {
        pollfd fds[3] = {{out.read.get(), POLLIN, 0}, {err.read.get(), POLLIN, 0}, {processFd.get(), POLLIN, 0}};
        // Without pidfd support the process is looked at every 20 ms instead.
        if (::poll(fds, 3, processFd.isOpen() ? -1 : 20) < 0 && errno != EINTR)
            fail("Cannot wait for the program \"" + program + "\"", errno, __LINE__);
        if (fds[0].revents && !readAvailable(out.read.get(), m_stdOut))
            out.read.reset();
        if (fds[1].revents && !readAvailable(err.read.get(), m_stdErr))
            err.read.reset();
        if (processFd.isOpen()) {
            ended = fds[2].revents != 0;
        } else {
            reaped = ::waitpid(pid, &status, WNOHANG) == pid;
            ended = reaped;
        }
    }
    if (!reaped && !waitFor(pid, status))
        fail("Cannot learn how the program \"" + program + "\" ended", errno, __LINE__);
    // What the process wrote before it ended is in the pipes now.
    if (out.read.isOpen())
        readAvailable(out.read.get(), m_stdOut);
    if (err.read.isOpen())
        readAvailable(err.read.get(), m_stdErr);

    m_exitStatus = statusCode(status);
    CTrace::Debug("CommandEx: %s ended with status %d", program.c_str(), m_exitStatus);
    return m_exitStatus;
}

void CommandEx::StartDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty())
        throw bcpException("No program was given to start", EINVAL, __FILE__, __LINE__, "Undefined");
    const std::string& program = argv.front();
    CTrace::Debug("CommandEx: starting %s detached", program.c_str());

    const CStringArray args(argv);
    tvcFileDescriptor input = openDevNull();
    Pipe report = makePipe();

    const pid_t pid = ::fork();
    if (pid < 0)
        fail("Cannot start the program \"" + program + "\"", errno, __LINE__);
    if (pid == 0) {
        // A session of its own, and a parent that is gone at once: the
        // program is nobody's child here and outlives the caller.
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild < 0) {
            const int e = errno;
            (void)!::write(report.write.get(), &e, sizeof e);
            _exit(127);
        }
        if (grandchild > 0)
            _exit(0);
        execInChild(ChildSetup{args.get(), environ, input.get(), -1, -1, report.write.get()});
    }

    report.write.reset();
    input.reset();
    int status = 0;
    waitFor(pid, status);
    // The pipe closes when exec worked, or carries the reason when it did not.
    if (const int error = execError(report.read.get()))
        failToStart(program, error, __LINE__);
}
