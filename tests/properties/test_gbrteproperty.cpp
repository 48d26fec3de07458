// gbrteproperty as a process: its command line, and the login program it
// starts when the workstation is not yet authenticated to the server.
#include "propertyTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Args = std::vector<std::string>;

// The program and the stand-in login program side by side in a folder of
// their own: the property program starts the login program installed beside it.
class InstalledProgram {
public:
    InstalledProgram() {
        const std::string program = m_bin.file("gbrteproperty");
        if (::link(GBRTEPROPERTY, program.c_str()) != 0)
            std::filesystem::copy_file(GBRTEPROPERTY, program);
        EXPECT_EQ(::symlink(TVC_FAKE_GBRLOGIN, m_bin.file("gbrlogin").c_str()), 0);
    }
    std::string program() const { return m_bin.file("gbrteproperty"); }
    std::string loginLog() const { return m_bin.file("gbrlogin.args"); }
    // The arguments the login program was started with.
    Args loginArgs() const {
        if (!tvctest::pathExists(loginLog()))
            return {"(not started)"};
        const std::string text = tvctest::readFile(loginLog());
        Args args;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
            args.push_back(text.substr(start, end - start));
        return args;
    }

private:
    tvctest::TempDir m_bin;
};

TEST(GbrtepropertyCommandLine, authorPrintsWhoWroteItAndEndsWithZeroWithoutTheRequiredOptions) {
    const auto result = tvctest::SimNet::run(GBRTEPROPERTY, {"--author"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("Tarvex Entry Property was written by\n\t", 0), 0u) << result.out;
}

TEST(GbrtepropertyCommandLine, argumentErrorsAreOneLineOnStandardErrorAndStatusZero) {
    const Args cases[] = {
        {},
        {"-d", "DATA:public"},
        {"-s", "FS1"},
        {"-s", "FS1", "-d", "DATA:public", "-display", ":0"},
        {"-s", "FS1", "-d", "DATA:public", "--directory", "DATA:sales"},
    };
    for (const Args& args : cases) {
        tvctest::SimNet net;
        const auto result = tvctest::SimNet::run(GBRTEPROPERTY, args);
        std::string joined;
        for (const auto& arg : args)
            joined += arg + " ";
        EXPECT_EQ(result.status, 0) << joined;
        EXPECT_EQ(result.err.rfind("error: ", 0), 0u) << joined << ": " << result.err;
        EXPECT_NE(result.err.find(" for arg "), std::string::npos) << joined;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << joined << ": " << result.err;
        EXPECT_TRUE(result.out.empty()) << joined;
    }
}

TEST(GbrtepropertyLogin, aCancelledLoginEndsTheProgramQuietlyWithZero) {
    tvctest::SimNet net;
    tvctest::TempDir home;
    tvctest::ScopedEnv homeEnv("HOME", home.path().c_str());
    InstalledProgram installed;
    tvctest::ScopedEnv log("TVC_FAKE_LOGIN_LOG", installed.loginLog().c_str());
    tvctest::ScopedEnv mode("TVC_FAKE_LOGIN", "cancel");
    // The server name is one argument of its own, whatever it holds.
    const std::string server = "FS1; touch " + home.file("pwned");

    const auto result = tvctest::SimNet::run(installed.program(), {"-s", server, "-d", "DATA:public"});

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(installed.loginArgs(), (Args{"-s", server}));
    EXPECT_TRUE(result.err.empty()) << result.err;
    EXPECT_FALSE(tvctest::pathExists(home.file("pwned")));
}

} // namespace
