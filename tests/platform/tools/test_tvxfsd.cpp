/*
 * Runs the installed tvxfsd daemon as a child process under a temporary system root passed as
 * TVC_SYSROOT, and checks what it leaves there: the pid file, the version file and its exit
 * status. Each test gets a fresh Tvxfsd fixture, whose constructor installs the client tools into
 * its TempDir, so start() and the path helpers all resolve inside that root. Tests either keep a
 * ChildProcess handle and signal it, or use ChildProcess::run for one-shot runs whose exit code
 * and standard error are compared.
 */
#include "ChildProcess.h"
#include "ClientInstallation.h"
#include "tvcTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <memory>

using tvctest::ChildProcess;

namespace {

// /proc/<pid>/cmdline separates the arguments with NUL bytes, so reading up to the first NUL
// yields argv[0] alone; if the process has ended the file cannot be opened and an empty string
// comes back.
std::string commandLineProgram(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string program;
    std::getline(in, program, '\0');
    return program;
}

class Tvxfsd : public ::testing::Test {
protected:
    // root is already constructed when the body runs, so the tools land in this test's own
    // directory before any test body starts.
    Tvxfsd() { tvctest::installClientTools(root.path()); }

    // Started by its installed path, as the run command does: the tray compares
    // the program path of the daemon's command line with that path.
    std::unique_ptr<ChildProcess> start(std::vector<std::string> options = {}) {
        // The installed path becomes argv[0], and the given options follow it as ordinary
        // arguments.
        options.insert(options.begin(), daemonPath());
        return std::make_unique<ChildProcess>(options, environment());
    }
    std::unique_ptr<ChildProcess> startRunning(std::vector<std::string> options = {}) {
        auto daemon = start(options);
        // EXPECT rather than ASSERT, so the daemon is returned even if it never reports running;
        // its standard error is attached to the failure.
        EXPECT_TRUE(daemon->waitForOutput("tvxfsd: running")) << daemon->errors();
        return daemon;
    }
    ChildProcess::Environment environment() const { return {{"TVC_SYSROOT", root.path()}}; }
    std::string daemonPath() const { return tvctest::clientToolPath(root.path(), "tvxfsd"); }
    std::string pidFile() const { return root.file("var/opt/tarvex/run/tvxfsd.pid"); }
    std::string versionFile() const { return root.file("proc/tvxfs/Version"); }
    // The mount line names the simnet volumes folder inside this fixture's root, so the expected
    // text differs from test to test.
    std::string expectedVersionLines(const std::string& version) const {
        return "Tvxfs Version=" + version + "\nTvxfsd Version=" + version +
               "\nTvxfs mount=" + root.file("var/opt/tarvex/simnet/volumes") + "\n";
    }

    tvctest::TempDir root;
};

TEST_F(Tvxfsd, announcesItselfAndRemovesThePidFileOnEachStopSignal) {
    // Each signal gets a fresh daemon, since the previous one exits at the end of its iteration;
    // SCOPED_TRACE tags failures with the signal number.
    for (int stop : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(stop);
        auto daemon = startRunning();
        EXPECT_EQ(std::to_string(daemon->pid()) + "\n", tvctest::readFile(pidFile()));
        EXPECT_EQ(daemonPath(), commandLineProgram(daemon->pid()));
        // 1.2.0-11 is the version expected when no --module-version option is given.
        EXPECT_EQ(expectedVersionLines("1.2.0-11"), tvctest::readFile(versionFile()));

        daemon->signal(stop);
        EXPECT_EQ(0, daemon->wait());
        EXPECT_FALSE(tvctest::pathExists(pidFile()));
        // The module stays loaded when its daemon stops.
        EXPECT_TRUE(tvctest::pathExists(versionFile()));
    }
}

TEST_F(Tvxfsd, reportsTheModuleVersionItIsGiven) {
    auto daemon = startRunning({"--module-version", "1.2.0-10"});
    EXPECT_EQ(expectedVersionLines("1.2.0-10"), tvctest::readFile(versionFile()));
}

TEST_F(Tvxfsd, secondDaemonIsRefusedAndTheFirstKeepsRunning) {
    auto first = startRunning();
    // Both the foreground form and --daemon are tried against the same first daemon; each must
    // exit 1 and name the first daemon's pid.
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--daemon"}}) {
        std::string out, err;
        std::vector<std::string> argv{daemonPath()};
        argv.insert(argv.end(), options.begin(), options.end());
        EXPECT_EQ(1, ChildProcess::run(argv, environment(), &out, &err));
        EXPECT_NE(std::string::npos, err.find("already running (pid " + std::to_string(first->pid())));
    }
    // The refused attempts must neither stop the first daemon nor rewrite its pid file.
    EXPECT_TRUE(first->running());
    EXPECT_EQ(std::to_string(first->pid()) + "\n", tvctest::readFile(pidFile()));
}

TEST_F(Tvxfsd, leftoverPidFileIsTakenOver) {
    // The pid of a process that has already been waited for, kept after its ChildProcess goes out
    // of scope.
    pid_t deadPid = 0;
    {
        ChildProcess gone({"true"});
        gone.wait();
        deadPid = gone.pid();
    }
    // Four kinds of stale content, each of which the daemon must replace with its own pid: an
    // ended pid, the test runner's own live pid, unparsable text and an empty file.
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"a process that has ended", std::to_string(deadPid) + "\n"},
        {"a live process that is no daemon", std::to_string(getpid()) + "\n"},
        {"no number", "garbage\n"},
        {"nothing", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tvctest::writeFile(pidFile(), c.content);
        auto daemon = startRunning();
        EXPECT_EQ(std::to_string(daemon->pid()) + "\n", tvctest::readFile(pidFile()));
        // Each case stops its daemon, so the next case finds only the pid-file content it writes.
        daemon->signal(SIGTERM);
        EXPECT_EQ(0, daemon->wait());
    }
}

TEST_F(Tvxfsd, liveDaemonNamedInThePidFileCountsEvenWithoutItsLock) {
    // A daemon started some other way, e.g. by an older start script.
    ChildProcess other({"bash", "-c", "exec -a \"$0\" sleep 30", "/opt/tarvex/tvc/bin/tvxfsd"});
    // exec -a gives the sleep process the tvxfsd path as argv[0]; until the exec happens /proc
    // still shows bash, hence the polling.
    ASSERT_TRUE(tvctest::eventually([&] { return commandLineProgram(other.pid()) == "/opt/tarvex/tvc/bin/tvxfsd"; }));
    tvctest::writeFile(pidFile(), std::to_string(other.pid()) + "\n");
    std::string err;
    // nullptr for standard output: only the exit code and standard error are checked.
    EXPECT_EQ(1, ChildProcess::run({daemonPath()}, environment(), nullptr, &err));
    EXPECT_NE(std::string::npos, err.find("already running (pid " + std::to_string(other.pid())));
}

TEST_F(Tvxfsd, daemonModeReturnsOnceTheDaemonIsReady) {
    std::string err;
    ASSERT_EQ(0, ChildProcess::run({daemonPath(), "--daemon"}, environment(), nullptr, &err)) << err;
    // No waiting needed: the launcher returned after the pid file was written.
    const std::string text = tvctest::readFile(pidFile());
    // The file holds the pid and a newline; stol stops reading at the newline.
    const pid_t pid = static_cast<pid_t>(std::stol(text));
    EXPECT_EQ(daemonPath(), commandLineProgram(pid));
    EXPECT_EQ(expectedVersionLines("1.2.0-11"), tvctest::readFile(versionFile()));

    ASSERT_EQ(0, ::kill(pid, SIGTERM));
    // The daemon is not a child of this test, so it cannot be waited for; the removal of the pid
    // file is polled instead.
    EXPECT_TRUE(tvctest::eventually([&] { return !tvctest::pathExists(pidFile()); }));
}

TEST_F(Tvxfsd, unknownOptionIsAUsageError) {
    std::string err;
    // Exit code 2 for a usage error, as against 1 for a refused second daemon.
    EXPECT_EQ(2, ChildProcess::run({daemonPath(), "--bogus"}, environment(), nullptr, &err));
    EXPECT_NE(std::string::npos, err.find("Usage: tvxfsd"));
    // A usage error must end the program before any pid file is written.
    EXPECT_FALSE(tvctest::pathExists(pidFile()));
}

} // namespace
