/*
 * Runs the start-up probe program once per table row under injected conditions and checks the
 * single mode number it prints. The conditions are the administrator key in login.conf, root or
 * not, the debug override variable, a fake rpm on PATH and the keyring store. Each row gets a
 * fresh SettingsWorkstation, and the probe normally runs as Nobody. The test reads back two files
 * the probe's child processes write: the trace of the decision and the fake rpm's call log. A
 * second test checks that isRootUser follows the effective user id, not the real one.
 */
#include "CommandEx.h"
#include "krnOptionsEngine.h"
#include "settingsWorkstation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef TVC_STARTUP_PROBE
#error "TVC_STARTUP_PROBE must name the probe program"
#endif
#ifndef TVC_WITH_KEYRING
#error "TVC_WITH_KEYRING must name the keyring wrapper"
#endif

namespace {

using tvctest::readFile;
using tvctest::ScopedEnv;
using tvctest::writeFile;

// Used both to drop the probe's privileges through setpriv and to own the workstation's home, so
// the dropped process can reach it.
constexpr uid_t Nobody = 65534;

// Reachable wraps the probe in the keyring wrapper, SwitchedOff writes the vosa disabled marker,
// and NoBus does neither.
enum class Store { Reachable, NoBus, SwitchedOff };

struct Case {
    const char* name;
    const char* allowStartupLogin; // nullptr: no key
    bool root;
    const char* debugOverride; // nullptr: not set
    const char* rpmAnswer;     // nullptr: no package manager on PATH
    Store store;
    // The whole expected standard output is this number followed by a newline.
    unsigned expected;
    // True exactly when the fake rpm's log must hold one call; false requires the log to stay
    // empty.
    bool packageManagerAsked;
};

// Rows with root set are skipped unless the test runs as root. The last two rows show that
// override "1" still yields 2 for an administrator refusal and 5 for root.
const Case cases[] = {
    {"offered", nullptr, false, nullptr, "VOSA,installed,1.6\n", Store::Reachable, 1, true},
    {"newer package by number", "yes", false, nullptr, "VOSA,installed,1.10\n", Store::Reachable, 1, true},
    {"administrator refuses", "no", false, nullptr, "VOSA,installed,1.6\n", Store::NoBus, 2, false},
    {"administrator refuses root too", "no", true, nullptr, "VOSA,installed,1.6\n", Store::NoBus, 2, false},
    {"package missing", nullptr, false, nullptr, "package VOSA is not installed\n", Store::NoBus, 3, true},
    {"package too old", nullptr, false, nullptr, "VOSA,installed,1.5.2\n", Store::NoBus, 4, true},
    {"root", nullptr, true, nullptr, "VOSA,installed,1.6\n", Store::NoBus, 5, false},
    {"store switched off", nullptr, false, nullptr, "VOSA,installed,1.6.1\n", Store::SwitchedOff, 6, true},
    {"no session bus", nullptr, false, nullptr, "VOSA,installed,1.6\n", Store::NoBus, 6, true},
    {"no package manager", nullptr, false, nullptr, nullptr, Store::NoBus, 6, false},
    {"empty answer", nullptr, false, nullptr, "", Store::NoBus, 6, true},
    {"override picks a mode", nullptr, false, "4", "VOSA,installed,1.6\n", Store::NoBus, 4, false},
    {"override unknown text", nullptr, false, "7", nullptr, Store::NoBus, 0, false},
    {"override leading zero", nullptr, false, "01", nullptr, Store::NoBus, 0, false},
    {"override empty", nullptr, false, "", nullptr, Store::NoBus, 0, false},
    {"override cannot lift the administrator", "no", false, "1", nullptr, Store::NoBus, 2, false},
    {"override cannot lift root", nullptr, true, "1", nullptr, Store::NoBus, 5, false},
};

// A package manager that answers what the case says and notes how it was called.
void installPackageManager(const std::string& bin, const std::string& log, const char* answer) {
    // The answer sits in its own file, so the script only cats it; an empty answer gives empty
    // output.
    writeFile(bin + "/answer", answer);
    // Each argument is logged in brackets, then LANG, so one call appears as
    // "[-q][--queryformat=...][VOSA] LANG=C".
    writeFile(bin + "/rpm", "#!/bin/sh\n"
                            "{ for a in \"$@\"; do printf '[%s]' \"$a\"; done; printf ' LANG=%s\\n' \"$LANG\"; } >> " +
                                log + "\ncat " + bin + "/answer\n");
    ::chmod((bin + "/rpm").c_str(), 0755);
}

// The command line is an optional setpriv prefix, an optional keyring wrapper, then the probe.
// PATH puts bin first so the fake rpm is found before any system one.
std::string runProbe(const Case& c, const SettingsWorkstation& ws, const std::string& bin, const std::string& trace) {
    std::vector<std::string> argv;
    // Privileges are dropped only when the test itself runs as root; otherwise the probe keeps the
    // test's own user.
    if (!c.root && geteuid() == 0) {
        // The whole process runs as an ordinary user, as the start-up login would.
        argv = {"setpriv", "--reuid=" + std::to_string(Nobody), "--regid=" + std::to_string(Nobody), "--clear-groups"};
    }
    if (c.store == Store::Reachable)
        argv.push_back(TVC_WITH_KEYRING);
    argv.push_back(TVC_STARTUP_PROBE);

    CommandEx probe;
    probe.Execute(argv, {{"PATH", bin + ":/usr/bin:/bin"}, {"TMPDIR", ws.tmp()}, {"TVC_PROBE_TRACE", trace}});
    EXPECT_EQ(probe.getExitStatus(), 0) << probe.getStdErrResult();
    return probe.getStdOutResult();
}

TEST(StartupMode, decisionTableWithInjectedConditions) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.root && geteuid() != 0) {
            std::printf("skipped [%s]: needs root\n", c.name);
            continue;
        }
        SettingsWorkstation ws;
        // Everything the other user has to reach.
        ::chmod(ws.root().c_str(), 0755);
        ::chmod(ws.tmp().c_str(), 01777);
        ::chown(ws.home().c_str(), Nobody, Nobody);
        // The .keep file makes the bin directory exist even for rows that install no rpm.
        const std::string bin = ws.root() + "/bin";
        const std::string log = ws.tmp() + "/rpm.log";
        writeFile(bin + "/.keep", "");
        // The log is created empty and world-writable so an rpm run as Nobody can append; still
        // empty afterwards means rpm never ran.
        writeFile(log, "");
        ::chmod(log.c_str(), 0666);
        if (c.rpmAnswer)
            installPackageManager(bin, log, c.rpmAnswer);
        if (c.allowStartupLogin)
            ws.writeSystem("login.conf", std::string("AllowStartupLogin=") + c.allowStartupLogin + "\n");
        if (c.store == Store::SwitchedOff)
            writeFile(ws.sysroot() + "/etc/opt/tarvex/vosa/disabled", "");
        ::chmod((ws.sysroot() + "/etc/opt/tarvex/tvc").c_str(), 0755);

        // Cleared for every row, so no bus address is inherited from the environment running the
        // tests.
        ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
        ScopedEnv debug("DEBUG_LOGIN_FORM_STARTUP_MODE", c.debugOverride);
        // A non-C language here makes the logged LANG=C prove that the rpm call sets its own
        // locale.
        ScopedEnv lang("LANG", "de_DE.UTF-8");

        const std::string trace = ws.tmp() + "/trace.log";
        writeFile(trace, "");
        ::chmod(trace.c_str(), 0666);
        EXPECT_EQ(runProbe(c, ws, bin, trace), std::to_string(c.expected) + "\n");
        // The decision traces the package manager's answer and nothing else of its own;
        // a missing package manager is no error worth a line.
        const std::string traced = readFile(trace);
        // Example: "empty answer" asks rpm but gets "", and "no package manager" has a null
        // answer; both expect no status line.
        const bool answered = c.packageManagerAsked && c.rpmAnswer && *c.rpmAnswer;
        EXPECT_EQ(traced.find("Vosa rpm status : ") != std::string::npos, answered) << traced;
        // The version line needs "installed," in the answer, so "package missing" traces a status
        // line but no version line.
        EXPECT_EQ(traced.find("Vosa rpm version : ") != std::string::npos,
                  answered && std::string(c.rpmAnswer).find("installed,") != std::string::npos)
            << traced;
        EXPECT_EQ(traced.find(" ERROR "), std::string::npos) << traced;
        const std::string calls = readFile(log);
        if (c.packageManagerAsked) {
            // One call with an argument vector, in the C locale whatever the user's language.
            EXPECT_EQ(calls, "[-q][--queryformat=%{NAME},installed,%{VERSION}\n][VOSA] LANG=C\n");
        } else {
            EXPECT_EQ(calls, "") << "the package manager must not be asked";
        }
    }
}

TEST(StartupMode, rootMeansTheEffectiveUser) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to change its own user ids";
    SettingsWorkstation ws;
    krnOptionsEngine engine;
    // The saved id stays 0 in both swaps, which is what lets the process switch back to full root
    // afterwards.
    ASSERT_EQ(::setresuid(Nobody, 0, 0), 0);
    EXPECT_TRUE(engine.isRootUser()) << "real user nobody, effective user root";
    ASSERT_EQ(::setresuid(0, Nobody, 0), 0);
    EXPECT_FALSE(engine.isRootUser()) << "real user root, effective user nobody";
    // Restores root for the tests that run after this one.
    ASSERT_EQ(::setresuid(0, 0, 0), 0);
}

} // namespace
