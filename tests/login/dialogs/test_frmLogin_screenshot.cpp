// Shows the login dialog on a real X server, in its basic and its advanced
// form, and keeps pictures of it for a person to look at.
#include "krnHistoryEngine.h"
#include "loginDialogTestSupport.h"
#include "tvcScreenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QTabWidget>
#include <gtest/gtest.h>

#ifndef TVC_SCREENSHOT_DIR
#error "TVC_SCREENSHOT_DIR must name the folder for the pictures"
#endif

namespace {

TEST(LoginScreenshots, basicAndAdvanced) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    tvctest::LoginDialogFixture fixture;
    fixture.loginElsewhere("alice", "Sales.Acme", "alice-pw", "ACME", "");
    {
        krnHistoryEngine history;
        history.addLoginHistoryEntry(absLoginHistoryEntry("alice", "ACME", "Sales.Acme", "FS1", 100));
    }
    fixture.dialog->show();
    tvctest::captureWindow(*fixture.dialog, TVC_SCREENSHOT_DIR, "frmLogin-basic");

    fixture.dialog->setAdvanced(true);
    tvctest::captureWindow(*fixture.dialog, TVC_SCREENSHOT_DIR, "frmLogin-advanced");
    auto* tabs = fixture.widget<QTabWidget>("TabWidget_Options");
    for (int page = 1; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        tvctest::captureWindow(*fixture.dialog, TVC_SCREENSHOT_DIR,
                               QStringLiteral("frmLogin-advanced-%1").arg(tabs->widget(page)->objectName()));
    }
    EXPECT_TRUE(tabs->isVisible());
}

} // namespace
