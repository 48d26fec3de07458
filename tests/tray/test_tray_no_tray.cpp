// tvc_tray on a display where no system tray ever shows up. Kept apart: it
// takes twelve seconds, and the other tests need not wait for it.
#include "trayTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

TEST(TrayDocking, withoutASystemTrayTheProgramGivesUpAfterTwelveTriesWithStatusMinusOne) {
    tvctest::XServer server;
    tvctest::TrayWorkstation station;
    station.startDaemon();
    const auto started = std::chrono::steady_clock::now();
    tvctest::ChildProcess tray({tvctest::TrayWorkstation::trayProgram()}, station.environment(server.name()));
    // Twelve tries, eleven pauses of a second between them; the parent sees -1 as 255.
    EXPECT_EQ(tray.wait(30s), 255);
    const auto lasted = std::chrono::steady_clock::now() - started;
    EXPECT_GE(lasted, 11s);
    EXPECT_LT(lasted, 16s);
    EXPECT_TRUE(tray.standardError().empty()) << "no message is shown:\n" << tray.standardError();
}

} // namespace
