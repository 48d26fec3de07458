#pragma once

// Steps the tests of the volumes share: a salvage area on another file system, and a call run in a
// child process that stops itself at one of the project's stop points.

#include "simnetFixture.h"
#include "tvcTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bfstest {

// A folder on /dev/shm (tmpfs: another file system than the test's), removed with everything
// in it when the object goes; empty when it cannot be made.
class TmpfsDir {
public:
    TmpfsDir() {
        char pattern[] = "/dev/shm/tvc-XXXXXX";
        if (::mkdtemp(pattern))
            m_path = pattern;
    }
    ~TmpfsDir() {
        if (!m_path.empty())
            tvctest::removeTree(m_path);
    }
    TmpfsDir(const TmpfsDir&) = delete;
    TmpfsDir& operator=(const TmpfsDir&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Puts the network's salvage area of FS1/DATA in tmpfs (another file system than the volume's),
// so that salvages copy the bytes instead of renaming them; false when /dev/shm is no file system
// of its own here.
inline bool salvageAreaElsewhere(tvctest::SimNet& net, const TmpfsDir& tmpfs) {
    struct stat shm {};
    struct stat volume {};
    if (tmpfs.path().empty() || ::stat(tmpfs.path().c_str(), &shm) != 0 ||
        ::stat(net.volumeRoot("FS1", "DATA").c_str(), &volume) != 0 || shm.st_dev == volume.st_dev)
        return false;
    const std::string area = net.store().salvageRoot("FS1", "DATA");
    std::filesystem::copy(area, tmpfs.path() + "/DATA", std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(area);
    std::filesystem::create_directory_symlink(tmpfs.path() + "/DATA", area);
    return true;
}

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

} // namespace bfstest
