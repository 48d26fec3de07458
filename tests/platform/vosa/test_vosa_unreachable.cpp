// Runs without a Secret Service: no bus at all, a bus address that leads
// nowhere, and a private bus on which no Secret Service exists.
#include "tvcVOSA.h"

#include "ChildProcess.h"
#include "tvcTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>

using namespace std::chrono;
using tvctest::ChildProcess;
using tvctest::ScopedEnv;

namespace {

// The faults these bounds catch wait 25 s, the default time-out of a call of the library or the
// bus; a loaded machine takes under a second for what an idle one does in a few milliseconds.
constexpr milliseconds AtOnce = seconds(5);

template <class F> milliseconds timed(F f) {
    const auto start = steady_clock::now();
    f();
    return duration_cast<milliseconds>(steady_clock::now() - start);
}

// A session bus of its own with no service directories, so nothing can be activated on it.
class BareBus {
public:
    BareBus() {
        tvctest::writeFile(m_dir.file("bus.conf"),
                           "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig><type>session</type><listen>unix:path=" +
                               m_dir.file("bus") +
                               "</listen><auth>EXTERNAL</auth>"
                               "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        m_daemon = std::make_unique<ChildProcess>(
            std::vector<std::string>{"dbus-daemon", "--config-file=" + m_dir.file("bus.conf"), "--nofork"});
        if (!tvctest::eventually([this] { return tvctest::pathExists(m_dir.file("bus")); }))
            throw std::runtime_error("dbus-daemon did not start: " + m_daemon->errors());
    }
    ~BareBus() {
        m_daemon->signal(SIGTERM);
        m_daemon->wait();
    }
    std::string address() const { return "unix:path=" + m_dir.file("bus"); }

private:
    tvctest::TempDir m_dir;
    std::unique_ptr<ChildProcess> m_daemon;
};

TEST(VosaUnreachable, noSessionBusAnswersAtOnce) {
    ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    tvctest::TempDir runtime;
    ScopedEnv noRuntimeBus("XDG_RUNTIME_DIR", runtime.path().c_str());
    // A display must not lead to an attempt to autolaunch a bus, which would run the dbus-launch
    // first on PATH: this one leaves a mark that it ran.
    ScopedEnv display("DISPLAY", ":97");
    tvctest::TempDir bin;
    tvctest::writeFile(bin.file("dbus-launch"), "#!/bin/sh\ntouch \"$0.ran\"\nexit 1\n");
    ASSERT_EQ(::chmod(bin.file("dbus-launch").c_str(), 0755), 0);
    const char* oldPath = std::getenv("PATH");
    const std::string path = bin.path() + (oldPath ? ":" + std::string(oldPath) : "");
    ScopedEnv launcherFirst("PATH", path.c_str());
    bool disabled = false;
    EXPECT_LT(timed([&] { disabled = tvcVOSA::isVosaDisabled(); }), AtOnce);
    EXPECT_TRUE(disabled);

    tvcVOSA vosa;
    try {
        std::string user;
        vosa.GetCredentials("ANY_TREE", &user);
        FAIL() << "read a store that cannot be reached";
    } catch (const tvcVOSA::Exception& e) {
        EXPECT_EQ(tvcVOSA::NoSessionBus, e.getCode());
    }
    EXPECT_THROW(vosa.SaveCredentials("u", "p", "ANY_TREE"), tvcVOSA::Exception);
    EXPECT_FALSE(tvctest::pathExists(bin.file("dbus-launch.ran"))) << "a bus was autolaunched";
}

TEST(VosaUnreachable, busAddressLeadingNowhereAnswersAtOnce) {
    tvctest::TempDir dir;
    const std::string address = "unix:path=" + dir.file("no-such-socket");
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", address.c_str());
    bool disabled = false;
    EXPECT_LT(timed([&] { disabled = tvcVOSA::isVosaDisabled(); }), AtOnce);
    EXPECT_TRUE(disabled);
}

TEST(VosaUnreachable, busWithoutSecretServiceCountsAsDisabled) {
    BareBus bus;
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str());
    bool disabled = false;
    EXPECT_LT(timed([&] { disabled = tvcVOSA::isVosaDisabled(); }), AtOnce);
    EXPECT_TRUE(disabled);

    tvcVOSA vosa;
    EXPECT_LT(timed([&] { EXPECT_THROW(vosa.SaveCredentials("u", "p", "ANY_TREE"), tvcVOSA::Exception); }), AtOnce);
}

} // namespace
