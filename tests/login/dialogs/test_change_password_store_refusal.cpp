// The change-password dialog when the credential store refuses to follow a
// change the directory has already made. The store's collection is locked for
// the rest of the process, so this runs in a private Secret Service of its own
// (with-keyring.sh).
#include "loginDialogTestSupport.h"

#include "QDS.h"
#include "absTreeList.h"
#include "bcpUserAccount.h"
#include "frmChangePassImpl.h"
#include "tvcVOSA.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ChangePasswordStoreRefusal : public ::testing::Test, public tvctest::LoginDialogFixture {};

int gdbus(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("gdbus"), QStringList{"call", "--session"} + arguments);
}

// The directory took the new password; storing it in the credential store then
// fails (its collection is locked and no prompt can unlock it). The user is
// told to recreate the login profile, and the change stands: the dialog closes.
TEST_F(ChangePasswordStoreRefusal, isReportedAndTheChangeStands) {
    if (tvcVOSA::isVosaDisabled())
        GTEST_SKIP() << "no Secret Service: run through with-keyring.sh";
    loginElsewhere("frank", "Sales.Acme", "frank-pw", "ACME", "");
    const absTree tree = QDS::getConnectedTrees().FindTree("ACME");
    tvcVOSA().SaveCredentials(tree.getLoggedName(), "frank-pw", "ACME");
    // The prompt that would ask to unlock the store gets no display to show on.
    ASSERT_EQ(gdbus({"--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus", "--method",
                     "org.freedesktop.DBus.UpdateActivationEnvironment", "{'DISPLAY': '', 'WAYLAND_DISPLAY': ''}"}),
              0);
    ASSERT_EQ(gdbus({"--dest", "org.freedesktop.secrets", "--object-path", "/org/freedesktop/secrets", "--method",
                     "org.freedesktop.Secret.Service.Lock", "['/org/freedesktop/secrets/collection/login']"}),
              0);

    frmChangePassImpl change(&engine);
    change.setTree(tree);
    change.show();
    change.findChild<QLineEdit*>("KPasswordEdit_OP")->setText("frank-pw");
    change.findChild<QLineEdit*>("KPasswordEdit_NP")->setText("s3cret-new");
    change.findChild<QLineEdit*>("KPasswordEdit_CP")->setText("s3cret-new");
    QTest::mouseClick(change.findChild<QPushButton*>("PushButton_Ok"), Qt::LeftButton);

    ASSERT_EQ(modal.shown().size(), 1u);
    EXPECT_EQ(modal.shown()[0].caption, "Tarvex Security Message");
    EXPECT_EQ(modal.shown()[0].text,
              "Unable to sync password with VOSA storage. Please, recreate your integrated login profile.\n");
    EXPECT_FALSE(change.isVisible());
    EXPECT_EQ(change.findChild<QLineEdit*>("KPasswordEdit_NP")->text(), QString());
    const auto id = station.net().store().scalar("SELECT id FROM objects WHERE full_name = 'frank.Sales.Acme'");
    EXPECT_TRUE(BCP::bcpUserAccount::passwordMatches("s3cret-new", BCP::bcpUserAccount::passwordHashOf(id.integer())));
}

} // namespace
