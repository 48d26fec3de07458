// Pictures of the variables, logout, change-password and password policy
// dialogs on a real X server, kept for a person to look at.
#include "loginDialogTestSupport.h"
#include "tvcScreenshot.h"

#include "QDS.h"
#include "absTreeList.h"
#include "frmChangePassImpl.h"
#include "frmLogoutImpl.h"
#include "frmPassPolicyImpl.h"
#include "frmVariablesImpl.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

TEST(VariablesAndLogoutScreenshots, bothDialogs) {
    // Captures need X11 through the xcb platform; under any other platform, such as offscreen, the
    // test is skipped instead of failing.
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    tvctest::LoginDialogFixture fixture;
    frmVariablesImpl variables(&fixture.engine);
    variables.setVariable2(QStringLiteral("Sales"));
    variables.setVariable3(QStringLiteral("Building 4"));
    tvctest::captureWindow(variables, TVC_SCREENSHOT_DIR, QStringLiteral("frmVariables"));
    frmLogoutImpl logout(&fixture.engine);
    tvctest::captureWindow(logout, TVC_SCREENSHOT_DIR, QStringLiteral("frmLogout"));

    // The change-password and policy dialogs work on a tree login, so frank is logged in to ACME
    // before they are built.
    fixture.loginElsewhere("frank", "Sales.Acme", "frank-pw", "ACME", "");
    frmChangePassImpl change(&fixture.engine);
    // ACME's entry exists among the connected trees only because of the login above.
    change.setTree(QDS::getConnectedTrees().FindTree("ACME"));
    tvctest::captureWindow(change, TVC_SCREENSHOT_DIR, QStringLiteral("frmChangePass"));
    frmPassPolicyImpl policy(&fixture.engine);
    // The policy text is built for ACME before the capture, so the picture shows it.
    policy.buildPolicyText(QStringLiteral("ACME"));
    tvctest::captureWindow(policy, TVC_SCREENSHOT_DIR, QStringLiteral("frmPassPolicy"));
}

} // namespace
