// The program object in real processes: the tray's single-instance check with
// its process-information files, the message handler, the desktop font, the
// translated texts and the wait for a network another program keeps busy.
#include "simnetFixture.h"
#include "tvcTestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <functional>
#include <memory>

namespace {

// Outcome of one finished probe: its exit code, whether it crashed, and everything it wrote to
// each stream.
struct Ran {
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    std::string out;
    std::string err;
};

// Starts copies of the probe program under one HOME and DISPLAY.
class ProbeBench {
public:
    // Every path the probes use (home, runtime folder, stop file) lies under this bench's own
    // temporary folder, so two benches never share instance files.
    tvctest::TempDir dir;
    std::string home = dir.path() + "/home";
    std::string display = ":7";
    // Inserted after the fixed variables, so an entry here replaces one of them, for example
    // XDG_RUNTIME_DIR.
    std::map<QString, QString> extraEnv;

    std::string settingsDir() const { return home + "/.tarvex/tvc"; }
    // For example, home "/t/home", display ":7" and suffix ".pid" give
    // "/t/home/.tarvex/tvc/TVC_TRAY:7.pid".
    std::string instanceFile(const char* suffix) const { return settingsDir() + "/TVC_TRAY" + display + suffix; }
    // Every probe of the bench is given this path; creating the file asks the running probes to
    // end.
    std::string stopFile() const { return dir.path() + "/stop"; }

    std::unique_ptr<QProcess> start(const char* mode) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromStdString(home));
        // A runtime folder of the bench's own: the instance's lock is taken there as well, and
        // copies of other benches that run at the same time on the same display name must not meet.
        const std::string runtime = dir.path() + "/run";
        ::mkdir(runtime.c_str(), 0700);
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
        env.insert("DISPLAY", QString::fromStdString(display));
        env.insert("TVC_PROBE_MODE", mode);
        env.insert("TVC_PROBE_STOP", QString::fromStdString(stopFile()));
        // The offscreen platform lets the probe make windows without a real display, while DISPLAY
        // still names the instance.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        for (const auto& [name, value] : extraEnv)
            env.insert(name, value);
        process->setProcessEnvironment(env);
        // The probe is started with no arguments, so its command line is just the path followed by
        // one NUL, which is what probeCommandLine builds.
        process->start(QStringLiteral(TVC_PROBE_PATH), {});
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }

    // True once the probe's event loop runs; false when it ended before.
    static bool waitRunning(QProcess& process) {
        // Only the first full line counts: any text other than "running" gives false, and so does
        // a probe that ends before writing a line.
        while (process.state() == QProcess::Running) {
            if (process.canReadLine())
                return process.readLine().trimmed() == "running";
            // Waits at most 100 ms, then rechecks whether the probe is still running.
            process.waitForReadyRead(100);
        }
        return false;
    }

    Ran stop(QProcess& process) {
        // The file is removed after the probe ends, so a later start on the same bench does not
        // stop at once.
        tvctest::writeFile(stopFile(), "");
        Ran ran = finish(process);
        ::unlink(stopFile().c_str());
        return ran;
    }

    static Ran finish(QProcess& process) {
        // Output is read only after the exit, so out and err hold all the probe wrote.
        EXPECT_TRUE(process.waitForFinished(10000));
        return {process.exitCode(), process.exitStatus(), process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    }

    Ran runToEnd(const char* mode) {
        auto process = start(mode);
        return finish(*process);
    }
};

// The kernel lists each argument followed by a NUL; for a zombie the text is empty.
std::string commandLineOf(qint64 pid) {
    return tvctest::readFile("/proc/" + std::to_string(pid) + "/cmdline");
}

std::string probeCommandLine() {
    return std::string(TVC_PROBE_PATH) + '\0';
}

// A process that stays alive for the test, with a command line of its own.
class Sleeper {
public:
    Sleeper() {
        m_process.start("/bin/sleep", {"60"});
        m_process.waitForStarted(5000);
        // "Started" can come a moment before the kernel shows the new program's arguments.
        const std::string expected = std::string("/bin/sleep") + '\0' + "60" + '\0';
        // Polls at most 500 times, 10 ms apart (5 s in all), until the kernel shows the expected
        // arguments.
        for (int i = 0; i < 500 && commandLineOf(pid()) != expected; ++i)
            ::usleep(10000);
    }
    ~Sleeper() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

// The process is started and reaped before its id is returned, so the id names no living process
// unless the system reuses it.
qint64 pidOfEndedProcess() {
    QProcess done;
    done.start("/bin/true", {});
    done.waitForStarted(5000);
    const qint64 pid = done.processId();
    done.waitForFinished(5000);
    return pid;
}

TEST(SingleInstance, startsAndRewritesBothFilesWhenNoOtherInstanceLives) {
    struct Case {
        const char* name;
        std::function<void(ProbeBench&, Sleeper&)> prepare;
    };
    // In each case the leftover files either name no live process or don't match, so the probe
    // must start and overwrite both files with its own pid and command line.
    const Case cases[] = {
        {"no earlier files, no settings folder", [](ProbeBench&, Sleeper&) {}},
        {"pid of a process that has ended",
         [](ProbeBench& b, Sleeper&) {
             tvctest::writeFile(b.instanceFile(".pid"), std::to_string(pidOfEndedProcess()));
             tvctest::writeFile(b.instanceFile(".cml"), probeCommandLine());
         }},
        {"pid of a live process with another command line",
         [](ProbeBench& b, Sleeper& s) {
             tvctest::writeFile(b.instanceFile(".pid"), std::to_string(s.pid()));
             tvctest::writeFile(b.instanceFile(".cml"), probeCommandLine());
         }},
        {"live pid but no .cml file",
         [](ProbeBench& b, Sleeper& s) { tvctest::writeFile(b.instanceFile(".pid"), std::to_string(s.pid())); }},
        {"empty .pid file", [](ProbeBench& b, Sleeper&) { tvctest::writeFile(b.instanceFile(".pid"), ""); }},
        {"zero-padded pid of a live process with the saved command line",
         [](ProbeBench& b, Sleeper& s) {
             // The saved command line matches the live sleeper, yet this case expects the start,
             // so the zero-padded text must not be taken as the sleeper's pid.
             tvctest::writeFile(b.instanceFile(".pid"), "000" + std::to_string(s.pid()));
             tvctest::writeFile(b.instanceFile(".cml"), commandLineOf(s.pid()));
         }},
        {"shell text instead of a pid",
         [](ProbeBench& b, Sleeper&) {
             // The command line of pid 1 is saved with it; if this text ever reached a shell, the
             // file "pwned" would appear, which the end of the loop checks.
             tvctest::writeFile(b.instanceFile(".pid"), "1;touch " + b.dir.file("pwned"));
             tvctest::writeFile(b.instanceFile(".cml"), commandLineOf(1));
         }},
        {"path text instead of a pid",
         [](ProbeBench& b, Sleeper&) {
             // "self" would name /proc/self if the text were used as a path.
             tvctest::writeFile(b.instanceFile(".pid"), "self");
             tvctest::writeFile(b.instanceFile(".cml"), probeCommandLine());
         }},
    };
    for (const Case& c : cases) {
        ProbeBench bench;
        Sleeper sleeper;
        c.prepare(bench, sleeper);
        // Taken before the probe starts, because the probe is what creates the folder.
        const bool folderIsNew = !tvctest::pathExists(bench.settingsDir());

        auto probe = bench.start("instance");
        ASSERT_TRUE(ProbeBench::waitRunning(*probe)) << c.name << ": " << probe->readAllStandardError().toStdString();

        EXPECT_EQ(tvctest::readFile(bench.instanceFile(".pid")), std::to_string(probe->processId())) << c.name;
        EXPECT_EQ(tvctest::readFile(bench.instanceFile(".cml")), probeCommandLine()) << c.name;
        if (folderIsNew) {
            struct stat info {};
            ASSERT_EQ(::stat(bench.settingsDir().c_str(), &info), 0) << c.name;
            // Only a folder the probe made itself is checked: no group or other permission bits
            // may be set.
            EXPECT_EQ(info.st_mode & 0077, 0u) << c.name << ": the new settings folder is open to others";
        }

        const Ran ran = bench.stop(*probe);
        // The probe's event loop ends with 7, and Run hands it back as the exit code.
        EXPECT_EQ(ran.exitCode, 7) << c.name << ": Run returns the event loop's result";
        // A normal end removes both instance files.
        EXPECT_FALSE(tvctest::pathExists(bench.instanceFile(".pid"))) << c.name;
        EXPECT_FALSE(tvctest::pathExists(bench.instanceFile(".cml"))) << c.name;
        EXPECT_FALSE(tvctest::pathExists(bench.dir.file("pwned"))) << c.name;
    }
}

TEST(SingleInstance, aSecondCopyIsRefusedWhileTheFirstRuns) {
    struct Case {
        const char* name;
        std::string home; // relative to the bench folder
        std::string display;
        std::function<void(ProbeBench&, qint64 firstPid)> tamper;
    };
    const Case cases[] = {
        {"plain", "home", ":7", nullptr},
        {"HOME and DISPLAY with blanks and shell characters", "my home;$(touch pwned)`touch pwned`",
         ":0 'x' \"y\" |touch pwned& $HOME>z", nullptr},
        {"DISPLAY with a slash", "home", "/tmp/.X11-unix/X0", nullptr},
        {"pid followed by NUL bytes and more beyond the tenth byte", "home", ":7",
         [](ProbeBench& b, qint64 pid) {
             std::string text = std::to_string(pid);
             // The pid is padded with NULs to ten bytes and "12345" follows; the second copy must
             // still be refused.
             text.resize(10, '\0');
             tvctest::writeFile(b.instanceFile(".pid"), text + "12345");
         }},
    };
    // chdir changes the folder for the whole test process, so the original is saved and restored
    // after each case.
    char workingDirectory[4096];
    ASSERT_NE(::getcwd(workingDirectory, sizeof(workingDirectory)), nullptr);
    for (const Case& c : cases) {
        ProbeBench bench;
        bench.home = bench.dir.path() + "/" + c.home;
        bench.display = c.display;
        ASSERT_EQ(::chdir(bench.dir.path().c_str()), 0); // where a stray "touch pwned" would land

        auto first = bench.start("instance");
        ASSERT_TRUE(ProbeBench::waitRunning(*first)) << c.name << ": " << first->readAllStandardError().toStdString();
        std::string stem = "TVC_TRAY" + c.display;
        for (char& ch : stem)
            if (ch == '/')
                ch = '_';
        const std::string pidFile = bench.settingsDir() + "/" + stem + ".pid";
        EXPECT_EQ(tvctest::readFile(pidFile), std::to_string(first->processId())) << c.name;
        if (c.tamper)
            c.tamper(bench, first->processId());

        const Ran second = bench.runToEnd("instance");
        EXPECT_EQ(second.exitStatus, QProcess::NormalExit) << c.name;
        EXPECT_EQ(second.exitCode, 0) << c.name;
        // A refused copy exits normally with 0, prints this one line to stderr and prints nothing
        // to stdout, because its event loop never ran.
        EXPECT_EQ(second.err, "One instance is already started.\n") << c.name;
        EXPECT_EQ(second.out, "") << c.name << ": the refused copy ran its event loop";
        EXPECT_EQ(first->state(), QProcess::Running) << c.name;

        EXPECT_EQ(bench.stop(*first).exitCode, 7) << c.name;
        EXPECT_FALSE(tvctest::pathExists(pidFile)) << c.name;
        EXPECT_FALSE(tvctest::pathExists(bench.dir.file("pwned"))) << c.name;
        EXPECT_FALSE(tvctest::pathExists(bench.dir.file("z"))) << c.name;
        ASSERT_EQ(::chdir(workingDirectory), 0);
    }
}

// The user's runtime folder may be the settings folder itself: the one lock file there is this
// copy's own, not another copy's, and a second copy is still refused.
TEST(SingleInstance, aRuntimeFolderThatIsTheSettingsFolderHoldsTheOneLock) {
    ProbeBench bench;
    std::filesystem::create_directories(bench.settingsDir());
    // The settings folder is made ahead with mode 0700 and then given to the probes as their
    // runtime folder.
    ASSERT_EQ(::chmod(bench.settingsDir().c_str(), 0700), 0);
    bench.extraEnv["XDG_RUNTIME_DIR"] = QString::fromStdString(bench.settingsDir());

    auto first = bench.start("instance");
    ASSERT_TRUE(ProbeBench::waitRunning(*first)) << first->readAllStandardError().toStdString();
    const Ran second = bench.runToEnd("instance");
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.err, "One instance is already started.\n");
    EXPECT_EQ(second.out, "") << "the refused copy ran its event loop";
    EXPECT_EQ(bench.stop(*first).exitCode, 7);
}

// The check asks only whether the process named in the ".pid" file is alive with
// the saved command line; it does not ask which program that process is.
TEST(SingleInstance, aLiveProcessWithTheSavedCommandLineRefusesTheStart) {
    ProbeBench bench;
    Sleeper sleeper;
    tvctest::writeFile(bench.instanceFile(".pid"), std::to_string(sleeper.pid()));
    tvctest::writeFile(bench.instanceFile(".cml"), commandLineOf(sleeper.pid()));

    const Ran ran = bench.runToEnd("instance");

    EXPECT_EQ(ran.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_EQ(ran.err, "One instance is already started.\n");
    EXPECT_EQ(ran.out, "") << "the refused copy ran its event loop";
}

// Leftovers that only look like another instance: files naming this very process (its id
// came round again after a reboot) and a process without a command line (ended, not yet
// reaped) never keep the program from starting.
TEST(SingleInstance, leftoversThatOnlyLookLikeAnotherInstanceNeverRefuseTheStart) {
    // Each case leaves files that name a process which looks alive or the probe itself; the probe
    // must still start and end with 7.
    struct Case {
        const char* name;
        const char* mode;
        std::function<void(ProbeBench&, pid_t zombie)> prepare;
    };
    const Case cases[] = {
        {"an ended but unreaped process and an empty saved command line", "instance",
         [](ProbeBench& b, pid_t zombie) {
             ASSERT_EQ(commandLineOf(zombie), "");
             tvctest::writeFile(b.instanceFile(".pid"), std::to_string(zombie));
             tvctest::writeFile(b.instanceFile(".cml"), "");
         }},
        {"files left naming this very process", "rerun",
         [](ProbeBench& b, pid_t) { std::filesystem::create_directories(b.settingsDir()); }},
    };
    for (const Case& c : cases) {
        ProbeBench bench;
        // The child exits at once and is not reaped, so it stays a zombie whose /proc cmdline is
        // empty.
        const pid_t zombie = ::fork();
        ASSERT_GE(zombie, 0);
        if (zombie == 0)
            ::_exit(0);
        // Waits until the state field in /proc/<pid>/stat shows Z, so the prepare step sees a
        // zombie and not a process that is still running.
        while (tvctest::readFile("/proc/" + std::to_string(zombie) + "/stat").find(") Z ") == std::string::npos)
            ::usleep(1000);
        c.prepare(bench, zombie);

        auto probe = bench.start(c.mode);
        ASSERT_TRUE(ProbeBench::waitRunning(*probe)) << c.name << ": " << probe->readAllStandardError().toStdString();
        const Ran ran = bench.stop(*probe);
        ::waitpid(zombie, nullptr, 0);
        EXPECT_EQ(ran.exitCode, 7) << c.name << ": " << ran.err;
    }
}

TEST(SingleInstance, standAloneProgramsRunSideBySideAndWriteNothingUnderHome) {
    ProbeBench bench;
    auto first = bench.start("standalone");
    auto second = bench.start("standalone");
    EXPECT_TRUE(ProbeBench::waitRunning(*first));
    EXPECT_TRUE(ProbeBench::waitRunning(*second));
    // One stop file reaches both probes because they share the bench.
    tvctest::writeFile(bench.stopFile(), "");
    EXPECT_EQ(ProbeBench::finish(*first).exitCode, 7);
    EXPECT_EQ(ProbeBench::finish(*second).exitCode, 7);
    // Standalone probes make no .tarvex folder under HOME.
    EXPECT_FALSE(tvctest::pathExists(bench.home + "/.tarvex"));
}

TEST(MessageHandler, warningsAreDroppedAndAFatalMessageAbortsAfterItsLine) {
    ProbeBench bench;
    // Only the fatal line reaches stderr, and the probe ends by crashing instead of exiting.
    const Ran ran = bench.runToEnd("fatal");
    EXPECT_EQ(ran.exitStatus, QProcess::CrashExit);
    EXPECT_EQ(ran.err, "Fatal: boom 42\n");
}

TEST(DesktopFont, aGnomeDesktopsFontSizeBecomesTheApplicationFont) {
    ProbeBench base;
    // A run with no GNOME settings gives the default size line that the cases fall back to.
    const Ran plain = base.runToEnd("font");
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const std::string defaultSize = plain.out;

    struct Case {
        const char* name;
        const char* windowManager; // null: unset
        const char* gconfOutput;   // null: no gconftool-2 on PATH
        std::string size;
    };
    // Only a WINDOWMANAGER containing "gnome" in any case, as "xgNoMe-2" shows, together with
    // output ending in a whole size above zero, changes the font; KDE, an unset variable, zero, a
    // fraction, a unit or no number leave the default.
    const Case cases[] = {
        {"GNOME", "GNOME", "Cantarell Bold 17\n", "17\n"},
        {"any case", "xgNoMe-2", "Sans 17", "17\n"},
        {"KDE", "KDE", "Sans 17\n", defaultSize},
        {"unset", nullptr, "Sans 17\n", defaultSize},
        {"no number", "gnome", "Sans Bold\n", defaultSize},
        {"zero", "gnome", "Sans 0\n", defaultSize},
        {"nothing printed", "gnome", "", defaultSize},
        {"no gconftool-2", "gnome", nullptr, defaultSize},
        {"ten", "Gnome", "Sans 10\n", "10\n"},
        {"a fraction", "gnome", "Sans 23.5\n", defaultSize},
        {"a unit", "gnome", "Sans 23pt\n", defaultSize},
    };
    for (const Case& c : cases) {
        ProbeBench bench;
        const std::string bin = bench.dir.path() + "/bin";
        if (c.gconfOutput != nullptr) {
            // A fake gconftool-2 that exits with 3 unless it is asked exactly for the font-name
            // key, and otherwise prints the case's text as it stands.
            tvctest::writeFile(bin + "/gconftool-2",
                               std::string("#!/bin/sh\n[ \"$*\" = \"-g /desktop/gnome/interface/font_name\" ] "
                                           "|| exit 3\nprintf '%s' '") +
                                   c.gconfOutput + "'\n");
            ::chmod((bin + "/gconftool-2").c_str(), 0755);
        }
        // The bench's bin folder is searched before the system folders, so the fake is found
        // first.
        bench.extraEnv["PATH"] = QString::fromStdString(bin + ":/usr/bin:/bin");
        if (c.windowManager != nullptr)
            bench.extraEnv["WINDOWMANAGER"] = c.windowManager;
        const Ran ran = bench.runToEnd("font");
        EXPECT_EQ(ran.exitCode, 0) << c.name << ": " << ran.err;
        EXPECT_EQ(ran.out, c.size) << c.name;
    }
}

// A program with a window, made the way every program is made, shows that the network is busy
// while another program holds its lock, and goes on once the lock is let go.
TEST(BusyWait, aProgramWithAWindowSaysTheNetworkIsBusyWhileAnotherProgramHoldsItsLock) {
    tvctest::SimNet net;
    ASSERT_EQ(net.runTool({"set", "slp", "yes"}).status, 0);
    // The exclusive lock on the simulated network's database makes the probe's network call wait.
    tvctest::LockHolder holder(net.databasePath(), tvctest::LockHolder::ExclusiveLock);
    ProbeBench bench;
    auto probe = bench.start("busy");

    std::string shown;
    QElapsedTimer waited;
    waited.start();
    // Gathers output until the busy text appears, ten seconds pass or the probe ends.
    while (shown.find("text The network is busy") == std::string::npos && waited.elapsed() < 10000 &&
           probe->state() == QProcess::Running) {
        probe->waitForReadyRead(100);
        shown += probe->readAllStandardOutput().toStdString();
    }
    EXPECT_NE(shown.find("window Tarvex Client\ntext The network is busy: another program is using it.\nWaiting until "
                         "it is free...\n"),
              std::string::npos)
        << shown;
    // No "read " line may appear while the lock is held; that would mean the call went ahead
    // without waiting.
    EXPECT_EQ(shown.find("read "), std::string::npos) << "the call did not wait for the lock";

    holder.release();
    const Ran ran = ProbeBench::finish(*probe);
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    // After the lock is released the probe must print exactly "read 1" after the busy text; adding
    // shown to both sides puts the whole output in a failure message.
    EXPECT_EQ(shown + ran.out, shown + "read 1\n");
}

TEST(Translation, formsAndRunTimeTextsComeFromTheGettextCatalogue) {
    ProbeBench english;
    english.extraEnv["LANG"] = "C.UTF-8";
    // Points the probe at the test's own message catalogue.
    english.extraEnv["TVC_LOCALEDIR"] = TVC_TEST_LOCALEDIR;
    const Ran inEnglish = english.runToEnd("texts");
    EXPECT_EQ(inEnglish.out, "Exception\n&Ok\n&Details >>\nOne instance is already started.\n") << inEnglish.err;

    ProbeBench german;
    german.extraEnv = english.extraEnv;
    // Same environment plus LANGUAGE=de; the same four texts must now come out in German.
    german.extraEnv["LANGUAGE"] = "de";
    const Ran inGerman = german.runToEnd("texts");
    EXPECT_EQ(inGerman.out, "Ausnahme\n&OK\n&Einzelheiten >>\nEs läuft bereits eine Instanz.\n") << inGerman.err;
}

} // namespace
