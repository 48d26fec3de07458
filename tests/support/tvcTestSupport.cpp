#include "tvcTestSupport.h"

#include "CTrace.h"
#include "bcpException.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sstream>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvctest {

namespace {

// Where the temporary folders go: TVC_TEST_TMP (the build's own under ctest), else /tmp.
std::string tempRoot() {
    const char* base = std::getenv("TVC_TEST_TMP");
    return (base && *base) ? base : "/tmp";
}

// The start of the names of the folders made by the death tests of the test program with this id.
std::string deathTestPrefix(pid_t program) {
    return "tvc-" + std::to_string(program) + "-";
}

// True in the fresh start of the test program that runs one death test (style "threadsafe"):
// it makes the test's fixture again and ends inside the test, never taking the fixture down.
bool inDeathTest() {
    return !GTEST_FLAG_GET(internal_run_death_test).empty();
}

// Removes, as the test program ends, the folders its death tests made and left behind.
class DeathTestFolders {
public:
    DeathTestFolders() : m_program(::getpid()), m_root(tempRoot()) {}
    ~DeathTestFolders() {
        // A child made by fork that ends by exit() leaves them to the program.
        if (::getpid() != m_program)
            return;
        const std::string prefix = deathTestPrefix(m_program);
        std::vector<std::filesystem::path> left;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(m_root, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().filename().string().compare(0, prefix.size(), prefix) == 0)
                left.push_back(it->path());
        for (const auto& path : left)
            removeTree(path);
    }
    DeathTestFolders(const DeathTestFolders&) = delete;
    DeathTestFolders& operator=(const DeathTestFolders&) = delete;

private:
    const pid_t m_program;
    const std::string m_root;
};

const DeathTestFolders deathTestFolders;

} // namespace

TempDir::TempDir() {
    const std::string root = tempRoot();
    std::filesystem::create_directories(root);
    // A death test's folders bear the id of the program that started it, which removes them.
    std::string pattern = root + "/" + (inDeathTest() ? deathTestPrefix(::getppid()) : "tvc-") + "XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder under " + root);
    m_path = pattern;
}

TempDir::~TempDir() {
    removeTree(m_path);
}

TraceCapture::TraceCapture() {
    CTrace::Configure(CTrace::LevelDebug | CTrace::LevelInfo | CTrace::LevelWarning | CTrace::LevelError,
                      m_dir.file("trace.log"));
}

TraceCapture::~TraceCapture() {
    CTrace::Configure(0, "");
}

std::vector<std::string> TraceCapture::messages() const {
    std::vector<std::string> result;
    std::istringstream in(readFile(m_dir.file("trace.log")));
    std::string line;
    while (std::getline(in, line)) {
        // "date time [pid:tid] LEVEL message"
        std::size_t pos = line.find("] ");
        pos = pos == std::string::npos ? std::string::npos : line.find(' ', pos + 2);
        result.push_back(pos == std::string::npos ? line : line.substr(pos + 1));
    }
    return result;
}

std::vector<std::string> TraceCapture::matching(const std::string& text) const {
    std::vector<std::string> result;
    for (auto& m : messages())
        if (m.find(text) != std::string::npos)
            result.push_back(m);
    return result;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool pathExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
}

void removeTree(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) {
        m_had = true;
        m_old = old;
    }
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (m_had)
        setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

bool becomeUser(uid_t user) {
    return ::setgroups(0, nullptr) == 0 && ::setresgid(user, user, user) == 0 && ::setresuid(user, user, user) == 0;
}

namespace {

// Runs work in a child process made by fork once hide() has hidden what the child is not to see
// (what: the child, for the failures); nothing when hide() cannot hide it here.
std::optional<std::string> runHiding(const std::function<bool()>& hide, const std::string& what,
                                     const std::function<std::string()>& work) {
    const TempDir dir;
    const std::string said = dir.file("said");
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "cannot fork: " << std::strerror(errno);
        return std::nullopt;
    }
    constexpr int CannotHide = 97;
    constexpr int Threw = 98;
    if (child == 0) {
        if (!hide())
            ::_exit(CannotHide);
        // Nothing may leave the child but through _exit: the test would go on in it.
        try {
            std::string text;
            try {
                text = work();
            } catch (const bcpException& e) {
                text = e.getDescription();
            }
            writeFile(said, text);
        } catch (...) {
            ::_exit(Threw);
        }
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "cannot wait for the child: " << std::strerror(errno);
        return std::nullopt;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == CannotHide)
        return std::nullopt;
    if (WIFEXITED(status) && WEXITSTATUS(status) == Threw) {
        ADD_FAILURE() << "the work of " << what << " threw another exception than a bcpException";
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << what << " ended with status " << status;
        return std::nullopt;
    }
    return readFile(said);
}

// Writes text to a file of the kernel's in one write.
bool writeKernelFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// Gives the process a mount namespace of its own: as root, or else inside a user namespace of its
// own in which the process is still the user and group it was.
bool ownMountNamespace() {
    if (::geteuid() == 0)
        return ::unshare(CLONE_NEWNS) == 0;
    const uid_t user = ::geteuid();
    const gid_t group = ::getegid();
    return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && writeKernelFile("/proc/self/setgroups", "deny") &&
           writeKernelFile("/proc/self/uid_map", std::to_string(user) + " " + std::to_string(user) + " 1") &&
           writeKernelFile("/proc/self/gid_map", std::to_string(group) + " " + std::to_string(group) + " 1");
}

} // namespace

std::optional<std::string> runWithoutProc(const std::function<std::string()>& work) {
    const auto hide = [] {
        return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount("none", "/proc", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=16k,mode=555") == 0 &&
               ::access("/proc/self", F_OK) != 0;
    };
    return runHiding(hide, "the child without /proc", work);
}

std::optional<std::string> runWithEmptyFdFolder(const std::function<std::string()>& work) {
    const auto hide = [] {
        const std::string fds = "/proc/" + std::to_string(::getpid()) + "/fd";
        return ownMountNamespace() && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount("none", fds.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=16k,mode=555") == 0 &&
               ::access("/proc/self/fd", X_OK) == 0 && ::access("/proc/self/fd/0", F_OK) != 0 &&
               ::access("/proc/self/status", F_OK) == 0;
    };
    return runHiding(hide, "the child with an empty /proc/self/fd", work);
}

} // namespace tvctest
