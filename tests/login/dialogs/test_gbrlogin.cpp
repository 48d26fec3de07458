// The login program run as a process on a simulated workstation: its command
// line, what it presets in the login dialog (seen through what an automatic
// login then leaves behind), what it tells a calling program with -x, and its
// exit statuses.
#include "ChildProcess.h"
#include "ClientInstallation.h"
#include "krnLoginEngine.h"
#include "loginTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using tvctest::LoginWorkstation;
using tvctest::pathExists;
using tvctest::readFile;
using tvctest::ScopedEnv;
using tvctest::SimNet;

namespace {

// The value of a key of an ini file's section ("" when there is none).
std::string iniValue(const std::string& path, const std::string& section, const std::string& key) {
    if (!pathExists(path))
        return "";
    const std::string text = readFile(path);
    std::string current;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.front() == '[') {
            current = line.substr(1, line.find(']') - 1);
        } else if (current == section && line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return "";
}

class LoginProgramTest : public ::testing::Test {
protected:
    SimNet::ToolResult gbrlogin(const std::vector<std::string>& args) { return SimNet::run(GBRLOGIN_PATH, args); }
    std::string userFile(const std::string& name) const { return station.home() + "/.tarvex/tvc/" + name; }
    void loginElsewhere(const std::string& user, const std::string& password, const std::string& tree,
                        const std::string& server) {
        krnLoginEngine other;
        absLoginObject request;
        request.setUserName(user);
        request.setContext("Sales.Acme");
        request.setPassword(password);
        request.setTree(tree);
        request.setServer(server);
        other.doLoginOperation(&request);
    }

    LoginWorkstation station;
    ScopedEnv offscreen{"QT_QPA_PLATFORM", "offscreen"};
};

// ---------------------------------------------------------------------------
// Presets: an automatic login with the password from the environment, then
// what the dialog stored shows what it was set to.

struct PresetCase {
    const char* name;
    std::vector<std::string> args;
    // [login script] of history.ini afterwards ("" when not written)
    const char* runScripts;
    const char* display;
    const char* close;
    const char* loginScript;
    const char* variable2;
    bool loginHistory; // LoginHistory.ini written
    const char* out;   // standard output
    bool scriptsRan;   // alice's login script mapped her home
};

class LoginProgramPresetTest : public LoginProgramTest, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(LoginProgramPresetTest, automaticLoginWithTheCommandLinePresets) {
    const PresetCase& c = GetParam();
    tvctest::installClientTools(station.net().root());
    ScopedEnv password("BRPassword", "alice-pw");
    std::vector<std::string> args{"-t", "acme", "-u", "alice", "-c", "Sales.Acme", "--passenv", "--auto"};
    args.insert(args.end(), c.args.begin(), c.args.end());

    const SimNet::ToolResult result = gbrlogin(args);

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(station.loggedName("ACME"), "alice.Sales.Acme");
    const std::string history = userFile("history.ini");
    EXPECT_EQ(iniValue(history, "login script", "RunScripts"), c.runScripts);
    EXPECT_EQ(iniValue(history, "login script", "DisplayResultsWindow"), c.display);
    EXPECT_EQ(iniValue(history, "login script", "CloseAutomatically"), c.close);
    EXPECT_EQ(iniValue(history, "login script", "LoginScript"), c.loginScript);
    EXPECT_EQ(iniValue(history, "login script", "Variable2"), c.variable2);
    EXPECT_EQ(pathExists(userFile("LoginHistory.ini")), c.loginHistory);
    if (c.loginHistory) {
        // -t hands the tree over in capitals.
        const std::string entries = readFile(userFile("LoginHistory.ini"));
        EXPECT_NE(entries.find("ACME"), std::string::npos) << entries;
        EXPECT_EQ(entries.find("acme"), std::string::npos) << entries;
    }
    const auto mappings =
        station.net().store().scalar("SELECT count(*) FROM mappings WHERE remote_path LIKE '%home/alice%'", {});
    EXPECT_EQ(mappings.integer() == 1, c.scriptsRan);
}

const PresetCase presetCases[] = {
    {"scriptSettingsOff",
     {"-R", "-D", "-A", "-L", "my.login", "-2", "two"},
     "no",
     "no",
     "no",
     "my.login",
     "two",
     true,
     "",
     false},
    {"laterSwitchWins", {"-r", "-R", "-d", "-D", "-a", "-A"}, "no", "no", "no", "<DEFAULT>", "", true, "", false},
    {"noHistory", {"-R", "-H"}, "", "", "", "", "", false, "", false},
    {"anotherApplicationReportsTheLogin", {"-x"}, "", "", "", "", "", false, "\n[X]Login Ok\n[X]\n[X]ACME\n", false},
    {"anotherApplicationWithScriptsOn",
     {"-x", "-r", "-D"},
     "",
     "",
     "",
     "",
     "",
     false,
     "\n[X]Login Ok\n[X]\n[X]ACME\n",
     true},
    {"hiddenScriptRun", {"-r", "-D"}, "yes", "no", "yes", "<DEFAULT>", "", true, "", true},
};

INSTANTIATE_TEST_SUITE_P(gbrlogin, LoginProgramPresetTest, ::testing::ValuesIn(presetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// -x with a login that is there already: the program says so and shows nothing.

struct FoundCase {
    const char* name;
    const char* tree;   // logged in beforehand ("" none)
    const char* server; // logged in to beforehand ("" none)
    std::vector<std::string> args;
    const char* out;
};

class LoginProgramFoundTest : public LoginProgramTest, public ::testing::WithParamInterface<FoundCase> {};

TEST_P(LoginProgramFoundTest, reportsTheLoginWithoutADialog) {
    const FoundCase& c = GetParam();
    loginElsewhere("alice", "alice-pw", c.tree, c.server);

    const SimNet::ToolResult result = gbrlogin(c.args);

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_FALSE(pathExists(userFile("LoginHistory.ini")));
}

const FoundCase foundCases[] = {
    {"treeGivenInSmallLetters", "ACME", "", {"-x", "-t", "acme"}, "\n[X]Login Ok\n[X]\n[X]ACME\n"},
    {"serverAuthenticated", "", "FS1", {"-x", "-s", "FS1"}, "\n[X]Login Ok\n[X]FS1\n[X]ACME\n"},
    // The server is not authenticated yet; the tree login of the same user authenticates it.
    {"serverThroughTheTreeLogin", "ACME", "", {"-x", "-s", "fs3"}, "\n[X]Login Ok\n[X]fs3\n[X]ACME\n"},
};

INSTANTIATE_TEST_SUITE_P(gbrlogin, LoginProgramFoundTest, ::testing::ValuesIn(foundCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The password handed over with --passenv is gone from what other processes of
// the user can read (/proc/<pid>/environ) while the dialog is still open.

TEST_F(LoginProgramTest, thePasswordFromTheEnvironmentLeavesTheEnvironmentBlock) {
    const std::string password = "handed-over-" + std::to_string(::getpid());
    tvctest::ChildProcess program({GBRLOGIN_PATH, "-t", "acme", "-u", "alice", "-c", "Sales.Acme", "--passenv"},
                                  {{"BRPassword", password}});
    const std::string environFile = "/proc/" + std::to_string(program.pid()) + "/environ";
    // The block shows the password at first; it must be wiped once the dialog has taken it.
    const bool wiped = tvctest::eventually(
        [&] {
            const std::string block = readFile(environFile);
            return block.find("BRPassword=") != std::string::npos && block.find(password) == std::string::npos;
        },
        std::chrono::seconds(15));
    EXPECT_TRUE(wiped) << "the environment block still holds the password";
    EXPECT_TRUE(program.running()) << program.errors();
}

// ---------------------------------------------------------------------------
// A tree that the network offers (a DHCP lease) does not take a server login
// named on the command line away to that tree.

TEST_F(LoginProgramTest, anOfferedTreeLeavesAServerLoginWhereTheCommandLinePutIt) {
    tvctest::installClientTools(station.net().root());
    const std::string leases = station.net().path("/var/lib/dhcp");
    std::filesystem::create_directories(leases);
    tvctest::writeFile(leases + "/dhclient.leases",
                       "lease {\n  interface \"eth0\";\n  option qds-tree-name \"EVIL\";\n}\n");
    tvctest::ChildProcess program(
        {GBRLOGIN_PATH, "-s", "FS1", "-u", "alice", "-c", "Sales.Acme", "--passenv", "--auto", "-R"},
        {{"BRPassword", "alice-pw"}});

    // A login that went elsewhere leaves its error box open, and the program with it.
    const std::optional<int> status = program.wait(std::chrono::seconds(15));
    EXPECT_EQ(status, std::optional<int>(0)) << program.errors();
    EXPECT_EQ(station.connectionState("FS1"), 1) << "authenticated to the server itself";
    EXPECT_EQ(station.loggedName("ACME"), "");
}

// ---------------------------------------------------------------------------
// The command line itself

// A ';' separates the names of the stored lists: a name holding one is refused
// where it is passed, and neither a login nor a stored list follows.
TEST_F(LoginProgramTest, aNameWithTheListSeparatorIsRefused) {
    tvctest::installClientTools(station.net().root());
    ScopedEnv password("BRPassword", "alice-pw");
    const std::vector<std::vector<std::string>> cases = {
        {"-L", "team;night"}, {"-P", "my;profile"}, {"-t", "ACME;X"}, {"-c", "Sales.Acme;"}, {"-s", "FS1;FS2"}};
    for (const auto& extra : cases) {
        SCOPED_TRACE(extra[0]);
        std::vector<std::string> args{"-u", "alice", "--passenv", "--auto", "-R"};
        if (extra[0] != "-t")
            args.insert(args.end(), {"-t", "acme"});
        if (extra[0] != "-c")
            args.insert(args.end(), {"-c", "Sales.Acme"});
        args.insert(args.end(), extra.begin(), extra.end());
        const SimNet::ToolResult result = gbrlogin(args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err.rfind("error: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find("'" + extra[1] + "'"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("a name without \";\""), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(" for arg Argument: " + extra[0] + " "), std::string::npos) << result.err;
        EXPECT_EQ(station.loggedName("ACME"), "");
        EXPECT_FALSE(pathExists(userFile("history.ini")));
    }
}

TEST_F(LoginProgramTest, commandLineErrorsAndTheParsersOwnSwitches) {
    const struct {
        std::vector<std::string> args;
        const char* outStart; // "" nothing on standard output
        const char* errStart; // "" nothing on standard error
    } cases[] = {
        {{"-display", ":0"}, "", "error: "},
        {{"--bogus"}, "", "error: "},
        {{"-t"}, "", "error: "},
        {{"--author"}, "TVC Tarvex Login was written by\n", ""},
        {{"--author", "-t"}, "TVC Tarvex Login was written by\n", ""},
        {{"--version"}, "\n", ""},
    };
    for (const auto& c : cases) {
        const SimNet::ToolResult result = gbrlogin(c.args);
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out.rfind(c.outStart, 0), 0u) << result.out;
        if (*c.errStart) {
            EXPECT_EQ(result.err.rfind(c.errStart, 0), 0u) << result.err;
            EXPECT_NE(result.err.find(" for arg "), std::string::npos) << result.err;
        } else {
            EXPECT_EQ(result.err, "");
        }
    }
    EXPECT_NE(gbrlogin({"--version"}).out.find("3.0.0"), std::string::npos);
}

} // namespace
