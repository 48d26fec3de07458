/*
 * Starts a program with posix_spawnp, reading /dev/null and writing stdout and stderr into two
 * pipes whose non-blocking read ends the object keeps. The child's environment is the parent's
 * with per-variable overrides or removals. Output is gathered lazily: output(), errors(),
 * running() and wait() each drain the pipes into m_outText and m_errText, so a child that writes
 * more than a pipe holds stalls until one of them is called. running() reaps with WNOHANG and
 * caches the result in m_status, which signal() and the destructor check before touching the pid.
 * wait() and waitForOutput() poll through eventually(), and run() chains construction, wait and
 * collection.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace tvctest {

namespace {

// Keeps each parent entry whose name is not in changes, then appends name=value for each change
// that has a value, so a std::nullopt change removes the variable. Example: parent HOME=/a,
// changes {HOME:"/b", X:nullopt} gives HOME=/b and no X. An entry without '=' is taken whole as
// its name.
std::vector<std::string> childEnvironment(const ChildProcess::Environment& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (changes.find(name) == changes.end())
            result.push_back(text);
    }
    for (const auto& [name, value] : changes)
        if (value)
            result.push_back(name + "=" + *value);
    return result;
}

// The pointers point into the strings, so texts must outlive the result and must not be resized.
// The trailing nullptr is the terminator that posix_spawn requires for argv and envp.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Reads until read returns 0 at end of pipe, or fails with anything but EINTR, such as EAGAIN on
// an empty non-blocking pipe. Either way it returns without blocking.
void readAvailable(int fd, std::string& into) {
    if (fd < 0)
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            into.append(buffer, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return;
    }
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Environment& environment) {
    int out[2], err[2];
    // O_CLOEXEC keeps the child from inheriting extra copies of either end. The dup2 copies on 1
    // and 2 do not carry the flag, so they survive the exec.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);

    // The arguments are copied because pointers() needs writable strings for the char* arrays.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = childEnvironment(environment);
    std::vector<char*> argPointers = pointers(args);
    std::vector<char*> envPointers = pointers(env);
    // posix_spawnp searches PATH when args[0] has no slash, and at(0) throws on an empty argv. It
    // returns an error number rather than setting errno, hence strerror(rc).
    const int rc =
        ::posix_spawnp(&m_pid, args.at(0).c_str(), &actions, nullptr, argPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    m_out = out[0];
    m_err = err[0];
    ::fcntl(m_out, F_SETFL, O_NONBLOCK);
    ::fcntl(m_err, F_SETFL, O_NONBLOCK);
    // A throwing constructor gets no destructor call, so the read ends are closed here.
    if (rc != 0) {
        ::close(m_out);
        ::close(m_err);
        throw std::runtime_error("cannot start " + args.at(0) + ": " + std::strerror(rc));
    }
}

// A child not yet seen to end is killed and reaped with a blocking waitpid, so it leaves no
// zombie.
ChildProcess::~ChildProcess() {
    if (!m_status) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    ::close(m_out);
    ::close(m_err);
}

void ChildProcess::drain() {
    readAvailable(m_out, m_outText);
    readAvailable(m_err, m_errText);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    // running() is polled every 5 ms. The final drain still collects output after a time-out.
    const bool ended = eventually([this] { return !running(); }, timeout);
    drain();
    if (!ended)
        return std::nullopt;
    return m_status;
}

bool ChildProcess::running() {
    drain();
    if (m_status)
        return false;
    int status = 0;
    // waitpid returns 0 while the child lives, and -1 on error; both count as running.
    const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
    if (r != m_pid)
        return true;
    // Example: exit(3) gives 3, and death by signal 9 gives 137.
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // What the child wrote last is in the pipes once it has ended.
    drain();
    return false;
}

const std::string& ChildProcess::output() {
    drain();
    return m_outText;
}

const std::string& ChildProcess::errors() {
    drain();
    return m_errText;
}

bool ChildProcess::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
    return eventually([&] { return output().find(text) != std::string::npos; }, timeout);
}

// Nothing is sent once the status is known, since a reaped pid may belong to another process.
void ChildProcess::signal(int number) {
    if (!m_status)
        ::kill(m_pid, number);
}

// On a time-out the destructor kills the child. Output and errors are copied before the child
// goes, because the returned references point into it.
int ChildProcess::run(const std::vector<std::string>& argv, const Environment& environment, std::string* out,
                      std::string* err) {
    ChildProcess child(argv, environment);
    const std::optional<int> status = child.wait();
    if (out)
        *out = child.output();
    if (err)
        *err = child.errors();
    return status ? *status : -1;
}

} // namespace tvctest
