#pragma once

// A call run in a child process that stops itself at one of the project's stop points
// (TVC_STOP_AT), so that a test can act while the call stands between two of its steps.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvctest {

// Runs work in a child process until it stops itself at a step (work sets TVC_STOP_AT before
// the call that is to stop there); the child's process id once it has stopped, else -1. The
// child exits 0 when work returns, 2 when it throws.
inline pid_t runUntilStopped(const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "cannot fork: " << std::strerror(errno);
        return -1;
    }
    if (child == 0) {
        int status = 3;
        try {
            work();
            status = 0;
        } catch (...) {
            status = 2;
        }
        ::_exit(status); // only when the point was never reached
    }
    int status = 0;
    if (::waitpid(child, &status, WUNTRACED) != child || !WIFSTOPPED(status)) {
        ADD_FAILURE() << "the child ended without reaching its step, status " << status;
        return -1;
    }
    return child;
}

// Kills a child stopped at its step there.
inline void killStopped(pid_t child) {
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// Lets a child stopped at its step go on; its exit status once it has ended (0: its work
// went through), -1 when it did not exit.
inline int resumeStopped(pid_t child) {
    if (::kill(child, SIGCONT) != 0)
        return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace tvctest
