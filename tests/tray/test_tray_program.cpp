// tvc_tray as the desktop starts it: its command line, its start-up checks,
// docking into a system tray that is there or comes late, and a second tray on
// the same display.
#include "trayTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;
namespace x11 = tvctest::x11;
using tvctest::ChildProcess;
using tvctest::TrayWorkstation;

namespace {

std::vector<std::string> trayCommand(std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(), TrayWorkstation::trayProgram());
    return arguments;
}

// The tray's dock window once it sits in the tray, 0 when it does not get there in time.
unsigned long dockedWindow(tvctest::XServer& server, std::chrono::milliseconds timeout) {
    unsigned long found = 0;
    tvctest::waitFor(
        [&] {
            for (unsigned long window : x11::windowsWithClass(server.display(), "tvcdock"))
                if (x11::parentOf(server.display(), window) != x11::rootWindow(server.display()) &&
                    x11::isViewable(server.display(), window))
                    found = window;
            return found != 0;
        },
        timeout);
    return found;
}

TEST(TrayCommandLine, answersItsOwnOptionsAndRefusesOthersWithoutStartingTheToolkit) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string inOutput;
        std::string inError;
    };
    const Case cases[] = {
        {{"--author"}, 0, "Tarvex Client for Linux Tray Application was written by\n\t", ""},
        {{"--version"}, 0, "version: 3.0.0", ""},
        {{"--help"}, 0, "--waitfortray <integer>", ""},
        {{"--bogus"}, 1, "", "PARSE ERROR:"},
        {{"--waitfortray", "soon"}, 1, "", "Brief USAGE: "},
        {{"-x"}, 1, "", "For complete USAGE and HELP type: "},
    };
    for (const Case& c : cases) {
        // No display at all: a program that got as far as the toolkit would fail differently.
        ChildProcess::Environment environment;
        environment.unset = {"DISPLAY"};
        ChildProcess tray(trayCommand(c.arguments), environment);
        ASSERT_EQ(tray.wait(10s), c.status) << c.arguments.front() << "\n" << tray.standardError();
        EXPECT_NE(tray.standardOutput().find(c.inOutput), std::string::npos) << c.arguments.front();
        EXPECT_NE(tray.standardError().find(c.inError), std::string::npos) << c.arguments.front();
        if (c.status == 1) {
            EXPECT_TRUE(tray.standardOutput().empty()) << c.arguments.front();
        }
    }
}

TEST(TrayStartUp, anUnsetDisplayOrHomeIsReportedInsteadOfCrashing) {
    struct Case {
        std::vector<std::string> unset;
        std::string variable;
    };
    for (const Case& c : {Case{{"DISPLAY"}, "DISPLAY"}, Case{{"HOME"}, "HOME"}}) {
        ChildProcess::Environment environment;
        environment.unset = c.unset;
        if (c.variable == "HOME")
            environment.set["DISPLAY"] = ":0";
        ChildProcess tray(trayCommand(), environment);
        EXPECT_EQ(tray.wait(10s), 1) << c.variable;
        EXPECT_NE(tray.standardError().find(c.variable + " is not set"), std::string::npos) << tray.standardError();
    }
}

// A display that is named but cannot be reached is said so at once, as an unset one is.
TEST(TrayStartUp, aDisplayThatCannotBeOpenedIsReportedAndTheTrayEndsWithStatusOne) {
    TrayWorkstation station;
    ChildProcess tray(trayCommand(), station.environment(":65000"));
    EXPECT_EQ(tray.wait(10s), 1) << tray.standardError();
    EXPECT_EQ(tray.standardError(),
              "tvc_tray: cannot open the display :65000. The tray needs an X11 display to dock its icon.\n");
}

TEST(TrayStartUp, withoutItsDaemonTheTraySaysSoThenShowsTheInstructionAndEndsWithoutAnIcon) {
    tvctest::XServer server;
    tvctest::TrayHost host(server);
    TrayWorkstation station;
    const auto started = std::chrono::steady_clock::now();
    ChildProcess tray(trayCommand({"--waitfortray", "800"}), station.environment(server.name()));

    // The critical box first, then the error dialog with what to do; each closed as a window manager would.
    for (const char* title : {"Error", "Exception"}) {
        std::vector<unsigned long> windows;
        ASSERT_TRUE(
            tvctest::waitFor([&] { return !(windows = x11::windowsNamed(server.display(), title)).empty(); }, 10s))
            << title;
        if (std::string(title) == "Error") {
            EXPECT_GE(std::chrono::steady_clock::now() - started, 800ms) << "the wait comes before the daemon check";
        }
        x11::closeWindow(server.display(), windows.front());
    }
    EXPECT_EQ(tray.wait(10s), 0);
    EXPECT_TRUE(x11::windowsWithClass(server.display(), "tvcdock").empty());
}

TEST(TrayDocking, aSecondTrayOnTheSameDisplayIsRefusedAndTheFirstStays) {
    tvctest::XServer server;
    tvctest::TrayHost host(server);
    TrayWorkstation station;
    station.startDaemon();
    ChildProcess first(trayCommand(), station.environment(server.name()));
    const unsigned long icon = dockedWindow(server, 10s);
    ASSERT_NE(icon, 0u) << first.standardError();
    // The instance files are written once the event loop is about to run.
    const std::string pidFile = station.home() + "/.tarvex/tvc/TVC_TRAY" + server.name() + ".pid";
    ASSERT_TRUE(tvctest::waitFor([&] { return tvctest::readFile(pidFile) == std::to_string(first.pid()); }, 5s));

    // The running tray's trace stays: the refused copy touches nothing of it.
    const std::string traceFile = station.home() + "/.tarvex/tvc/Trace/first-tray.log";
    tvctest::writeFile(traceFile, "the first tray's trace");

    ChildProcess second(trayCommand(), station.environment(server.name()));
    EXPECT_EQ(second.wait(15s), 0);
    EXPECT_EQ(second.standardError(), "One instance is already started.\n");
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(x11::isViewable(server.display(), icon));
    EXPECT_EQ(tvctest::readFile(pidFile), std::to_string(first.pid()));
    EXPECT_EQ(tvctest::readFile(traceFile), "the first tray's trace");
}

// The tray icons that sit viewable in the tray.
int dockedIcons(tvctest::XServer& server) {
    int icons = 0;
    for (unsigned long window : x11::windowsWithClass(server.display(), "tvcdock"))
        if (x11::parentOf(server.display(), window) != x11::rootWindow(server.display()) &&
            x11::isViewable(server.display(), window))
            ++icons;
    return icons;
}

// Of two trays that have both started, one says that an instance is running and ends before it
// shows anything, and the other stays with one icon. Ends the one that stayed.
void expectExactlyOneStays(tvctest::XServer& server, ChildProcess& one, ChildProcess& other) {
    ChildProcess* trays[] = {&one, &other};
    ChildProcess* refused = nullptr;
    ASSERT_TRUE(tvctest::waitFor(
        [&] {
            for (ChildProcess* tray : trays)
                if (!tray->running())
                    refused = tray;
            return refused != nullptr;
        },
        20s))
        << "both trays run";
    ChildProcess* stays = refused == &one ? &other : &one;
    EXPECT_EQ(refused->wait(1s), 0);
    EXPECT_EQ(refused->standardError(), "One instance is already started.\n");
    ASSERT_NE(dockedWindow(server, 10s), 0u) << stays->standardError();
    std::this_thread::sleep_for(300ms); // room for a second icon to come, were there one
    EXPECT_EQ(dockedIcons(server), 1);
    EXPECT_TRUE(stays->running());

    stays->terminate();
    EXPECT_NE(stays->wait(10s), -1);
    ASSERT_TRUE(tvctest::waitFor([&] { return dockedIcons(server) == 0; }, 5s));
}

// Starts two trays at the same moment: exactly one of them stays.
void expectExactlyOneOfTwoStays(tvctest::XServer& server, const std::vector<std::string>& command,
                                const ChildProcess::Environment& environment) {
    ChildProcess one(command, environment);
    ChildProcess other(command, environment);
    expectExactlyOneStays(server, one, other);
}

// Whether a process holds a lock of the file at the path.
bool lockedByAnyone(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

// Starts two trays whose claims meet where they can harm each other: the first one stops when it
// is about to put aside what it found at the lock path, and the second one comes meanwhile. It
// must wait for the folder's lock: it stops where it finds the folder locked, and goes on once
// the first one has taken the instance's lock. Exactly one of them stays.
void expectExactlyOneOfTwoInTurnStays(tvctest::XServer& server, const std::vector<std::string>& command,
                                      const ChildProcess::Environment& environment, const std::string& lockPath) {
    ChildProcess::Environment first = environment;
    first.set["TVC_STOP_AT"] = "instance-lock-putting-aside";
    ChildProcess one(command, first);
    ASSERT_TRUE(tvctest::waitFor([&] { return one.stopped() || !one.running() || dockedIcons(server) > 0; }, 10s));
    ASSERT_TRUE(one.stopped()) << "the first tray put nothing aside\n" << one.standardError();

    ChildProcess::Environment second = environment;
    second.set["TVC_STOP_AT"] = "instance-lock-folder-busy";
    ChildProcess other(command, second);
    EXPECT_TRUE(tvctest::waitFor([&] { return other.stopped() || !other.running() || lockedByAnyone(lockPath); }, 10s));
    EXPECT_TRUE(other.stopped()) << "the second tray did not wait for the folder's lock";

    one.resume();
    EXPECT_TRUE(tvctest::waitFor([&] { return dockedIcons(server) > 0 || !one.running(); }, 10s));
    other.resume();
    expectExactlyOneStays(server, one, other);
}

// Two trays started at the same moment on one display: every time, exactly one of them stays.
TEST(TrayDocking, ofTwoTraysStartedAtOnceExactlyOneStays) {
    tvctest::XServer server;
    tvctest::TrayHost host(server);
    TrayWorkstation station;
    station.startDaemon();
    for (int round = 1; round <= 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        expectExactlyOneOfTwoStays(server, trayCommand(), station.environment(server.name()));
    }
}

// The user the trays of the next tests run as: an ordinary one, as a desktop starts them,
// for whom the modes of files count.
struct OrdinaryUser {
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    std::vector<std::string> command; // what runs the tray as that user

    OrdinaryUser() {
        command = trayCommand();
        if (uid != 0)
            return;
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr)
            throw std::runtime_error("no user nobody");
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
        command.insert(command.begin(), {"setpriv", "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(gid),
                                         "--clear-groups"});
    }
    // The user's home of the workstation, with a settings folder, and the installation open to
    // the user. The home is the user's runtime folder as well (0700).
    void own(TrayWorkstation& station) const {
        ::chmod(station.net().root().c_str(), 0755);
        std::filesystem::create_directories(station.home() + "/.tarvex/tvc");
        for (const std::string& folder : {station.home(), station.home() + "/.tarvex", station.home() + "/.tarvex/tvc"})
            EXPECT_EQ(::chown(folder.c_str(), uid, gid), 0) << folder;
    }
};

// The ordinary user's desktop: an X server of its own with a tray host, and the user's
// workstation with its daemon running.
struct UsersDesktop {
    const OrdinaryUser user;
    tvctest::XServer server;
    tvctest::TrayHost host{server};
    TrayWorkstation station;

    UsersDesktop() {
        station.startDaemon();
        user.own(station);
    }
};

// The environment of the workstation's trays without a runtime folder: the settings folder alone
// holds the instance's lock.
ChildProcess::Environment withoutRuntimeFolder(ChildProcess::Environment environment) {
    environment.set.erase("XDG_RUNTIME_DIR");
    environment.unset.push_back("XDG_RUNTIME_DIR");
    return environment;
}

// Whatever an earlier run, the user or another program left where the instance's lock is
// kept, two trays started at once still settle which of them runs: exactly one, every time,
// also when the second one comes while the first one puts aside what was there. What was there
// is never written through, and a link is never followed to make a file.
TEST(TrayDocking, ofTwoTraysStartedAtOnceExactlyOneStaysWhateverIsAtTheLockPath) {
    UsersDesktop desktop;
    auto& [user, server, host, station] = desktop;
    tvctest::TempDir elsewhere;
    const std::string victim = elsewhere.file("victim");
    // Where a link followed would make a file: a folder the user may write to.
    const std::string nowhere = station.home() + "/made-through-the-link";

    struct Case {
        const char* name;
        std::string display;
        std::function<void(const std::string& lockPath)> leave;
        bool putAside; // what is left there is put aside for a new file
        bool needsRoot = false;
    };
    const Case cases[] = {
        {"a lock file of root's, as a tray started with sudo leaves it", server.name(),
         [](const std::string& lock) {
             tvctest::writeFile(lock, "");
             ASSERT_EQ(::chown(lock.c_str(), 0, 0), 0);
             ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);
         },
         true, true},
        {"a lock file of mode 0400", server.name(),
         [&](const std::string& lock) {
             tvctest::writeFile(lock, "");
             ASSERT_EQ(::chown(lock.c_str(), user.uid, user.gid), 0);
             ASSERT_EQ(::chmod(lock.c_str(), 0400), 0);
         },
         false},
        {"a link to a file elsewhere", server.name(),
         [&](const std::string& lock) {
             tvctest::writeFile(victim, "not the tray's");
             ASSERT_EQ(::chmod(victim.c_str(), 0666), 0);
             ASSERT_EQ(::symlink(victim.c_str(), lock.c_str()), 0);
         },
         true},
        {"a link to nothing", server.name(),
         [&](const std::string& lock) { ASSERT_EQ(::symlink(nowhere.c_str(), lock.c_str()), 0); }, true},
        {"a folder", server.name(),
         [&](const std::string& lock) {
             ASSERT_EQ(::mkdir(lock.c_str(), 0700), 0);
             ASSERT_EQ(::chown(lock.c_str(), user.uid, user.gid), 0);
         },
         true},
        // The same display, named by a text longer than a file name may be.
        {"a display name longer than a file name", server.name() + "." + std::string(300, '0'), nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::getuid() != 0) {
            std::printf("skipped [%s]: needs root\n", c.name);
            continue;
        }
        const std::string lock = station.home() + "/.tarvex/tvc/TVC_TRAY" + c.display + ".lock";
        const ChildProcess::Environment environment = withoutRuntimeFolder(station.environment(c.display));
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            if (c.leave) {
                std::filesystem::remove_all(lock);
                c.leave(lock);
            }
            if (round == 1 && c.putAside)
                expectExactlyOneOfTwoInTurnStays(server, user.command, environment, lock);
            else
                expectExactlyOneOfTwoStays(server, user.command, environment);
            if (::testing::Test::HasFatalFailure())
                break; // the trays of this case are gone; the next case starts afresh
        }
        if (tvctest::pathExists(victim)) {
            EXPECT_EQ(tvctest::readFile(victim), "not the tray's");
        }
        EXPECT_FALSE(tvctest::pathExists(nowhere)) << "a link was followed to make a file";
        std::filesystem::remove(nowhere);
    }
}

// A lock that another process holds keeps the tray from running, whoever owns its file: a
// lock file of root's that the user may only read, held by a tray of root's, stays where it is,
// in the settings folder and in the runtime folder alike.
TEST(TrayDocking, aLockThatAnotherProcessHoldsKeepsTheTrayFromRunningWhoeverOwnsItsFile) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to own the lock file";
    UsersDesktop desktop;
    auto& [user, server, host, station] = desktop;
    for (const std::string& folder : {station.home() + "/.tarvex/tvc", station.home()}) {
        SCOPED_TRACE(folder);
        const std::string lock = folder + "/TVC_TRAY" + server.name() + ".lock";
        std::filesystem::remove(lock); // an earlier tray's
        tvctest::writeFile(lock, "");
        ASSERT_EQ(::chown(lock.c_str(), 0, 0), 0);
        ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);
        const int held = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        struct stat before {};
        ASSERT_EQ(::fstat(held, &before), 0);

        ChildProcess tray(user.command, station.environment(server.name()));
        EXPECT_EQ(tray.wait(15s), 0);
        EXPECT_EQ(tray.standardError(), "One instance is already started.\n");
        EXPECT_EQ(dockedIcons(server), 0);
        struct stat after {};
        EXPECT_EQ(::stat(lock.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the held lock file was put aside";
        ::close(held);
        ::unlink(lock.c_str());
    }
}

// Where the settings folder cannot hold the instance's lock (root's since a tray was started with
// sudo, or read-only), the user's runtime folder holds it: a tray started alone runs without a
// word, and of two trays started at once exactly one stays.
TEST(TrayDocking, aTrayWhoseSettingsFolderCannotHoldTheLockTakesItInTheRuntimeFolder) {
    UsersDesktop desktop;
    auto& [user, server, host, station] = desktop;
    const std::string settings = station.home() + "/.tarvex/tvc";
    struct Case {
        const char* name;
        uid_t owner;
        mode_t mode;
    };
    for (const Case& c :
         {Case{"a settings folder of root's", 0, 0755}, Case{"a read-only settings folder", user.uid, 0500}}) {
        SCOPED_TRACE(c.name);
        if (c.owner != user.uid && ::getuid() != 0) {
            std::printf("skipped [%s]: needs root\n", c.name);
            continue;
        }
        ASSERT_EQ(::chown(settings.c_str(), c.owner, user.gid), 0);
        ASSERT_EQ(::chmod(settings.c_str(), c.mode), 0);

        {
            ChildProcess tray(user.command, station.environment(server.name()));
            ASSERT_NE(dockedWindow(server, 10s), 0u) << tray.standardError();
            EXPECT_TRUE(tray.running());
            EXPECT_EQ(tray.standardError(), "");
            EXPECT_TRUE(tvctest::pathExists(station.home() + "/TVC_TRAY" + server.name() + ".lock"));
            tray.terminate();
            ASSERT_TRUE(tvctest::waitFor([&] { return dockedIcons(server) == 0; }, 5s));
        }
        for (int round = 1; round <= 3 && !::testing::Test::HasFatalFailure(); ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            expectExactlyOneOfTwoStays(server, user.command, station.environment(server.name()));
        }
        ASSERT_EQ(::chown(settings.c_str(), user.uid, user.gid), 0);
        ASSERT_EQ(::chmod(settings.c_str(), 0700), 0);
    }
}

// A tray that can have the instance's lock nowhere says why on standard error and runs. A runtime
// folder that is not the user's own, is open to others or is named by a relative path is not
// used: the tray makes nothing in it.
TEST(TrayDocking, aTrayThatCanHaveTheInstanceLockNowhereSaysWhyAndRuns) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to give the settings folder away";
    UsersDesktop desktop;
    auto& [user, server, host, station] = desktop;
    const std::string settings = station.home() + "/.tarvex/tvc";
    ASSERT_EQ(::chown(settings.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(settings.c_str(), 0755), 0);

    tvctest::TempDir runtimes;
    ASSERT_EQ(::chmod(runtimes.path().c_str(), 0755), 0);
    struct Case {
        const char* name;
        std::string folder; // empty: XDG_RUNTIME_DIR unset
        uid_t owner;
        mode_t mode;
    };
    const Case cases[] = {
        {"no runtime folder", "", 0, 0},
        {"a folder of root's open to all", runtimes.file("shared"), 0, 01777},
        {"a folder of the user's open to others", runtimes.file("open"), user.uid, 0755},
        {"a relative path", "run", user.uid, 0700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess::Environment environment = withoutRuntimeFolder(station.environment(server.name()));
        std::string made; // where the folder was made, to look into it afterwards
        if (!c.folder.empty()) {
            environment.set["XDG_RUNTIME_DIR"] = c.folder;
            made = c.folder.front() == '/' ? c.folder : runtimes.file(c.folder);
            ASSERT_EQ(::mkdir(made.c_str(), 0700), 0);
            ASSERT_EQ(::chown(made.c_str(), c.owner, user.gid), 0);
            ASSERT_EQ(::chmod(made.c_str(), c.mode), 0);
        }
        // A relative path counts from the working directory the tray starts in.
        char workingDirectory[4096];
        ASSERT_NE(::getcwd(workingDirectory, sizeof(workingDirectory)), nullptr);
        ASSERT_EQ(::chdir(runtimes.path().c_str()), 0);
        ChildProcess tray(user.command, environment);
        ASSERT_EQ(::chdir(workingDirectory), 0);

        ASSERT_NE(dockedWindow(server, 10s), 0u) << tray.standardError();
        EXPECT_TRUE(tray.running());
        const std::string said = tray.standardError();
        EXPECT_EQ(said.rfind("The instance lock cannot be had (", 0), 0u) << said;
        EXPECT_NE(said.find(settings + ": "), std::string::npos) << said;
        EXPECT_NE(said.find(": this copy runs without it"), std::string::npos) << said;
        if (!made.empty()) {
            EXPECT_TRUE(std::filesystem::is_empty(made)) << "the tray made a file in " << made;
        }
        tray.terminate();
        ASSERT_TRUE(tvctest::waitFor([&] { return dockedIcons(server) == 0; }, 5s));
    }
}

// A writer of the user's settings stopped (Ctrl-Z) while it holds the settings folder's lock.
class StoppedSettingsWriter {
public:
    explicit StoppedSettingsWriter(const std::string& folder) {
        m_pid = ::fork();
        if (m_pid == 0) {
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(3);
            ::raise(SIGSTOP);
            ::_exit(0); // and the lock goes with it
        }
        int status = 0;
        if (m_pid < 0 || ::waitpid(m_pid, &status, WUNTRACED) != m_pid || !WIFSTOPPED(status))
            throw std::runtime_error("the writer did not stop holding the lock");
    }
    ~StoppedSettingsWriter() {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    // Goes on (fg), and ends.
    void resume() { ::kill(m_pid, SIGCONT); }

private:
    pid_t m_pid = -1;
};

// A settings writer that is stopped while it holds the settings folder's lock does not keep the
// trays from settling which of them runs: a tray waits for that lock a few seconds, then says why
// it stops waiting and goes on with the lock of its runtime folder, which keeps a second tray out
// at once. A tray without a runtime folder says as well that it has no lock at all. Its own
// settings writes give up waiting as well, so it docks while the writer stays stopped.
TEST(TrayDocking, aSettingsWriterStoppedWhileItHoldsTheSettingsFolderHoldsNoTrayBack) {
    UsersDesktop desktop;
    auto& [user, server, host, station] = desktop;
    const std::string settings = station.home() + "/.tarvex/tvc";
    StoppedSettingsWriter writer(settings);
    const std::string stoppedWaiting = "Another program keeps the folder " + settings +
                                       " locked; the instance lock is not waited for there any longer.\n";

    auto started = std::chrono::steady_clock::now();
    {
        ChildProcess one(user.command, station.environment(server.name()));
        ChildProcess other(user.command, station.environment(server.name()));
        ChildProcess* refused = nullptr;
        ASSERT_TRUE(tvctest::waitFor(
            [&] {
                refused = !one.running() ? &one : !other.running() ? &other : nullptr;
                return refused != nullptr;
            },
            10s))
            << "neither tray was refused";
        EXPECT_EQ(refused->standardError(), "One instance is already started.\n");
        ChildProcess& stays = refused == &one ? other : one;
        EXPECT_TRUE(tvctest::waitFor([&] { return stays.standardError() == stoppedWaiting; }, 10s))
            << stays.standardError();
        EXPECT_GE(std::chrono::steady_clock::now() - started, 3s) << "the tray did not wait for the lock";
        EXPECT_TRUE(stays.running());
    }

    started = std::chrono::steady_clock::now();
    ChildProcess tray(user.command, withoutRuntimeFolder(station.environment(server.name())));
    const std::string noLock = "The instance lock cannot be had (XDG_RUNTIME_DIR is not set to an absolute path; " +
                               settings + ": another program keeps the folder locked): this copy runs without it";
    EXPECT_TRUE(tvctest::waitFor([&] { return tray.standardError().find(noLock) != std::string::npos; }, 10s))
        << tray.standardError();
    EXPECT_EQ(tray.standardError().find(stoppedWaiting), 0u) << tray.standardError();
    EXPECT_GE(std::chrono::steady_clock::now() - started, 3s) << "the tray did not wait for the lock";
    // Its own settings are not written while the writer stays stopped, and it docks all the same.
    EXPECT_NE(dockedWindow(server, 30s), 0u) << tray.standardError();

    writer.resume();
    EXPECT_TRUE(tray.running());
}

// The tray program's menus that are open: its viewable windows without a title.
std::vector<unsigned long> openMenus(tvctest::XServer& server) {
    std::vector<unsigned long> menus;
    for (unsigned long window : x11::windowsNamed(server.display(), ""))
        if (x11::classHint(server.display(), window).first == "tvc_tray")
            menus.push_back(window);
    return menus;
}

// A point of the icon's window.
struct IconPoint {
    int x;
    int y;
};

// A click on the docked icon opens the menu; a second click on the icon, made to close it,
// only closes it: the press that closes the menu does not open it again under the pointer,
// where the release would choose its first entry and open the login dialog. The same when the
// second click comes within the double-click time, where it reaches the open menu as a double
// click: a double click opens the menu once and chooses nothing. Also with the tray along the
// bottom edge, where the menu opens just above the pointer, so that a second click a few pixels
// higher on the icon, as a hand makes it, lands on its last entry, Quit, as well.
TEST(TrayIconClicks, aSecondClickOnTheIconClosesItsOpenMenuAndOpensNothing) {
    struct Edge {
        const char* name;
        IconPoint towardTheMenu;
    };
    for (const Edge& edge : {Edge{"top", {0, 0}}, Edge{"bottom", {-3, -3}}}) {
        SCOPED_TRACE(std::string("the tray along the ") + edge.name + " edge");
        tvctest::XServer server;
        tvctest::TrayHost host(server, edge.name);
        TrayWorkstation station;
        station.startDaemon();
        ChildProcess tray(trayCommand(), station.environment(server.name()));
        const unsigned long icon = dockedWindow(server, 10s);
        ASSERT_NE(icon, 0u) << tray.standardError();
        ChildProcess::Environment onTheDisplay;
        onTheDisplay.set["DISPLAY"] = server.name();
        // Clicks on the icon at the points of its window, the given time apart.
        const auto clickIcon = [&](const char* button, const std::vector<IconPoint>& points,
                                   std::chrono::milliseconds gap) {
            std::vector<std::string> command{"xdotool"};
            for (const IconPoint& point : points) {
                if (command.size() > 1)
                    command.insert(command.end(), {"sleep", std::to_string(gap.count() / 1000.0)});
                command.insert(command.end(), {"mousemove", "--window", std::to_string(icon), std::to_string(point.x),
                                               std::to_string(point.y), "click", button});
            }
            ChildProcess xdotool(command, onTheDisplay);
            ASSERT_EQ(xdotool.wait(10s), 0) << xdotool.standardError();
        };
        const auto nothingOpened = [&] {
            EXPECT_TRUE(openMenus(server).empty()) << "the menu opened again";
            for (const char* title : {"Tarvex Login", "Tarvex Services"}) {
                EXPECT_TRUE(x11::windowsNamed(server.display(), title).empty()) << title << " opened";
                for (unsigned long window : x11::windowsNamed(server.display(), title))
                    x11::closeWindow(server.display(), window);
                ASSERT_TRUE(tvctest::waitFor([&] { return x11::windowsNamed(server.display(), title).empty(); }, 5s));
            }
            EXPECT_TRUE(tray.running());
        };
        for (const char* button : {"1", "3"}) {
            SCOPED_TRACE(std::string("button ") + button);
            // Two clicks further apart than the double-click time (400 ms).
            clickIcon(button, {{12, 12}}, 0ms);
            ASSERT_TRUE(tvctest::waitFor([&] { return !openMenus(server).empty(); }, 5s))
                << "the first click opens the menu";
            std::this_thread::sleep_for(600ms);
            clickIcon(button, {{12, 12}}, 0ms);
            ASSERT_TRUE(tvctest::waitFor([&] { return openMenus(server).empty(); }, 5s)) << "the menu stays open";
            std::this_thread::sleep_for(1s); // room for a dialog to come, were one opened
            nothingOpened();

            // A double click: the first press opens the menu, the second one closes it.
            clickIcon(button, {{12, 12}, {12 + edge.towardTheMenu.x, 12 + edge.towardTheMenu.y}}, 150ms);
            ASSERT_TRUE(tvctest::waitFor([&] { return openMenus(server).empty(); }, 5s)) << "the menu stays open";
            std::this_thread::sleep_for(1s);
            nothingOpened();
        }
    }
}

TEST(TrayDocking, aTrayThatComesLateIsFoundAtALaterTry) {
    tvctest::XServer server;
    TrayWorkstation station;
    station.startDaemon();
    ChildProcess tray(trayCommand(), station.environment(server.name()));
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(tray.running()) << "a try that finds no tray is not the end\n" << tray.standardError();
    tvctest::TrayHost host(server);
    EXPECT_NE(dockedWindow(server, 10s), 0u) << tray.standardError();
    EXPECT_TRUE(tray.running());
}

} // namespace
