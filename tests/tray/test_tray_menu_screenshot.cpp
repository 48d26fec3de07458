// The tray menu of a workstation logged in to two trees with a mapped
// directory, on a real X server, kept as a picture for a person to look at.
#include "krnMountEngine.h"
#include "trayEngineFixture.h"
#include "tvcScreenshot.h"

#include <QGuiApplication>
#include <QPoint>

#include <gtest/gtest.h>

#ifndef TVC_SCREENSHOT_DIR
#error "TVC_SCREENSHOT_DIR must name the folder for the pictures"
#endif

namespace {

using MenuScreenshot = traytest::TrayEngineFixture<tvctest::LoginWorkstation>;

TEST_F(MenuScreenshot, twoTreesAndAMapping) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    traytest::login({"alice", "Sales.Acme", "alice-pw", "ACME"});
    traytest::login({"olga", "Other", "olga-pw", "OTHER"});
    tvctest::TempDir places;
    engine().getMountEngine().getkrnMountEngine()->Mount("FS1", places.file("H"), "DATA:home/alice");

    // Popping the menu up runs the check, as a click on the icon does.
    menu().popup(QPoint(20, 20));
    EXPECT_EQ(adminMenus().size(), 2u);
    EXPECT_TRUE(menu().m_pDisconnectMappedAction->isEnabled());
    tvctest::captureWindow(menu(), TVC_SCREENSHOT_DIR, "tvcTrayMenu", 10);
    menu().hide();

    engine().getMountEngine().getkrnMountEngine()->Unmount(places.file("H"));
    traytest::logout("OTHER");
    traytest::logout("ACME");
}

} // namespace
