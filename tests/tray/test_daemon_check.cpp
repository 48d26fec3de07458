// The tray's check for the client's file-system daemon, against real processes
// started under chosen program paths.
#include "CheckDaemonRunning.h"
#include "trayTestSupport.h"
#include "tvcSystemPath.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

extern char** environ;

namespace {

// A sleeping process that calls itself by the given program path: /proc shows
// that path, then the sleep's duration as its one argument.
class Impostor {
public:
    explicit Impostor(std::string program) : m_program(std::move(program)) {
        std::string seconds = "30";
        char* argv[] = {m_program.data(), seconds.data(), nullptr};
        EXPECT_EQ(posix_spawn(&m_pid, "/bin/sleep", nullptr, nullptr, argv, environ), 0);
        // The spawner goes on while the new program is still being set up; its command line comes a moment later.
        EXPECT_TRUE(tvctest::waitFor(
            [this] { return !tvctest::readFile("/proc/" + std::to_string(m_pid) + "/cmdline").empty(); },
            std::chrono::seconds(2)));
    }
    ~Impostor() {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    pid_t pid() const { return m_pid; }

private:
    std::string m_program;
    pid_t m_pid = -1;
};

class DaemonCheckTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(station.net().path("/var/opt/tarvex/run")); }
    void pidFile(const std::string& text) { tvctest::writeFile(pidPath(), text); }
    std::string pidPath() { return station.net().path("/var/opt/tarvex/run/tvxfsd.pid"); }
    std::string daemonPath() { return tvcSystemPath("/opt/tarvex/tvc/bin/tvxfsd"); }

    tvctest::TrayWorkstation station;
};

// The program a process runs decides, not the name it gives itself.
TEST_F(DaemonCheckTest, aProgramThatOnlyCallsItselfByTheDaemonsPathIsNotTheDaemon) {
    struct Case {
        std::string name;
        std::string program;
        bool running;
    };
    const Case cases[] = {
        {"the daemon's path, with an argument", daemonPath(), false},
        {"one character more", daemonPath() + "x", false},
        {"only the beginning of the path", tvcSystemPath("/opt/tarvex"), false},
        {"the path without the system root", "/opt/tarvex/tvc/bin/tvxfsd", false},
        {"the bare name", "tvxfsd", false},
    };
    for (const Case& c : cases) {
        Impostor process(c.program);
        pidFile(std::to_string(process.pid()) + "\n");
        EXPECT_EQ(CheckDaemonRunning(), c.running) << c.name;
    }
}

TEST_F(DaemonCheckTest, aMissingOrUnusablePidFileOrAGoneProcessMeansNoDaemon) {
    EXPECT_FALSE(CheckDaemonRunning()) << "no pid file";
    for (const char* text : {"", "junk\n", "-12\n", "0\n"}) {
        pidFile(text);
        EXPECT_FALSE(CheckDaemonRunning()) << "pid file \"" << text << "\"";
    }

    // A process that has ended and been reaped.
    pid_t gone = -1;
    char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
    ASSERT_EQ(posix_spawn(&gone, "/bin/true", nullptr, nullptr, argv, environ), 0);
    ::waitpid(gone, nullptr, 0);
    pidFile(std::to_string(gone));
    EXPECT_FALSE(CheckDaemonRunning()) << "a process that is gone";

    // A process that has ended but not been reaped yet has no command line at all.
    const pid_t zombie = ::fork();
    ASSERT_GE(zombie, 0);
    if (zombie == 0)
        _exit(0);
    ASSERT_TRUE(
        tvctest::waitFor([&] { return tvctest::readFile("/proc/" + std::to_string(zombie) + "/cmdline").empty(); },
                         std::chrono::seconds(2)));
    pidFile(std::to_string(zombie));
    EXPECT_FALSE(CheckDaemonRunning()) << "a process without a command line";
    ::waitpid(zombie, nullptr, 0);
}

// Started by its installed path and nothing else.
TEST_F(DaemonCheckTest, theDaemonOfTheInstallationIsFound) {
    station.startDaemon();
    EXPECT_TRUE(CheckDaemonRunning());
    station.stopDaemon();
    EXPECT_FALSE(CheckDaemonRunning());
}

// Started from its own folder by a relative path, the daemon is found all the same.
TEST_F(DaemonCheckTest, theDaemonStartedByARelativePathIsFound) {
    const std::filesystem::path folder = std::filesystem::path(daemonPath()).parent_path();
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    pid_t daemon = -1;
    char* argv[] = {const_cast<char*>("./tvxfsd"), nullptr};
    const int spawned = posix_spawn(&daemon, "./tvxfsd", nullptr, nullptr, argv, environ);
    std::filesystem::current_path(previous);
    ASSERT_EQ(spawned, 0);
    ASSERT_TRUE(tvctest::waitFor([&] { return tvctest::readFile(pidPath()).find(std::to_string(daemon)) == 0; },
                                 std::chrono::seconds(5)));

    EXPECT_TRUE(CheckDaemonRunning());

    ::kill(daemon, SIGTERM);
    ::waitpid(daemon, nullptr, 0);
    EXPECT_FALSE(CheckDaemonRunning());
}

} // namespace
