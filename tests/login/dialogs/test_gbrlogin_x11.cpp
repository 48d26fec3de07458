// The login program on the run's X server, where the toolkit and the desktop
// start programs of their own before the dialog is shown: the password handed
// over with --passenv reaches none of them.
#include "ChildProcess.h"
#include "loginTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

using tvctest::LoginWorkstation;
using tvctest::pathExists;
using tvctest::readFile;

namespace {

// gconftool-2 is asked for the desktop's font under GNOME; dbus-launch is
// started to look for a session bus when there is none. The stand-ins keep the
// environment they were given.
TEST(LoginProgramOnX11, programsStartedBeforeTheDialogInheritNoPassword) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display != nullptr && *display != '\0') << "runs on the X server of xvfb-run";
    LoginWorkstation station;
    tvctest::TempDir bin;
    tvctest::TempDir runtime; // no session bus socket in it
    const char* const standIns[] = {"gconftool-2", "dbus-launch"};
    for (const char* name : standIns) {
        const std::string path = bin.file(name);
        tvctest::writeFile(path, "#!/bin/sh\nenv > '" + bin.file(std::string(name) + ".environment") +
                                     "'\n[ \"${0##*/}\" = gconftool-2 ] && echo 'Sans 10'\nexit 0\n");
        ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    }
    const std::string password = "alice-pw";
    const char* path = std::getenv("PATH");
    tvctest::ChildProcess program(
        {GBRLOGIN_PATH, "-t", "acme", "-u", "alice", "-c", "Sales.Acme", "--passenv", "--auto", "-R"},
        {{"BRPassword", password},
         {"WINDOWMANAGER", "GNOME"},
         {"PATH", bin.path() + ":" + (path ? path : "/usr/bin:/bin")},
         {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
         {"XDG_RUNTIME_DIR", runtime.path()},
         {"QT_QPA_PLATFORM", std::nullopt}});

    EXPECT_EQ(program.wait(std::chrono::seconds(30)), std::optional<int>(0)) << program.errors();
    EXPECT_EQ(station.loggedName("ACME"), "alice.Sales.Acme") << "the login took the password";
    for (const char* name : standIns) {
        SCOPED_TRACE(name);
        const std::string recorded = bin.file(std::string(name) + ".environment");
        ASSERT_TRUE(pathExists(recorded)) << "not started";
        const std::string environment = readFile(recorded);
        EXPECT_NE(environment.find("WINDOWMANAGER=GNOME"), std::string::npos) << "not the program's environment";
        EXPECT_EQ(environment.find(password), std::string::npos) << "the password was inherited";
        EXPECT_EQ(environment.find("BRPassword="), std::string::npos) << "the variable was inherited";
    }
}

} // namespace
