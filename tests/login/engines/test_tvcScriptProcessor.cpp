/*
 * Tests tvcScriptProcessor, which turns a login request into a quoted command line for the
 * brrunscripts tool and runs it through the run_script_hide.sh wrapper. The table-driven
 * CommandLineTest checks which arguments getExecutableString emits for each set of request fields
 * and how it escapes them, and that the password never reaches the line or this process's
 * environment. Standalone tests pin the assertion thrown for a null request and the order in which
 * checkScriptsParameters reports missing fields. HiddenRunTest installs the client tools into the
 * simulated network root. It then either replaces the wrapper with one that records what it
 * receives, or runs the real wrapper and inspects the network's mappings table.
 */
#include "ClientInstallation.h"
#include "CommandEx.h"
#include "krnLoginEngine.h"
#include "loginTestSupport.h"
#include "tvcScriptProcessor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

using tvctest::pathExists;
using tvctest::readFile;
using tvctest::ScopedEnv;
using tvctest::TraceCapture;
using tvctest::writeFile;

namespace {

absLoginObject scriptRequest() {
    absLoginObject object;
    object.setServer("FS1");
    object.setTree("ACME");
    object.setLoggedUserName("alice.Sales.Acme");
    object.setPassword("alice-pw");
    return object;
}

// Returns nullopt only when the variable is unset, so a variable set to an empty string still
// counts as present.
std::optional<std::string> ownEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// ---------------------------------------------------------------------------
// The command line

struct LineCase {
    const char* name;
    // Sets the fields of the request under test before the line is built.
    void (*fill)(absLoginObject&);
    const char* arguments; // what follows the tool's path
};

class CommandLineTest : public ::testing::TestWithParam<LineCase> {
protected:
    ScopedEnv rootEnv{"TVC_SYSROOT", nullptr};
    ScopedEnv passwordEnv{"BRPassword", nullptr};
};

TEST_P(CommandLineTest, quotesEveryValueAndLeavesTheRestOut) {
    absLoginObject object;
    object.setPassword("never \"on\" the line");
    GetParam().fill(object);
    TraceCapture trace;

    const std::string line = tvcScriptProcessor().getExecutableString(&object);

    // The table holds only the suffix; every case must begin with the quoted tool path.
    EXPECT_EQ(line, std::string("\"/opt/tarvex/tvc/bin/brrunscripts\"") + GetParam().arguments);
    EXPECT_EQ(line.find("never"), std::string::npos);
    EXPECT_EQ(ownEnvironment("BRPassword"), std::nullopt);
    // The full line must be traced exactly once, prefixed "Command Line : ".
    EXPECT_EQ(trace.matching("Command Line : " + line).size(), 1u);
}

const LineCase lineCases[] = {
    {"serverTreeAndLoggedUser",
     [](absLoginObject& o) {
         o.setServer("FS1");
         o.setTree("ACME");
         o.setLoggedUserName("alice.Sales.Acme");
     },
     " -s \"FS1\" -t \"ACME\" -u \"alice.Sales.Acme\""},
    {"typedUserWithContextWhenNobodyIsLoggedIn",
     [](absLoginObject& o) {
         // With no logged user, the typed name goes in -u and the context follows in -c.
         o.setTree("ACME");
         o.setContext("Sales.Acme");
         o.setUserName("alice");
     },
     " -t \"ACME\" -c \"Sales.Acme\" -u \"alice\""},
    {"loggedUserWinsOverTypedUser",
     [](absLoginObject& o) {
         // A logged user name suppresses both the context and the typed name: only -u with the
         // full name remains.
         o.setContext("Sales.Acme");
         o.setUserName("alice");
         o.setLoggedUserName("alice.Sales.Acme");
     },
     " -u \"alice.Sales.Acme\""},
    {"variablesTwoToFiveTravelAsOneToFour",
     [](absLoginObject& o) {
         // Variable N is passed as -(N-1), so Variable2 becomes -1 and Variable4 becomes -3; unset
         // variables are left out entirely.
         o.getLoginScript().setVariable2("two");
         o.getLoginScript().setVariable4("four");
     },
     " -1 \"two\" -3 \"four\""},
    {"everyPieceInOrder",
     [](absLoginObject& o) {
         // Fixes the whole order: -s, -t, -c, -u, -1 to -4, --LoginScript, --ProfileScript, then
         // --UseGUI. --UseGUI takes no value and leaves a trailing blank.
         o.setServer("S");
         o.setTree("T");
         o.setContext("C");
         o.setUserName("U");
         o.getLoginScript().setVariable2("2");
         o.getLoginScript().setVariable3("3");
         o.getLoginScript().setVariable4("4");
         o.getLoginScript().setVariable5("5");
         o.getLoginScript().setLoginScript("login");
         o.getLoginScript().setProfileScript("profile");
         o.setUseGUI(true);
     },
     " -s \"S\" -t \"T\" -c \"C\" -u \"U\" -1 \"2\" -2 \"3\" -3 \"4\" -4 \"5\" --LoginScript \"login\""
     " --ProfileScript \"profile\" --UseGUI "},
    {"graphicalRunAlone", [](absLoginObject& o) { o.setUseGUI(true); }, " --UseGUI "},
    {"namesAreQuotedLikeValues",
     [](absLoginObject& o) {
         // Inside the double quotes a backslash is put before each ", $, backtick and backslash,
         // so FS"1 becomes "FS\"1" and $(touch x) becomes "\$(touch x)".
         o.setServer("FS\"1");
         o.setTree("$(touch x)");
         o.setContext("`id`");
         o.setUserName("back\\slash");
         o.getLoginScript().setVariable2("a b\"c$d");
     },
     " -s \"FS\\\"1\" -t \"\\$(touch x)\" -c \"\\`id\\`\" -u \"back\\\\slash\" -1 \"a b\\\"c\\$d\""},
};

// Each instance is named after the case's name field.
INSTANTIATE_TEST_SUITE_P(Table, CommandLineTest, ::testing::ValuesIn(lineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each of the three entry points, given nullptr, must throw Exception with code -777, the
// assertion text and the fixed repository version string.
TEST(tvcScriptProcessor, missingRequestIsAnAssertion) {
    tvcScriptProcessor processor;
    for (int i = 0; i < 3; ++i) {
        try {
            if (i == 0)
                processor.getExecutableString(nullptr);
            else if (i == 1)
                processor.runLoginScripts(nullptr);
            else
                processor.getScriptEnvironment(nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const tvcScriptProcessor::Exception& e) {
            EXPECT_EQ(e.getCode(), -777);
            EXPECT_EQ(e.getDescription(), "Assertion: aObject!=__null");
            EXPECT_EQ(e.getRepositoryVersion(), "$Revision: 2982 $");
        }
    }
}

// The processor's own stored request starts empty, so the checks fire in turn. Each pass expects
// the next message and then fills one field.
TEST(tvcScriptProcessor, checksUserTreeAndContextOfTheStoredRequestInThatOrder) {
    tvcScriptProcessor processor;
    absLoginObject* stored = processor.getLoginObject();
    const char* expected[] = {"Unable to run login script. User is not defined",
                              "Unable to run login script. Tree is not defined",
                              "Unable to run login script. Context is not defined"};
    for (const char* description : expected) {
        try {
            processor.checkScriptsParameters();
            ADD_FAILURE() << "no exception for " << description;
        } catch (const tvcScriptProcessor::Exception& e) {
            EXPECT_EQ(e.getCode(), 0);
            EXPECT_EQ(e.getDescription(), description);
        }
        // Pass 1 sets the user and pass 2 the tree. On pass 3 neither branch fires, so the context
        // stays missing, which is the third expected message.
        if (stored->getUserName().empty())
            stored->setUserName("alice");
        else if (stored->getTree().empty())
            stored->setTree("ACME");
    }
    stored->setContext("Sales.Acme");
    EXPECT_NO_THROW(processor.checkScriptsParameters());
}

// The result must fall between two reads of time(), both in whole seconds.
TEST(tvcScriptProcessor, currentTimeIsTheSystemClockInSeconds) {
    const long before = static_cast<long>(std::time(nullptr));
    const long now = getCurrentTime();
    EXPECT_GE(now, before);
    EXPECT_LE(now, static_cast<long>(std::time(nullptr)));
}

// ---------------------------------------------------------------------------
// Hidden runs

class HiddenRunTest : public ::testing::Test {
protected:
    // Tools are installed into the simulated root before each test, so the real wrapper and tool
    // exist unless a test replaces or removes them.
    HiddenRunTest() { tvctest::installClientTools(station.net().root()); }

    std::string wrapper() { return tvctest::clientToolPath(station.net().root(), "lscript/run_script_hide.sh"); }
    // Puts a wrapper in place that records what it was given instead of running the tool.
    void recordingWrapper() {
        const std::string path = wrapper();
        std::remove(path.c_str());
        writeFile(path, "#!/bin/sh\nprintf '%s' \"$BRPassword\" > \"$HOME/password\"\n"
                        "printf '%s' \"$TVC_SCRIPT_APPLICATION_HIDE\" > \"$HOME/line\"\n");
        // Without the execute bit the wrapper could not be run at all.
        chmod(path.c_str(), 0700);
    }

    // Alice logged in to ACME, her login scripts to be run.
    static absLoginObject aliceLoggedIn() {
        // Performs a real login through a temporary engine and then turns run-scripts on, so
        // runLoginScripts goes all the way to the wrapper.
        absLoginObject object;
        object.setUserName("alice");
        object.setContext("Sales.Acme");
        object.setPassword("alice-pw");
        object.setTree("ACME");
        krnLoginEngine().doLoginOperation(&object);
        object.getLoginScript().setRunScripts(true);
        return object;
    }

    tvctest::LoginWorkstation station;
    // Held at nullptr so tests can tell whether a run left either variable set in this process.
    ScopedEnv passwordEnv{"BRPassword", nullptr};
    ScopedEnv lineEnv{"TVC_SCRIPT_APPLICATION_HIDE", nullptr};
};

// A password with blanks, quotes and $ must reach the wrapper byte for byte, and only in its
// environment. TVC_SCRIPT_APPLICATION_HIDE stays set here and equals the line getExecutableString
// builds. BRPassword must be gone.
TEST_F(HiddenRunTest, passwordReachesOnlyTheWrappersEnvironment) {
    recordingWrapper();
    absLoginObject object = scriptRequest();
    object.setPassword("with blanks and \"quotes\" $x");
    object.getLoginScript().setRunScripts(true);
    tvcScriptProcessor processor;

    processor.runLoginScripts(&object);

    EXPECT_EQ(readFile(station.home() + "/password"), "with blanks and \"quotes\" $x");
    const std::string line = readFile(station.home() + "/line");
    EXPECT_EQ(line, tvcScriptProcessor().getExecutableString(&object));
    EXPECT_EQ(ownEnvironment("TVC_SCRIPT_APPLICATION_HIDE"), line);
    EXPECT_EQ(ownEnvironment("BRPassword"), std::nullopt);
    EXPECT_EQ(readFile("/proc/self/environ").find("with blanks"), std::string::npos);
    // The processor keeps its own copy of the request after the run.
    EXPECT_EQ(processor.getLoginObject()->getTree(), "ACME");
}

// With run-scripts off, the wrapper never runs, no variable is set, and the refusal is traced
// once.
TEST_F(HiddenRunTest, runScriptsSwitchedOffRunsNothing) {
    recordingWrapper();
    absLoginObject object = scriptRequest();
    TraceCapture trace;

    tvcScriptProcessor().runLoginScripts(&object);

    EXPECT_FALSE(pathExists(station.home() + "/line"));
    EXPECT_EQ(ownEnvironment("TVC_SCRIPT_APPLICATION_HIDE"), std::nullopt);
    EXPECT_EQ(trace.matching("Cannot execute Login Script. Run Script Parameter is FALSE").size(), 1u);
}

// A missing wrapper must not surface as an exception.
TEST_F(HiddenRunTest, aMissingWrapperShowsNothing) {
    std::remove(wrapper().c_str());
    absLoginObject object = scriptRequest();
    object.getLoginScript().setRunScripts(true);
    EXPECT_NO_THROW(tvcScriptProcessor().runLoginScripts(&object));
}

// Alice's login script holds MAP ROOT H:=FS1/DATA:home/alice. Running it must leave exactly one
// DATA mapping for home/alice, owned by this process's uid, with a symlink as its local path.
TEST_F(HiddenRunTest, theUsersScriptMapsItsDirectory) {
    absLoginObject object = aliceLoggedIn();

    tvcScriptProcessor().runLoginScripts(&object);

    const auto rows = station.net().store().query(
        "SELECT m.local_path, m.remote_path, m.owner_uid FROM mappings m JOIN volumes v ON v.id = m.volume_id "
        "WHERE v.name = 'DATA'");
    ASSERT_EQ(rows.size(), 1u);
    const std::string local = rows[0].text(0);
    EXPECT_EQ(rows[0].text(1), "home/alice");
    EXPECT_EQ(rows[0].integer(2), static_cast<std::int64_t>(getuid()));
    struct stat link {};
    ASSERT_EQ(lstat(local.c_str(), &link), 0) << local;
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(ownEnvironment("BRPassword"), std::nullopt);
}

// The tool's path is evaluated by the wrapper too: shell text in the root's name
// neither runs nor keeps the scripts from running.
TEST_F(HiddenRunTest, shellTextInTheRootsPathIsNotRunAndTheScriptsStillRun) {
    // The symlink keeps the tool reachable under the hostile name. If the injected text ran, it
    // would cd to HOME and create "executed" there.
    const std::string hostileRoot = station.net().root() + " $(cd;touch executed)";
    ASSERT_EQ(symlink(station.net().root().c_str(), hostileRoot.c_str()), 0);
    ScopedEnv rootEnv("TVC_SYSROOT", hostileRoot.c_str());
    absLoginObject object = aliceLoggedIn();

    tvcScriptProcessor().runLoginScripts(&object);

    EXPECT_FALSE(pathExists(station.home() + "/executed"));
    EXPECT_EQ(station.net()
                  .store()
                  .scalar("SELECT count(*) FROM mappings m JOIN volumes v ON v.id = m.volume_id WHERE v.name = 'DATA'")
                  .integer(),
              1);
    // The extra symlink is taken down so it does not outlive the test.
    std::remove(hostileRoot.c_str());
}

TEST_F(HiddenRunTest, hostileValuesReachTheScriptsLiterally) {
    const std::string marker = station.home() + "/executed";
    // Alice's stored login script is replaced by one that writes %2 to %5 in brackets, so the
    // variables' values show up verbatim on standard output.
    station.net().store().exec("UPDATE attributes SET value = ?1 WHERE name = 'Login Script' AND object_id = "
                               "(SELECT id FROM objects WHERE full_name = 'alice.Sales.Acme')",
                               {std::string("WRITE \"v=[%2][%3][%4][%5]\"\n")});
    absLoginObject object = scriptRequest();
    // Values that would break out of double quotes, run a command substitution, or carry
    // metacharacters, each aimed at creating the marker file.
    const std::string values[] = {"\"; touch " + marker + "; echo \"", "$(touch " + marker + ")",
                                  "`touch " + marker + "`", "$HOME \\ \\\" ' ;&|<>"};
    object.getLoginScript().setVariable2(values[0]);
    object.getLoginScript().setVariable3(values[1]);
    object.getLoginScript().setVariable4(values[2]);
    object.getLoginScript().setVariable5(values[3]);
    tvcScriptProcessor processor;
    const std::map<std::string, std::string> environment{
        {"TVC_SCRIPT_APPLICATION_HIDE", processor.getExecutableString(&object)},
        {"BRPassword", processor.getScriptEnvironment(&object).at("BRPassword")}};

    // The wrapper runs directly with only the two variables the processor would hand it, so the
    // line's escaping alone keeps the values literal.
    CommandEx run;
    run.Execute({wrapper()}, environment);

    EXPECT_NE(
        run.getStdOutResult().find("v=[" + values[0] + "][" + values[1] + "][" + values[2] + "][" + values[3] + "]"),
        std::string::npos)
        << run.getStdResult();
    EXPECT_FALSE(pathExists(marker));
}

} // namespace
