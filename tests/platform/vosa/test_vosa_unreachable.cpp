// Runs without a Secret Service: no bus at all, a bus address that leads
// nowhere, and a private bus on which no Secret Service exists.
#include "tvcVOSA.h"

#include "ChildProcess.h"
#include "tvcTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>

using namespace std::chrono;
using tvctest::ChildProcess;
using tvctest::ScopedEnv;

namespace {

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
    // A display must not lead to an attempt to autolaunch a bus.
    ScopedEnv display("DISPLAY", ":97");
    bool disabled = false;
    EXPECT_LT(timed([&] { disabled = tvcVOSA::isVosaDisabled(); }), milliseconds(50));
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
}

TEST(VosaUnreachable, busAddressLeadingNowhereAnswersAtOnce) {
    tvctest::TempDir dir;
    const std::string address = "unix:path=" + dir.file("no-such-socket");
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", address.c_str());
    bool disabled = false;
    EXPECT_LT(timed([&] { disabled = tvcVOSA::isVosaDisabled(); }), milliseconds(200));
    EXPECT_TRUE(disabled);
}

TEST(VosaUnreachable, busWithoutSecretServiceCountsAsDisabled) {
    BareBus bus;
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str());
    bool disabled = false;
    EXPECT_LT(timed([&] { disabled = tvcVOSA::isVosaDisabled(); }), milliseconds(500));
    EXPECT_TRUE(disabled);

    tvcVOSA vosa;
    EXPECT_LT(timed([&] { EXPECT_THROW(vosa.SaveCredentials("u", "p", "ANY_TREE"), tvcVOSA::Exception); }),
              milliseconds(2000));
}

} // namespace
