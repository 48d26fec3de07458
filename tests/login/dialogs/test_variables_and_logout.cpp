// The login-script variables dialog and the logout dialog of a GUI login
// engine, driven through their widgets against the simulated network.
#include "loginDialogTestSupport.h"

#include "BRSdk.h"
#include "bcpConnection2.h"
#include "frmLogoutImpl.h"
#include "frmVariablesImpl.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using tvctest::LoginDialogFixture;

namespace {

// Base classes are built before members, so the fixture's engine already exists when the dialog
// takes its address.
class VariablesDialog : public ::testing::Test, public LoginDialogFixture {
protected:
    frmVariablesImpl variables{&engine};

    absLoginScript& script() { return dialog->getLoginObject().getLoginScript(); }
    // Looks a field up by object name, e.g. field(3) finds LineEdit_variable3; findChild gives
    // nullptr for a number with no such field.
    QLineEdit* field(int number) {
        return variables.findChild<QLineEdit*>(QStringLiteral("LineEdit_variable%1").arg(number));
    }
    // Copies variables 2 to 5 from the login script into the fields and shows the dialog, as
    // opening it would; calling it again after a close stands for reopening.
    void fillFromScript() {
        variables.setVariable2(QString::fromStdString(script().getVariable2()));
        variables.setVariable3(QString::fromStdString(script().getVariable3()));
        variables.setVariable4(QString::fromStdString(script().getVariable4()));
        variables.setVariable5(QString::fromStdString(script().getVariable5()));
        variables.show();
    }
    // Variables 2 to 5 in that order, so element 0 is variable 2.
    std::vector<std::string> stored() {
        return {script().getVariable2(), script().getVariable3(), script().getVariable4(), script().getVariable5()};
    }
};

TEST_F(VariablesDialog, okWritesEveryFieldIntoTheLoginRequestAndCloses) {
    script().setVariable2("old2");
    script().setVariable5("old5");
    fillFromScript();
    field(2)->clear(); // an emptied field clears its variable
    field(3)->setText("Müller Straße");
    field(4)->setText("東京 office");
    QTest::mouseClick(variables.findChild<QPushButton*>("PushButton_Ok"), Qt::LeftButton);

    // The cleared field 2 gives an empty string, fields 3 and 4 carry their non-ASCII text into
    // the request, and field 5, filled from the script and left alone, keeps old5.
    EXPECT_EQ(stored(), (std::vector<std::string>{"", "Müller Straße", "東京 office", "old5"}));
    EXPECT_FALSE(variables.isVisible());
}

TEST_F(VariablesDialog, cancelKeepsTheRequestAndTheNextShowingBringsItsValuesBack) {
    script().setVariable3("kept");
    fillFromScript();
    field(3)->setText("abandoned");
    QTest::mouseClick(variables.findChild<QPushButton*>("PushButton_Cancel"), Qt::LeftButton);
    EXPECT_EQ(script().getVariable3(), "kept");
    EXPECT_FALSE(variables.isVisible());

    // Refilling from the script shows kept, not the abandoned text still typed in the field.
    fillFromScript();
    EXPECT_EQ(field(3)->text(), QStringLiteral("kept"));
}

TEST_F(VariablesDialog, returnInAFieldPressesOk) {
    fillFromScript();
    field(4)->setFocus();
    field(4)->setText("typed");
    // Return in a line edit must act as Ok: the typed value is stored and the dialog hides.
    QTest::keyClick(field(4), Qt::Key_Return);
    EXPECT_EQ(script().getVariable4(), "typed");
    EXPECT_FALSE(variables.isVisible());
}

class LogoutDialog : public ::testing::Test, public LoginDialogFixture {
protected:
    // Shows the dialog first, so the click reaches a visible button.
    void pressLogout(frmLogoutImpl& logout) {
        logout.show();
        QTest::mouseClick(logout.findChild<QPushButton*>("PushButton_Logout"), Qt::LeftButton);
    }
};

// The question names every existing connection: logins to a server outside
// any tree login end as well as the tree logins.
TEST_F(LogoutDialog, logoutEndsEveryTreeAndServerLoginAndHides) {
    loginElsewhere("alice", "Sales.Acme", "alice-pw", "ACME", "");
    loginElsewhere("olga", "Other", "olga-pw", "", "OS1");
    ASSERT_NE(station.loggedName("ACME"), "");
    // Preconditions: ACME has a logged-in name, and OS1, reached without a tree, has connection
    // state 1.
    ASSERT_EQ(station.connectionState("OS1"), 1);
    frmLogoutImpl logout(&engine);

    pressLogout(logout);

    EXPECT_EQ(station.loggedName("ACME"), "");
    // FS1 carries the ACME tree login, so its connection must end with it.
    EXPECT_EQ(station.connectionState("FS1"), -1);
    EXPECT_EQ(station.connectionState("OS1"), -1);
    EXPECT_FALSE(logout.isVisible());
    EXPECT_TRUE(modal.shown().empty());
}

// A mapping lives on its connection: logging out ends the mappings of the tree
// login and of the server-only login with their connections, links and all, and
// the next login maps the same places anew.
TEST_F(LogoutDialog, logoutEndsTheMappingsOfTheConnectionsItEnds) {
    loginElsewhere("alice", "Sales.Acme", "alice-pw", "ACME", "");
    loginElsewhere("olga", "Other", "olga-pw", "", "OS1");
    tvctest::TempDir places;
    const std::string home = places.file("H"), other = places.file("O");
    // Opens a fresh connection by server name and maps the remote path at the link path through
    // it; a result of 0 from BRSetDriveBase2 is taken as success.
    auto mapThrough = [](const char* server, const std::string& link, const char* remote) {
        BCP::bcpConnection2 connection(0, 0);
        connection.OpenConnByName(server, 0x8000, 8, 0x8000);
        return BRSetDriveBase2(link.c_str(), connection.getConnHandle(), 0, remote, 0);
    };
    ASSERT_EQ(mapThrough("FS1", home, "DATA:home/alice"), 0);
    ASSERT_EQ(mapThrough("OS1", other, "SYS:"), 0);
    frmLogoutImpl logout(&engine);

    pressLogout(logout);

    EXPECT_FALSE(tvctest::pathExists(home));
    EXPECT_FALSE(tvctest::pathExists(other));
    // The simulated network's store holds no mapping rows after the logout.
    EXPECT_EQ(station.net().store().scalar("SELECT count(*) FROM mappings").integer(), 0);
    EXPECT_TRUE(modal.shown().empty());
    loginElsewhere("alice", "Sales.Acme", "alice-pw", "ACME", "");
    // The same link path can be mapped again after a new login, so the logout left nothing
    // occupying it.
    EXPECT_EQ(mapThrough("FS1", home, "DATA:home/alice"), 0) << "the place is free again";
}

TEST_F(LogoutDialog, withNothingLoggedInLogoutJustHides) {
    frmLogoutImpl logout(&engine);
    pressLogout(logout);
    EXPECT_FALSE(logout.isVisible());
    EXPECT_TRUE(modal.shown().empty());
}

TEST_F(LogoutDialog, cancelAndTheWindowFrameLogNobodyOut) {
    loginElsewhere("alice", "Sales.Acme", "alice-pw", "ACME", "");
    frmLogoutImpl logout(&engine);
    logout.show();
    QTest::mouseClick(logout.findChild<QPushButton*>("PushButton_Cancel"), Qt::LeftButton);
    EXPECT_FALSE(logout.isVisible());
    logout.show();
    // Closing through the window frame hides the dialog as Cancel does, and neither one ends the
    // ACME login checked below.
    logout.close();
    EXPECT_FALSE(logout.isVisible());
    EXPECT_NE(station.loggedName("ACME"), "");
}

TEST_F(LogoutDialog, withoutAnEngineTheErrorIsShownAndTheQuestionStaysOpen) {
    // Without an engine, the logout click shows one error with code -777 that names the null
    // engine member, and the dialog stays open.
    frmLogoutImpl logout(nullptr);
    pressLogout(logout);
    ASSERT_EQ(modal.shown().size(), 1u);
    EXPECT_EQ(modal.shown()[0].kind, "error");
    EXPECT_EQ(modal.shown()[0].code, -777);
    EXPECT_NE(modal.shown()[0].text.find("this->m_pguiLoginEngine != __null"), std::string::npos)
        << modal.shown()[0].text;
    EXPECT_TRUE(logout.isVisible());
}

} // namespace
