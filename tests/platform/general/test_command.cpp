/*
 * Tests CommandEx, which runs a command either as a /bin/sh string or as an argument vector,
 * collects stdout and stderr separately and returns the exit status, and tests its StartDetached,
 * which launches a program without waiting for it. Small helpers time calls on a steady clock,
 * take snapshots of the process environment, write scripts with a chosen mode and kill processes
 * that a test leaves running. The cases check several things: death by a signal maps to 128 plus
 * the signal number, both pipes are drained together, Execute returns when its child ends,
 * arguments pass through unparsed, the caller's stdin and descriptors stay out of the child, and
 * unstartable programs throw a bcpException that names the program and the reason.
 */
#include "CommandEx.h"
#include "bcpException.h"
#include "tvcTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// POSIX global holding this process's own NAME=value strings; ownEnvironment reads it to detect
// any change Execute makes to the caller.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using tvctest::TempDir;

// A steady clock is used so wall-clock adjustments cannot distort the timing bounds the tests
// assert.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A set makes two snapshots compare equal regardless of the order of the entries.
std::set<std::string> ownEnvironment() {
    std::set<std::string> result;
    for (char** e = environ; *e; ++e)
        result.insert(*e);
    return result;
}

// Kills a process a test left running in the background.
void killPid(const std::string& pidText) {
    // atoi yields 0 for empty or non-numeric text; the check skips 0, negatives and 1, so a bad
    // parse never signals a process group, every process or init.
    const int pid = std::atoi(pidText.c_str());
    if (pid > 1)
        ::kill(pid, SIGKILL);
}

// The mode is set explicitly: 0755 gives a runnable script, and 0644 provokes "Permission denied".
void writeScript(const std::string& path, const std::string& text, mode_t mode) {
    tvctest::writeFile(path, text);
    ::chmod(path.c_str(), mode);
}

// The return value must equal getExitStatus, and getStdResult is stdout followed by stderr, not
// interleaved. For example, "kill -TERM $$" kills the shell with SIGTERM (15), so the status is
// 143.
TEST(CommandEx, shellCommandsGiveSeparateOutputsAndTheirStatus) {
    struct Case {
        const char* command;
        std::string out;
        std::string err;
        int status;
    } const cases[] = {
        {"echo out; echo err >&2; exit 3", "out\n", "err\n", 3},
        {"printf abc", "abc", "", 0},
        {"printf 'no newline' >&2; exit 255", "", "no newline", 255},
        {"exit 0", "", "", 0},
        {"kill -TERM $$", "", "", 128 + SIGTERM},
        {"echo before; kill -KILL $$", "before\n", "", 128 + SIGKILL},
        {"no-such-command-for-tvc-tests", "", "/bin/sh: 1: no-such-command-for-tvc-tests: not found\n", 127},
    };
    for (const auto& c : cases) {
        // A fresh object per case keeps output from leaking between cases; the string passed to
        // Execute is what runs, not the empty constructor command.
        CommandEx command("");
        EXPECT_EQ(command.Execute(std::string(c.command)), c.status) << c.command;
        EXPECT_EQ(command.getExitStatus(), c.status) << c.command;
        EXPECT_EQ(command.getStdOutResult(), c.out) << c.command;
        EXPECT_EQ(command.getStdErrResult(), c.err) << c.command;
        EXPECT_EQ(command.getStdResult(), c.out + c.err) << c.command;
    }
}

TEST(CommandEx, largeOutputOnBothStreamsAtOnceIsCollectedWhole) {
    // Either pipe alone overflows its buffer: reading one stream to its end
    // before the other would deadlock.
    CommandEx command;
    // Both pipelines run at once, and wait keeps the shell alive until both finish; head -c fixes
    // the exact byte counts checked below.
    EXPECT_EQ(command.Execute(std::string("yes err | head -c 700000 >&2 & yes out | head -c 900000; wait")), 0);
    EXPECT_EQ(command.getStdOutResult().size(), 900000u);
    EXPECT_EQ(command.getStdErrResult().size(), 700000u);
    // The prefixes show that each stream holds only its own bytes.
    EXPECT_EQ(command.getStdOutResult().substr(0, 8), "out\nout\n");
    EXPECT_EQ(command.getStdErrResult().substr(0, 8), "err\nerr\n");
}

TEST(CommandEx, theConstructorsCommandRunsThroughTheShell) {
    CommandEx command("echo from the constructor");
    // Execute with no argument runs the command given to the constructor.
    EXPECT_EQ(command.Execute(), 0);
    EXPECT_EQ(command.getStdOutResult(), "from the constructor\n");
}

TEST(CommandEx, returnsWhenTheCommandEndsThoughABackgroundChildHoldsTheOutput) {
    struct Case {
        const char* name;
        std::vector<std::string> argv;
    } const cases[] = {
        {"shell form", {}},
        {"argument form", {"/bin/sh", "-c", "sleep 5 & echo $!; echo foreground; echo to stderr >&2"}},
    };
    for (const auto& c : cases) {
        CommandEx command;
        const auto start = Clock::now();
        // The background sleep inherits both pipes, so they reach EOF only after 5 seconds; the
        // bound on took shows that Execute finishes when the direct child exits. The first output
        // line is $!, the PID of sleep.
        const int status = c.argv.empty()
                               ? command.Execute(std::string("sleep 5 & echo $!; echo foreground; echo to stderr >&2"))
                               : command.Execute(c.argv);
        const double took = secondsSince(start);
        const std::string out = command.getStdOutResult();
        // Kills the background sleep so it does not outlive the test.
        killPid(out.substr(0, out.find('\n')));

        EXPECT_LT(took, 1.0) << c.name;
        EXPECT_EQ(status, 0) << c.name;
        EXPECT_EQ(out.substr(out.find('\n') + 1), "foreground\n") << c.name;
        EXPECT_EQ(command.getStdErrResult(), "to stderr\n") << c.name;
    }
}

TEST(CommandEx, argumentsArriveLiterallyWithoutAShell) {
    CommandEx command;
    // printf reuses its format for each argument, so each argument appears bracketed. The empty
    // last argument gives "[]", so it is kept, and $HOME, *, backticks and quotes are not
    // expanded.
    const std::vector<std::string> argv = {"printf", "[%s]", "two words", "$HOME", "; rm -rf /",
                                           "*",      "`id`", "'\"",       ""};
    EXPECT_EQ(command.Execute(argv), 0);
    EXPECT_EQ(command.getStdOutResult(), "[two words][$HOME][; rm -rf /][*][`id`]['\"][]");
}

TEST(CommandEx, theProgramIsFoundInPathAndReadsNothingFromTheCaller) {
    TempDir dir;
    // The script prints where its stdin points, then $0 and the argument count. "/dev/null" shows
    // the caller's stdin is not passed on, and the full path in $0 shows the PATH lookup chose
    // this directory.
    writeScript(dir.file("tvc-probe"), "#!/bin/sh\nreadlink /proc/self/fd/0\necho \"$0 $#\"\n", 0755);
    // The temp directory is put first so it wins the lookup; if PATH is unset a default is used.
    const std::string path = dir.path() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    tvctest::ScopedEnv env("PATH", path.c_str());

    CommandEx command;
    EXPECT_EQ(command.Execute({"tvc-probe", "a", "b"}), 0);
    EXPECT_EQ(command.getStdOutResult(), "/dev/null\n" + dir.file("tvc-probe") + " 2\n");
}

TEST(CommandEx, noOpenFileOfTheCallerLeaksIntoTheProgram) {
    TempDir dir;
    tvctest::writeFile(dir.file("held"), "x");
    const int held = ::open(dir.file("held").c_str(), O_RDONLY); // deliberately without close-on-exec
    // At 3 or above the descriptor cannot be stdin, stdout or stderr, which the child gets anyway.
    ASSERT_GE(held, 3);
    CommandEx command;
    // Inside sh -c, $$ is the shell's own PID, so /proc/$$/fd lists the child's open descriptors;
    // "closed" means the held descriptor did not survive into the program.
    command.Execute(
        {"/bin/sh", "-c", "test -e /proc/$$/fd/" + std::to_string(held) + " && echo leaked || echo closed"});
    ::close(held);
    EXPECT_EQ(command.getStdOutResult(), "closed\n");
}

TEST(CommandEx, extraEnvironmentReachesOnlyTheChild) {
    tvctest::ScopedEnv home("HOME", "/home/parent");
    // Passing nullptr makes sure the variable is absent in the parent.
    tvctest::ScopedEnv unset("TVC_TEST_SECRET", nullptr);
    const auto before = ownEnvironment();

    CommandEx command;
    // HOME is overridden only for the child, while PATH passes through unchanged, so the extras
    // are layered over the inherited environment.
    const int status = command.Execute({"/bin/sh", "-c", "printf '%s|%s|%s' \"$TVC_TEST_SECRET\" \"$HOME\" \"$PATH\""},
                                       {{"TVC_TEST_SECRET", "s3cr3t value"}, {"HOME", "/home/child"}});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(command.getStdOutResult(),
              std::string("s3cr3t value|/home/child|") + (std::getenv("PATH") ? std::getenv("PATH") : ""));
    // An unchanged snapshot shows Execute did not modify the caller's environment.
    EXPECT_EQ(ownEnvironment(), before);
    EXPECT_EQ(std::getenv("TVC_TEST_SECRET"), nullptr);
    EXPECT_STREQ(std::getenv("HOME"), "/home/parent");

    // A name containing '=' or an empty name cannot form NAME=value, so Execute rejects it by
    // throwing.
    EXPECT_THROW(command.Execute({"true"}, {{"BAD=NAME", "x"}}), bcpException);
    EXPECT_THROW(command.Execute({"true"}, {{"", "x"}}), bcpException);
}

TEST(CommandEx, aProgramThatCannotBeStartedThrowsNamingItAndTheReason) {
    TempDir dir;
    writeScript(dir.file("not-executable"), "#!/bin/sh\necho ran\n", 0644);
    struct Case {
        std::string program;
        std::string reason;
    } const cases[] = {
        {"tvc-no-such-program", "No such file or directory"},
        {dir.file("missing/program"), "No such file or directory"},
        {dir.file("not-executable"), "Permission denied"},
        {dir.path(), "Permission denied"},
    };
    for (const auto& c : cases) {
        CommandEx command;
        try {
            command.Execute({c.program, "--flag"});
            ADD_FAILURE() << c.program << " was started";
        } catch (const bcpException& e) {
            EXPECT_NE(e.getDescription().find("\"" + c.program + "\""), std::string::npos) << e.getDescription();
            EXPECT_NE(e.getDescription().find(c.reason), std::string::npos) << e.getDescription();
        }
    }
    CommandEx command;
    // An empty argument vector has no program to run and throws.
    EXPECT_THROW(command.Execute(std::vector<std::string>{}), bcpException);
}

TEST(CommandEx, startDetachedReturnsAtOnceAndTheProgramRunsInASessionOfItsOwn) {
    TempDir dir;
    const std::string marker = dir.file("started");
    const auto start = Clock::now();
    // After the -c script, "sh" becomes $0 and marker becomes $1. Writing to a temporary file and
    // then renaming it means the reader never sees a partial PID, and exec keeps that same PID for
    // sleep.
    CommandEx::StartDetached(
        {"/bin/sh", "-c", "echo $$ > \"$1.tmp\"; mv \"$1.tmp\" \"$1\"; exec sleep 5", "sh", marker});
    EXPECT_LT(secondsSince(start), 0.5);

    std::string pidText;
    // Polls at most 200 times at 10 ms intervals, about 2 seconds in total.
    for (int i = 0; i < 200 && pidText.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pidText = tvctest::readFile(marker);
    }
    ASSERT_FALSE(pidText.empty()) << "the detached program did not run";
    const pid_t pid = std::atoi(pidText.c_str());
    EXPECT_NE(::getsid(pid), ::getsid(0)); // a terminal hang-up of ours does not reach it
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    // The fourth whitespace-separated field of /proc/PID/stat is the parent PID, so the loop
    // leaves field holding it.
    for (int i = 0; i < 4 && stat >> field; ++i) {
    }
    // A different parent PID shows the program is not a direct child of this process.
    EXPECT_NE(std::atoi(field.c_str()), ::getpid()) << "the detached program is our child";
    killPid(pidText);
}

TEST(CommandEx, startDetachedOfAProgramThatCannotStartThrows) {
    try {
        CommandEx::StartDetached({"tvc-no-such-program", "x"});
        FAIL() << "a missing program was started";
    } catch (const bcpException& e) {
        EXPECT_NE(e.getDescription().find("\"tvc-no-such-program\""), std::string::npos) << e.getDescription();
        EXPECT_NE(e.getDescription().find("No such file or directory"), std::string::npos) << e.getDescription();
    }
    // An empty argument vector throws here as it does in Execute.
    EXPECT_THROW(CommandEx::StartDetached({}), bcpException);
}

} // namespace
