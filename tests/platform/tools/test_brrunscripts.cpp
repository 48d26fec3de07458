// The run-scripts tool and its wrappers, run as the desktop runs them: the command
// line in TVC_SCRIPT_APPLICATION(_HIDE) with every value in double quotes escaped by
// FixStringQuotes, the password in BRPassword of the wrapper's environment only.
#include "BCP.h"
#include "BRSdk.h"
#include "ChildProcess.h"
#include "ClientInstallation.h"
#include "QDS.h"
#include "semaphoreKeys.h"
#include "simnetFixture.h"
#include "tvcStringUtils.h"
#include "tvcTestSupport.h"

#include <gtest/gtest.h>

#include <sys/ipc.h>
#include <sys/sem.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

using tvctest::ChildProcess;

namespace {

// Simulated network given to SimNet. The Organization's script must never appear in output,
// because the user's container is the Organizational Unit. The second user's script has EXIT
// before a WRITE, and the trustees limit each user to the public folder and their own home.
const char* const Network = R"JSON({
  "crypt_cost": 1,
  "trees": [ {
    "name": "ACME", "default_context": "Sales.Acme",
    "objects": [
      { "name": "Acme", "class": "Organization", "login_script": "WRITE \"not the user's container\"" },
      { "name": "Sales.Acme", "class": "Organizational Unit", "login_script": "WRITE \"Welcome to %TREE\"" },
      { "name": "Staff.Acme", "class": "Profile", "login_script": "WRITE \"Staff profile for %LOGIN_NAME\"" },
      { "name": "Night.Acme", "class": "Profile", "login_script": "WRITE \"Night profile\"" },
      { "name": "Late.Sales.Acme", "class": "Profile", "login_script": "WRITE \"Late profile\"" },
      { "name": "alice.Sales.Acme", "class": "User", "password": "alice-pw", "full_name": "Alice Smith",
        "attributes": { "Profile": "Staff.Acme" },
        "login_script": "REM greet\nWRITE \"Hello %FULL_NAME in %LOGIN_CONTEXT\"\nWRITE \"v=[%2][%3][%4][%5]\"\nPAUSE\nWRITE \"after pause\"\n" },
      { "name": "bob.Sales.Acme", "class": "User", "password": "bob-pw",
        "login_script": "WRITE \"bob here\"\nEXIT\nWRITE \"never\"" }
    ] } ],
  "servers": [ { "name": "FS1", "tree": "ACME", "address": "10.1.0.1", "volumes": [
      { "name": "SYS", "number": 0 },
      { "name": "DATA", "number": 1, "files": [
          { "path": "public/readme.txt", "content": "Read me" },
          { "path": "home/alice/notes.txt", "content": "alice's notes" },
          { "path": "home/bob/notes.txt", "content": "bob's notes" } ],
        "trustees": [
          { "path": "public", "object": "alice.Sales.Acme", "rights": "RF" },
          { "path": "home/alice", "object": "alice.Sales.Acme", "rights": "RWCEMF" },
          { "path": "home/bob", "object": "bob.Sales.Acme", "rights": "RWCEMF" } ] } ] } ]
})JSON";

// With the defaults, commandLine gives server, tree and logged user. Empty fields are left off the
// line entirely, and variables[0..3] become -1..-4. The tests show these arriving as %2..%5:
// variables[0]="two" and variables[3]="five" print "v=[two][][][five]".
struct Login {
    std::string server = "FS1", tree = "ACME", loggedUser = "alice.Sales.Acme", context, user;
    std::string variables[4];
    std::string loginScript, profileScript;
    bool useGui = false;
};

// The command line as the desktop's script processor builds it.
std::string commandLine(const std::string& tool, const Login& l) {
    std::string line = tool;
    // Each non-empty value is appended as option, a double quote, the escaped value and a closing
    // quote. An empty value drops the option as well.
    auto piece = [&line](const char* option, const std::string& value) {
        if (!value.empty())
            line += std::string(option) + "\"" + value + "\"";
    };
    piece(" -s ", FixStringQuotes(l.server));
    piece(" -t ", FixStringQuotes(l.tree));
    // The logged user takes precedence, and -c with a typed user is used only when loggedUser is
    // empty.
    if (!l.loggedUser.empty()) {
        piece(" -u ", FixStringQuotes(l.loggedUser));
    } else {
        piece(" -c ", FixStringQuotes(l.context));
        piece(" -u ", FixStringQuotes(l.user));
    }
    const char* options[] = {" -1 ", " -2 ", " -3 ", " -4 "};
    for (int i = 0; i < 4; ++i)
        piece(options[i], FixStringQuotes(l.variables[i]));
    piece(" --LoginScript ", FixStringQuotes(l.loginScript));
    piece(" --ProfileScript ", FixStringQuotes(l.profileScript));
    if (l.useGui)
        line += " --UseGUI ";
    return line;
}

// The results window's side of the semaphore set: made as the window makes it.
class WindowSide {
public:
    WindowSide() {
        // Keys from the pid upward, up to 1000 of them, are tried with IPC_EXCL, so the test never
        // joins a set another process made. m_key is assigned every iteration, so it ends at the
        // key that succeeded. The set has six semaphores.
        for (key_t key = getpid(); m_id < 0 && key < getpid() + 1000; ++key) {
            m_id = semget(key, 6, IPC_CREAT | IPC_EXCL | 0600);
            m_key = key;
        }
        if (m_id < 0)
            throw std::runtime_error("no semaphore set");
    }
    ~WindowSide() { remove(); }
    // IPC_RMID deletes the set for every process at once. Resetting m_id keeps the destructor from
    // removing it a second time after an explicit remove().
    void remove() {
        if (m_id >= 0)
            semctl(m_id, 0, IPC_RMID);
        m_id = -1;
    }
    std::string key() const { return std::to_string(m_key); }
    void post(unsigned short n) {
        // The sembuf fields are semaphore number, change and flags, so this adds 1 to semaphore n.
        sembuf op{n, 1, 0};
        semop(m_id, &op, 1);
    }
    bool take(unsigned short n) {
        // IPC_NOWAIT makes the decrement fail at once when the semaphore is 0, instead of
        // blocking.
        sembuf op{n, -1, IPC_NOWAIT};
        return semop(m_id, &op, 1) == 0;
    }
    // Polls as the window does until the runner posts the semaphore.
    bool takeEventually(unsigned short n) {
        // Uses eventually's default ten-second limit.
        return tvctest::eventually([&] { return take(n); });
    }

private:
    int m_id = -1;
    key_t m_key = 0;
};

// The workstation's mappings as "local path -> directory", in order.
std::vector<std::string> listMappings() {
    std::uint32_t count = 0;
    // The first call, with no buffer, only reports the count. If it fails, no mappings are listed.
    if (BRGetMappedDrives(nullptr, &count) != 0)
        return {};
    // The id list has one slot more than counted and is zero-filled.
    std::vector<std::uint32_t> ids(count + 1, 0);
    BRGetMappedDrives(ids.data(), &count);
    std::vector<std::string> result;
    std::vector<char> local(4096), directory(4096);
    std::uint32_t position = 0, reference = 0;
    // The call advances position each time, and the loop ends on the first non-zero return.
    while (BREnumMappedDrives(ids.data(), &position, &reference, 4096, local.data(), 4096, directory.data()) == 0)
        result.push_back(std::string(local.data()) + " -> " + directory.data());
    return result;
}

class RunScripts : public ::testing::Test {
protected:
    // Each test gets a fresh simulated network with the client tools installed under its root,
    // plus a fresh home directory for the children.
    RunScripts() : net(Network) {
        tvctest::installClientTools(net.root());
        home = std::make_unique<tvctest::TempDir>();
    }

    std::string tool() const { return tvctest::clientToolPath(net.root(), "brrunscripts"); }
    std::string wrapper(const std::string& name) const {
        return tvctest::clientToolPath(net.root(), "lscript/" + name);
    }

    // Starts a wrapper as the results window does ("/bin/sh -c <wrapper>"), or directly.
    std::unique_ptr<ChildProcess> start(const std::string& wrapperName, const std::string& line,
                                        ChildProcess::Environment environment, bool throughShell = true) {
        // HOME points the children at the per-test directory, which is where the tests expect
        // drive links such as F to appear. The hide wrapper reads the _HIDE variable, and the
        // others read TVC_SCRIPT_APPLICATION.
        environment["HOME"] = home->path();
        environment[wrapperName == "run_script_hide.sh" ? "TVC_SCRIPT_APPLICATION_HIDE" : "TVC_SCRIPT_APPLICATION"] =
            line;
        std::vector<std::string> argv{wrapper(wrapperName)};
        // Without the shell, the child's pid is the wrapper's own, so /proc can show what the
        // wrapper became.
        if (throughShell)
            argv = {"/bin/sh", "-c", wrapper(wrapperName)};
        return std::make_unique<ChildProcess>(argv, environment);
    }
    std::string runHidden(const Login& login, int expectedStatus = 0, bool withPassword = true) {
        // The password goes only into the child's environment, never onto the command line.
        // Comparing expectedStatus with the optional makes a time-out fail too, and stderr is
        // printed on failure.
        ChildProcess::Environment environment{{"BRSCRIPT_RUN_MODE", "HIDDEN"}};
        if (withPassword)
            environment["BRPassword"] = password;
        auto child = start("run_script_hide.sh", commandLine(tool(), login), environment);
        EXPECT_EQ(expectedStatus, child->wait()) << child->errors();
        return child->output();
    }

    tvctest::SimNet net;
    std::unique_ptr<tvctest::TempDir> home;
    const std::string password = "alice-pw";
};

TEST_F(RunScripts, hiddenRunRunsContainerProfileAndUserScriptsInOrderWithoutPausing) {
    // The expected order is the Organizational Unit's script, then the Staff profile, then the
    // user's own. "after pause" shows that PAUSE does not stop a hidden run.
    Login login;
    login.variables[0] = "two";
    login.variables[3] = "five";
    EXPECT_EQ("Welcome to ACME\n"
              "Staff profile for alice\n"
              "Hello Alice Smith in Sales.Acme\n"
              "v=[two][][][five]\n"
              "after pause\n",
              runHidden(login));
}

TEST_F(RunScripts, scriptOptionsChooseTheScripts) {
    tvctest::writeFile(home->file("my.script"), "WRITE \"from my file, %CN\"\n");
    const std::string container = "Welcome to ACME\n";
    const std::string staff = "Staff profile for alice\n";
    const std::string own = "Hello Alice Smith in Sales.Acme\nv=[][][][]\nafter pause\n";
    // Each case is a separate run. "Late" resolves relative to the user's context, and an unknown
    // profile is reported on stdout while the run goes on. A login script file replaces the user's
    // own script, and the typed user with context uses -c.
    const struct {
        const char* what;
        std::string loginScript, profileScript, user, context;
        std::string output;
    } cases[] = {
        {"defaults spelled out", "<DEFAULT>", "<default>", "", "", container + staff + own},
        {"another profile", "", "Night.Acme", "", "", container + "Night profile\n" + own},
        {"a profile named relative to the user's context", "", "Late", "", "", container + "Late profile\n" + own},
        {"an unknown profile", "", "Nobody", "", "",
         container + "brrunscripts: Profile Nobody is not known in tree ACME\n" + own},
        {"a login script file", home->file("my.script"), "", "", "", container + staff + "from my file, alice\n"},
        {"the user typed, with a context", "", "", "CN=alice", "OU=Sales.O=Acme", container + staff + own},
    };
    for (const auto& c : cases) {
        // Labels any failure with the case that produced it.
        SCOPED_TRACE(c.what);
        Login login;
        login.loginScript = c.loginScript;
        login.profileScript = c.profileScript;
        if (!c.user.empty()) {
            login.loggedUser.clear();
            login.user = c.user;
            login.context = c.context;
        }
        EXPECT_EQ(c.output, runHidden(login));
    }
}

TEST_F(RunScripts, exitInAScriptEndsTheRun) {
    Login login;
    login.loggedUser = "bob.Sales.Acme";
    // Nothing after EXIT in the second user's script is printed.
    EXPECT_EQ("Welcome to ACME\nbob here\n", runHidden(login));
}

TEST_F(RunScripts, hostileValuesArePassedLiterallyAndNeverExecuted) {
    const std::string marker = home->file("executed");
    // The marker file would be created if any shell or script engine acted on these values. The
    // last value mixes a variable, backslashes, a quote and shell operators.
    const std::string values[] = {
        "\"; touch " + marker + "; echo \"",
        "$(touch " + marker + ")",
        "`touch " + marker + "`",
        "$HOME \\ \\\" %TREE ' ;&|<>",
    };
    Login login;
    for (int i = 0; i < 4; ++i)
        login.variables[i] = values[i];
    login.profileScript = "$(touch " + marker + ")";
    const std::string out = runHidden(login);
    EXPECT_NE(std::string::npos,
              out.find("v=[" + values[0] + "][" + values[1] + "][" + values[2] + "][" + values[3] + "]"))
        << out;
    // The profile name comes back verbatim in the error message, still unexpanded.
    EXPECT_NE(std::string::npos, out.find("Profile $(touch " + marker + ") is not known")) << out;
    EXPECT_FALSE(tvctest::pathExists(marker));
}

TEST_F(RunScripts, passwordStaysOffTheCommandLineAndOutOfTheCallersEnvironment) {
    // Checked first, so that the final check shows the test process never gained the password.
    ASSERT_EQ(nullptr, std::getenv("BRPassword"));
    Login login;
    const std::string line = commandLine(tool(), login);
    EXPECT_EQ(std::string::npos, line.find(password));

    WindowSide window;
    // Started directly, the password only in the wrapper's environment.
    auto child =
        start("run_script_and_wait.sh", line,
              {{"BRPassword", password}, {"BRSCRIPT_RUN_MODE", "GUI"}, {"BRSCRIPT_PAUSE_KEY", window.key()}}, false);
    // Semaphore 1 is posted at PAUSE, while the child is still alive and inspectable.
    ASSERT_TRUE(window.takeEventually(1)) << child->errors();
    // Paused: the wrapper has become the tool (no shell is left holding the password),
    // and the tool has wiped the password from its environment.
    EXPECT_EQ(tool(), tvctest::readFile("/proc/" + std::to_string(child->pid()) + "/cmdline").substr(0, tool().size()));
    const std::string environ = tvctest::readFile("/proc/" + std::to_string(child->pid()) + "/environ");
    // Finding the pause key shows this is the right process's environment, which makes the
    // password's absence meaningful.
    EXPECT_NE(std::string::npos, environ.find("BRSCRIPT_PAUSE_KEY=" + window.key()));
    EXPECT_EQ(std::string::npos, environ.find(password));
    EXPECT_EQ(std::string::npos,
              tvctest::readFile("/proc/" + std::to_string(child->pid()) + "/cmdline").find(password));
    // Continue is posted, then the end of the scripts is awaited, then the window is closed, after
    // which the wrapper may exit.
    window.post(0);
    ASSERT_TRUE(window.takeEventually(3));
    window.post(4);
    EXPECT_EQ(0, child->wait());
    EXPECT_EQ(nullptr, std::getenv("BRPassword"));
}

TEST_F(RunScripts, visibleRunSpeaksTheWindowsSemaphoreProtocol) {
    WindowSide window;
    auto child = start("run_script_and_wait.sh", commandLine(tool(), Login{}),
                       {{"BRSCRIPT_RUN_MODE", "GUI"}, {"BRSCRIPT_PAUSE_KEY", window.key()}});

    // PAUSE: the runner asks for Continue and waits for it.
    ASSERT_TRUE(window.takeEventually(1)) << child->errors();
    EXPECT_NE(std::string::npos, child->output().find("Hello Alice Smith"));
    EXPECT_NE(std::string::npos, child->output().find("Press Continue when ready"));
    EXPECT_EQ(std::string::npos, child->output().find("after pause"));
    // At the pause, neither semaphore 2 nor semaphore 3 has been posted yet.
    EXPECT_FALSE(window.take(2));
    EXPECT_FALSE(window.take(3));

    window.post(0);
    // After Continue, the runner posts 2 and then 3.
    ASSERT_TRUE(window.takeEventually(2));
    // The end of the scripts; run_script_and_wait.sh keeps the run until the window is closed.
    ASSERT_TRUE(window.takeEventually(3));
    EXPECT_TRUE(child->waitForOutput("after pause\n"));
    // An empty optional converts to false, so this passes only while the child is still running
    // after 100 ms.
    EXPECT_FALSE(child->wait(std::chrono::milliseconds(100))) << "ended before the window was closed";
    window.post(4);
    EXPECT_EQ(0, child->wait());
}

TEST_F(RunScripts, noWaitWrapperEndsWithTheScripts) {
    Login login;
    login.loggedUser = "bob.Sales.Acme";
    WindowSide window;
    auto child = start("run_script_no_wait.sh", commandLine(tool(), login),
                       {{"BRSCRIPT_RUN_MODE", "GUI"}, {"BRSCRIPT_PAUSE_KEY", window.key()}});
    // This wrapper exits without the window posting 4, but it still leaves semaphore 3 posted.
    EXPECT_EQ(0, child->wait());
    EXPECT_TRUE(window.take(3));
    EXPECT_EQ("Welcome to ACME\nbob here\n", child->output());
}

TEST_F(RunScripts, runnerNeverWaitsForAWindowThatIsGone) {
    // The set vanishes while the runner waits for Continue.
    {
        WindowSide window;
        auto child = start("run_script_and_wait.sh", commandLine(tool(), Login{}),
                           {{"BRSCRIPT_RUN_MODE", "GUI"}, {"BRSCRIPT_PAUSE_KEY", window.key()}});
        ASSERT_TRUE(window.takeEventually(1));
        // The set is removed while the runner is paused waiting for semaphore 0.
        window.remove();
        EXPECT_EQ(0, child->wait());
        EXPECT_NE(std::string::npos, child->output().find("after pause"));
    }
    // GUI mode with a key that names no set: runs as if hidden. (The key of a set just
    // removed would do only until another process makes a set of its own there.)
    const std::string key = std::to_string(tvctest::UnusedSemaphoreKey);
    auto child = start("run_script_and_wait.sh", commandLine(tool(), Login{}),
                       {{"BRSCRIPT_RUN_MODE", "GUI"}, {"BRSCRIPT_PAUSE_KEY", key}});
    EXPECT_EQ(0, child->wait());
    EXPECT_NE(std::string::npos, child->output().find("after pause"));
}

TEST_F(RunScripts, mapLinesMakeRealMappingsThroughTheWorkstationsLogin) {
    // A directory login made by the test process itself lets runHidden run without a password.
    QDS::qdsContext directory;
    directory.setTree("ACME");
    directory.Login("alice.Sales.Acme", "alice-pw");
    tvctest::TempDir places;
    const std::string docs = places.file("docs");
    // F: is reported with its place under HOME, and ROOT maps to a path of its own. DISPLAY OFF
    // silences G's success, while the failure for unknown server FS9 is still printed. DATA:
    // without a server resolves to FS1.
    tvctest::writeFile(home->file("map.script"), "MAP F:=FS1/DATA:public\n"
                                                 "MAP ROOT " +
                                                     docs +
                                                     ":=DATA:home/%LOGIN_NAME\n"
                                                     "MAP DISPLAY OFF\n"
                                                     "MAP G:=FS1/DATA:public\n"
                                                     "MAP H:=FS9/DATA:x\n");
    Login login;
    login.loginScript = home->file("map.script");
    const std::string out = runHidden(login, 0, false);

    const std::string prefix = "Welcome to ACME\nStaff profile for alice\n"
                               "Drive F: = FS1/DATA:public (" +
                               home->file("F") +
                               ")\n"
                               "Drive " +
                               docs +
                               " = FS1/DATA:home/alice\n"
                               "MAP H:=FS9/DATA:x: ";
    EXPECT_EQ(0u, out.find(prefix)) << out;
    // Only the ending of the failure line is checked after the prefix.
    EXPECT_NE(std::string::npos, out.find("(error 0x8847)\n", prefix.size())) << out;

    EXPECT_EQ("Read me", tvctest::readFile(home->file("F/readme.txt")));
    EXPECT_EQ("Read me", tvctest::readFile(home->file("G/readme.txt")));
    EXPECT_EQ("alice's notes", tvctest::readFile(docs + "/notes.txt"));
    // Only the three mappings that worked are listed, in script order.
    const std::vector<std::string> mappings = listMappings();
    ASSERT_EQ(3u, mappings.size());
    EXPECT_EQ(0u, mappings[0].find(home->file("F") + " -> "));
    EXPECT_NE(std::string::npos, mappings[0].find("DATA:public"));
    EXPECT_EQ(0u, mappings[1].find(docs + " -> "));
    EXPECT_EQ(0u, mappings[2].find(home->file("G") + " -> "));
}

// The mappings of a login end with its connections: after alice logs out, bob's
// script maps the same drive into his own home.
TEST_F(RunScripts, theNextLoginsScriptMapsTheDriveTheLastOneLeft) {
    tvctest::writeFile(home->file("map.script"), "MAP ROOT H:=FS1/DATA:home/%LOGIN_NAME\n");
    Login login;
    login.loginScript = home->file("map.script");
    // Ends the directory login and closes every server connection, which should remove the first
    // user's mappings.
    auto logoutAll = [] {
        QDS::qdsContext directory;
        directory.setTree("ACME");
        directory.Logout();
        for (BCP::bcpConnectionRef reference : BCP::getConnectedReferences())
            reference.SysCloseConnRef();
    };
    {
        QDS::qdsContext directory;
        directory.setTree("ACME");
        directory.Login("alice.Sales.Acme", "alice-pw");
    }
    const std::string first = runHidden(login, 0, false);
    ASSERT_NE(std::string::npos, first.find("Drive H: = FS1/DATA:home/alice")) << first;
    logoutAll();
    // Once nobody is logged in, the H link must no longer exist.
    EXPECT_FALSE(tvctest::pathExists(home->file("H"))) << "nobody is logged in to read it";

    {
        QDS::qdsContext directory;
        directory.setTree("ACME");
        directory.Login("bob.Sales.Acme", "bob-pw");
    }
    login.loggedUser = "bob.Sales.Acme";
    const std::string second = runHidden(login, 0, false);
    EXPECT_NE(std::string::npos, second.find("Drive H: = FS1/DATA:home/bob")) << second;
    EXPECT_EQ("bob's notes", tvctest::readFile(home->file("H/notes.txt")));
    // Only the second user's mapping is left.
    EXPECT_EQ(1u, listMappings().size());
}

TEST_F(RunScripts, withoutADirectoryLoginOnlyThePasswordOpensTheServer) {
    // map.conf in the system root moves relative drive names under %HOME/net.
    tvctest::writeFile(net.path("/etc/opt/tarvex/tvc/map.conf"), "Map_Link_Default_Location=%HOME/net\n");
    tvctest::writeFile(home->file("map.script"), "MAP F:=FS1/DATA:public\n");
    Login login;
    login.loginScript = home->file("map.script");

    // Without a directory login or a password, the MAP line is reported as failed and no link is
    // made.
    const std::string refused = runHidden(login, 0, false);
    EXPECT_NE(std::string::npos, refused.find("MAP F:=FS1/DATA:public: ")) << refused;
    EXPECT_FALSE(tvctest::pathExists(home->file("net/F")));

    const std::string mapped = runHidden(login);
    EXPECT_NE(std::string::npos, mapped.find("Drive F: = FS1/DATA:public (" + home->file("net/F") + ")\n")) << mapped;
    EXPECT_EQ("Read me", tvctest::readFile(home->file("net/F/readme.txt")));
}

TEST_F(RunScripts, unknownUserAndBadCommandLinesFail) {
    Login stranger;
    stranger.loggedUser = "mallory.Sales.Acme";
    // An unknown user makes the run exit with status 1.
    EXPECT_NE(std::string::npos, runHidden(stranger, 1).find("User mallory.Sales.Acme is not known in tree ACME"));

    std::string err;
    // An incomplete command line exits with 2 and prints the usage to stderr.
    EXPECT_EQ(2, ChildProcess::run({tool(), "-s", "FS1"}, {}, nullptr, &err));
    EXPECT_NE(std::string::npos, err.find("Usage: brrunscripts"));
    // std::nullopt removes the variable from the child's environment even if the test process has
    // it set.
    EXPECT_EQ(2, ChildProcess::run({"/bin/sh", "-c", wrapper("run_script_hide.sh")},
                                   {{"TVC_SCRIPT_APPLICATION_HIDE", std::nullopt}}, nullptr, &err));
    EXPECT_NE(std::string::npos, err.find("TVC_SCRIPT_APPLICATION_HIDE is not set"));
}

} // namespace
