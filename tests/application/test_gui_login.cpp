// guiLogin: the user is logged in to a server, at once or through the login
// program, which gets the server name as one argument of its own.
#include "BCP.h"
#include "guiLogin.h"
#include "simnetFixture.h"
#include "tvcTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using Args = std::vector<std::string>;

// PATH points only at a temporary bin, so only a gbrlogin a test installs can be found. The login
// variables start unset, and all three ScopedEnv members restore the environment when the fixture
// is destroyed.
class GuiLoginTest : public ::testing::Test {
protected:
    tvctest::SimNet net;
    tvctest::TempDir bin;
    tvctest::ScopedEnv path{"PATH", bin.path().c_str()};
    tvctest::ScopedEnv log{"TVC_FAKE_LOGIN_LOG", nullptr};
    tvctest::ScopedEnv mode{"TVC_FAKE_LOGIN", nullptr};

    std::string logFile() const { return bin.file("gbrlogin.args"); }

    // Puts the stand-in login program on PATH; the user will accept or cancel its dialog.
    void installLoginProgram(const char* userAction) {
        // Links the login program into bin as gbrlogin; the setenv calls then tell it where to log
        // its arguments and whether the user accepts or cancels.
        ASSERT_EQ(::symlink(TVC_FAKE_GBRLOGIN, bin.file("gbrlogin").c_str()), 0);
        ::setenv("TVC_FAKE_LOGIN_LOG", logFile().c_str(), 1);
        ::setenv("TVC_FAKE_LOGIN", userAction, 1);
    }

    // A missing log reads as the single marker (not started), so tests can check that the program
    // was never run.
    Args loginProgramArgs() const {
        if (!tvctest::pathExists(logFile()))
            return {"(not started)"};
        const std::string text = tvctest::readFile(logFile());
        Args args;
        std::size_t start = 0;
        // Each argument ends in a NUL, so an empty argument becomes an empty string and any text
        // after the last NUL is dropped.
        for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
            args.push_back(text.substr(start, end - start));
        return args;
    }
};

TEST_F(GuiLoginTest, anAuthenticatedServerAnswersOneWithoutStartingTheLoginProgram) {
    installLoginProgram("accept");
    BCP::bcpConnection2 connection;
    // Logs in to FS1 first, so the check for "fs1" succeeds in another letter case and no program
    // is needed.
    connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
    connection.LoginToFileServer("alice.Sales.Acme", "alice-pw");

    EXPECT_EQ(guiLogin().loginToServer("fs1"), 1);
    EXPECT_EQ(loginProgramArgs(), Args{"(not started)"});
}

TEST_F(GuiLoginTest, theLoginProgramDecidesThroughTheSecondCheck) {
    struct Case {
        const char* userAction;
        int answer;
    };
    for (const Case& c : {Case{"accept", 1}, Case{"cancel", 2}}) {
        // A new network for each case. The old link and log are removed so that symlink does not
        // fail on an existing name and a stale log cannot satisfy the check.
        tvctest::SimNet fresh; // a workstation without logins for each case
        ::unlink(bin.file("gbrlogin").c_str());
        ::unlink(logFile().c_str());
        installLoginProgram(c.userAction);

        EXPECT_EQ(guiLogin().loginToServer("FS1"), c.answer) << c.userAction;
        EXPECT_EQ(loginProgramArgs(), (Args{"-s", "FS1"})) << c.userAction;
        // Accepting leaves FS1 authenticated, and cancelling leaves it not authenticated.
        EXPECT_EQ(BCP::isServerAuthenticated("FS1"), c.answer == 1) << c.userAction;
    }
}

TEST_F(GuiLoginTest, aServerNameWithShellCharactersIsOneArgumentAndRunsNothing) {
    installLoginProgram("cancel");
    // Shell operators and command substitutions; the name must reach the program as one argument,
    // and neither file may appear.
    const std::string name = "FS1; touch " + bin.file("pwned") + " $(touch " + bin.file("pwned2") + ") `id` | &";

    EXPECT_EQ(guiLogin().loginToServer(name), 2);

    EXPECT_EQ(loginProgramArgs(), (Args{"-s", name}));
    EXPECT_FALSE(tvctest::pathExists(bin.file("pwned")));
    EXPECT_FALSE(tvctest::pathExists(bin.file("pwned2")));
}

TEST_F(GuiLoginTest, aFailingCheckAnswersTwoAndIsTraced) {
    installLoginProgram("accept");
    // Makes the authentication check fail with code 0x8801, which the trace shows as 8801.
    const auto fault = net.runTool({"set", "fault", "isServerAuthenticated", "0x8801"});
    ASSERT_EQ(fault.status, 0) << fault.err;
    tvctest::TraceCapture trace;

    EXPECT_EQ(guiLogin().loginToServer("FS1"), 2);

    EXPECT_EQ(loginProgramArgs(), Args{"(not started)"});
    EXPECT_EQ(trace.matching("Exception: Code: 8801 Description: isServerAuthenticated failed").size(), 1u);
}

// No gbrlogin is installed, so PATH finds none.
TEST_F(GuiLoginTest, aMissingLoginProgramAnswersTwo) {
    EXPECT_EQ(guiLogin().loginToServer("FS1"), 2);
}

} // namespace
