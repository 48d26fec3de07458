// Shows the results window on a real X server during a paused login-script run
// and keeps pictures of it for a person to look at; the test checks that a
// picture of the window's own size with more than a few colours came out.
#include "frmResultsImpl.h"
#include "tvcScreenshot.h"

#include "ClientInstallation.h"
#include "SimpleConsole.h"
#include "krnLoginEngine.h"
#include "loginTestSupport.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#ifndef TVC_SCREENSHOT_DIR
#error "TVC_SCREENSHOT_DIR must name the folder for the pictures"
#endif

using tvctest::ScopedEnv;

namespace {

void capture(QWidget& window, const QString& name) {
    tvctest::captureWindow(window, TVC_SCREENSHOT_DIR, name);
}

TEST(ResultsScreenshots, pausedAndFinishedRun) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    tvctest::LoginWorkstation station;
    tvctest::installClientTools(station.net().root());
    ScopedEnv lineEnv("TVC_SCRIPT_APPLICATION", nullptr);
    ScopedEnv modeEnv("BRSCRIPT_RUN_MODE", nullptr);
    ScopedEnv keyEnv("BRSCRIPT_PAUSE_KEY", nullptr);
    station.net().store().exec("UPDATE attributes SET value = ?1 WHERE name = 'Login Script' AND object_id = "
                               "(SELECT id FROM objects WHERE full_name = 'alice.Sales.Acme')",
                               {std::string("WRITE \"Good morning, %FULL_NAME\"\nMAP ROOT H:=FS1/DATA:home/alice\n"
                                            "WRITE \"Your home directory is on drive H:\"\nPAUSE\n"
                                            "WRITE \"Have a good day.\"\n")});
    absLoginObject object;
    object.setUserName("alice");
    object.setContext("Sales.Acme");
    object.setPassword("alice-pw");
    object.setTree("ACME");
    krnLoginEngine().doLoginOperation(&object);
    object.getLoginScript().setRunScripts(true);

    frmResultsImpl window;
    window.Initialize(object);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.getPauseMode(); }, 10000));
    capture(window, "frmResults-paused");

    window.findChild<QPushButton*>("pushButton_Continue")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.getFinishMode(); }, 10000));
    QTest::qWait(100);
    capture(window, "frmResults-finished");

    window.findChild<QPushButton*>("pushButton_close")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 10000));
}

} // namespace
