// The change-password dialog and the password policy window against the
// simulated network, inside a private Secret Service (with-keyring.sh) so the
// credential store is the real one.
#include "loginDialogTestSupport.h"

#include "QDS.h"
#include "absTreeList.h"
#include "bcpUserAccount.h"
#include "frmChangePassImpl.h"
#include "frmPassPolicyImpl.h"
#include "tvcVOSA.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>

using tvctest::LoginDialogFixture;

namespace {

// Frank is logged in through a separate engine first. change is a member of this class, so it is
// built after the base's engine exists and before the constructor body calls setTree.
class ChangePassword : public ::testing::Test, public LoginDialogFixture {
protected:
    ChangePassword() {
        loginElsewhere("frank", "Sales.Acme", "frank-pw", "ACME", "");
        change.setTree(QDS::getConnectedTrees().FindTree("ACME"));
    }

    // findChild gives null for a name it does not find; these helpers use the result without a
    // check.
    QLineEdit* field(const char* name) { return change.findChild<QLineEdit*>(name); }
    QString label(const char* name) { return change.findChild<QLabel*>(name)->text(); }
    void enter(const QString& oldPassword, const QString& newPassword, const QString& confirmation) {
        field("KPasswordEdit_OP")->setText(oldPassword);
        field("KPasswordEdit_NP")->setText(newPassword);
        field("KPasswordEdit_CP")->setText(confirmation);
    }
    void press(const char* button) { QTest::mouseClick(change.findChild<QPushButton*>(button), Qt::LeftButton); }
    // Reads frank's object id from the simulated directory and checks the clear text against the
    // stored hash. The result is the directory's state, not what the dialog shows.
    bool passwordIs(const std::string& clear) {
        const auto id = station.net().store().scalar("SELECT id FROM objects WHERE full_name = 'frank.Sales.Acme'");
        return BCP::bcpUserAccount::passwordMatches(clear, BCP::bcpUserAccount::passwordHashOf(id.integer()));
    }
    // "(none)" stands for no stored credential and matches none of the expected passwords below.
    std::string storedPassword(const std::string& user) {
        std::string password;
        return tvcVOSA().GetPassword("ACME", user, &password) ? password : "(none)";
    }

    frmChangePassImpl change{&engine};
};

// Fields typed into before a hide must be empty after the next show. The context label is only
// required to contain "Sales".
TEST_F(ChangePassword, showingNamesTheUserTreeAndContextWithEmptyFields) {
    change.show();
    enter("typed", "typed", "typed");
    change.hide();
    change.show();
    EXPECT_EQ(label("TextLabel_UserValue"), QStringLiteral("frank"));
    EXPECT_EQ(label("TextLabel_TreeValue"), QStringLiteral("ACME"));
    EXPECT_TRUE(label("TextLabel_ContextValue").contains(QStringLiteral("Sales")))
        << label("TextLabel_ContextValue").toStdString();
    EXPECT_EQ(field("KPasswordEdit_OP")->text(), QString());
    EXPECT_EQ(field("KPasswordEdit_NP")->text(), QString());
    EXPECT_EQ(field("KPasswordEdit_CP")->text(), QString());
}

TEST_F(ChangePassword, refusalsAreShownAndTheDialogStaysOpen) {
    // Each of the 26 characters takes two bytes in UTF-8, so 52 bytes; the 51-byte case below is
    // accepted.
    const QString twoByteCharacters26 = QString(26, QChar(0x00E9)); // 52 bytes of UTF-8
    struct Case {
        const char* name;
        QString oldPassword, newPassword, confirmation;
        std::string message;
        bool entriesKept; // false: only the two new-password fields were cleared
    };
    // The first three are refused by the dialog itself and clear both new-password fields. The
    // others reach the directory and keep all entries. In the second case a mismatch is reported
    // before the length is checked. An empty new password is passed to the directory and refused
    // as too short.
    const Case cases[] = {
        {"confirmation differs", "frank-pw", "newpass1", "newpass2",
         "The  new password and confirm password do not match.\nPlease, enter your password again.", false},
        {"too long and differing: the mismatch wins", "frank-pw", twoByteCharacters26, "other",
         "The  new password and confirm password do not match.\nPlease, enter your password again.", false},
        {"52 bytes are too long", "frank-pw", twoByteCharacters26, twoByteCharacters26,
         "The  new password is too long.\nPlease, refer the documentation.", false},
        {"used before", "frank-pw", "frank-old", "frank-old",
         "The password entered has been used before.\nNew password must be unique.\nPassword not changed.", true},
        {"shorter than the minimum", "frank-pw", "abc", "abc",
         "The password entered is too short.\nPassword not changed.", true},
        {"empty new password goes to the directory", "frank-pw", "", "",
         "The password entered is too short.\nPassword not changed.", true},
        {"wrong old password", "not-franks", "newpass1", "newpass1", "Cannot change password.", true},
    };
    // modal.clear per case, so shown() holds only this case's message. Each refusal shows exactly
    // one message, keeps the dialog open and the old password typed, and leaves the password in
    // the directory at frank-pw.
    for (const Case& c : cases) {
        modal.clear();
        change.show();
        enter(c.oldPassword, c.newPassword, c.confirmation);
        press("PushButton_Ok");

        ASSERT_EQ(modal.shown().size(), 1u) << c.name;
        EXPECT_EQ(modal.shown()[0].caption, "Tarvex Security Message") << c.name;
        EXPECT_EQ(modal.shown()[0].text, c.message) << c.name;
        EXPECT_TRUE(change.isVisible()) << c.name;
        EXPECT_EQ(field("KPasswordEdit_OP")->text(), c.oldPassword) << c.name;
        EXPECT_EQ(field("KPasswordEdit_NP")->text(), c.entriesKept ? c.newPassword : QString()) << c.name;
        EXPECT_EQ(field("KPasswordEdit_CP")->text(), c.entriesKept ? c.confirmation : QString()) << c.name;
        EXPECT_TRUE(passwordIs("frank-pw")) << c.name;
        change.hide();
    }
}

TEST_F(ChangePassword, aNewPasswordOf51BytesIsTakenAndTheDialogCloses) {
    const std::string fiftyOne(51, 'n');
    change.show();
    enter("frank-pw", QString::fromStdString(fiftyOne), QString::fromStdString(fiftyOne));
    press("PushButton_Ok");
    // The streamed text is evaluated only when the expectation fails, so element 0 is read only
    // when a message exists.
    EXPECT_TRUE(modal.shown().empty()) << modal.shown()[0].text;
    EXPECT_FALSE(change.isVisible());
    EXPECT_TRUE(passwordIs(fiftyOne));
    EXPECT_EQ(field("KPasswordEdit_OP")->text(), QString());
    EXPECT_EQ(field("KPasswordEdit_NP")->text(), QString());
}

// The store is brought up to date only when it keeps exactly the tree's logged-in user.
TEST_F(ChangePassword, theCredentialStoreFollowsOnlyForTheSameUser) {
    // upper is the logged-in name in capitals. It must count as another user: the stored password
    // stays alice-stored.
    const std::string loggedName = change.getTree().getLoggedName();
    struct Case {
        const char* name;
        std::string storedUser;
        std::string expectedPassword;
    };
    std::string upper = loggedName;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const Case cases[] = {
        {"the same user", loggedName, "s3cret-é"},
        {"another user", "alice.Sales.Acme", "alice-stored"},
        {"the same name in other letters", upper, "alice-stored"},
    };
    // Stays frank-pw because each case changes the password back at its end.
    std::string current = "frank-pw";
    for (const Case& c : cases) {
        // Each case first stores alice-stored under its own user in tree ACME, so the store's
        // later value shows whether the change reached it.
        tvcVOSA().SaveCredentials(c.storedUser, "alice-stored", "ACME");
        const std::string next = "s3cret-é";
        change.show();
        enter(QString::fromStdString(current), QString::fromStdString(next), QString::fromStdString(next));
        press("PushButton_Ok");
        ASSERT_TRUE(modal.shown().empty()) << c.name << ": " << modal.shown()[0].text;
        EXPECT_EQ(storedPassword(c.storedUser), c.expectedPassword) << c.name;
        // Back to the old password for the next case, through the directory itself.
        QDS::qdsContext context(0);
        context.setTree("ACME");
        context.SwitchToDefaultContext();
        // The history is cleared so that changing back to current is not refused as used before.
        // Clearing it again afterwards keeps the next case's "s3cret-é" from being refused the
        // same way.
        station.net().store().exec("DELETE FROM password_history");
        context.ChangePassword(loggedName, next, current, 0);
        station.net().store().exec("DELETE FROM password_history");
    }
}

// Cancel and close() both hide the dialog and empty the fields, and neither changes the password.
TEST_F(ChangePassword, cancelAndTheWindowFrameLeaveTheFieldsEmpty) {
    change.show();
    enter("a", "b", "b");
    press("PushButton_Cancel");
    EXPECT_FALSE(change.isVisible());
    EXPECT_EQ(field("KPasswordEdit_OP")->text(), QString());
    change.show();
    enter("a", "b", "b");
    change.close();
    EXPECT_EQ(field("KPasswordEdit_NP")->text(), QString());
    EXPECT_TRUE(passwordIs("frank-pw"));
}

// Each showing starts in the old-password field, however the last one ended: after a
// mismatch (which put the focus into the new password), after Escape in the
// confirmation, after Cancel from the keyboard. The user opens the dialog again the
// way the tray does and just types.
TEST_F(ChangePassword, eachShowingStartsInTheOldPasswordField) {
    // The engine's own dialog is used, opened through showChangePassForm the way the tray does.
    // Activating it and waiting for it puts keyboard focus inside it, so focusWidget names a field
    // of this dialog.
    frmChangePassImpl* dialog = engine.getfrmChangePassImpl();
    dialog->setTree(change.getTree());
    const auto open = [&] {
        engine.showChangePassForm();
        QApplication::setActiveWindow(dialog);
        return QTest::qWaitForWindowActive(dialog);
    };
    // type and press send keys to whatever has focus, so the test follows focus instead of naming
    // fields.
    const auto type = [](const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); };
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    const auto focusName = []() -> std::string {
        return QApplication::focusWidget() == nullptr ? "(none)"
                                                      : QApplication::focusWidget()->objectName().toStdString();
    };
    const auto text = [&](const char* name) { return dialog->findChild<QLineEdit*>(name)->text().toStdString(); };
    struct Way {
        const char* name;
        std::function<void()> end;
        bool staysOpen;
    };
    const Way ways[] = {
        {"a mismatch",
         [&] {
             type("frank-pw");
             press(Qt::Key_Tab);
             type("newpass1");
             press(Qt::Key_Tab);
             type("newpass2");
             // The mismatched confirmation keeps the dialog open; the watch answers its message.
             press(Qt::Key_Return);
         },
         true},
        {"Escape in the confirmation",
         [&] {
             // Two tabs from the old-password field reach the confirmation, where Escape closes
             // the dialog.
             press(Qt::Key_Tab);
             press(Qt::Key_Tab);
             press(Qt::Key_Escape);
         },
         false},
        {"Cancel from the keyboard",
         [&] {
             // Four tabs from the old-password field reach Cancel, which Space presses.
             for (int i = 0; i < 4; ++i)
                 press(Qt::Key_Tab);
             ASSERT_EQ(focusName(), "PushButton_Cancel");
             press(Qt::Key_Space);
         },
         false},
    };
    // For each way: the showing starts in the old-password field, the way leaves focus elsewhere,
    // and the next showing is back in the old-password field with both new-password fields empty.
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        modal.clear();
        ASSERT_TRUE(open());
        ASSERT_EQ(focusName(), "KPasswordEdit_OP");
        way.end();
        EXPECT_EQ(dialog->isVisible(), way.staysOpen);
        EXPECT_NE(focusName(), "KPasswordEdit_OP");

        ASSERT_TRUE(open());
        EXPECT_EQ(focusName(), "KPasswordEdit_OP");
        type("frank-pw");
        EXPECT_EQ(text("KPasswordEdit_OP"), "frank-pw");
        EXPECT_EQ(text("KPasswordEdit_NP"), "");
        EXPECT_EQ(text("KPasswordEdit_CP"), "");
        // Hidden directly so that the next way starts from a closed dialog.
        dialog->hide();
    }

    // Typed from the first field on, the change goes through.
    modal.clear();
    ASSERT_TRUE(open());
    type("frank-pw");
    press(Qt::Key_Tab);
    type("newpass1");
    press(Qt::Key_Tab);
    type("newpass1");
    press(Qt::Key_Return);
    // texts().front() is evaluated only when the expectation fails, that is when a message was
    // shown.
    EXPECT_TRUE(modal.shown().empty()) << modal.texts().front();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(passwordIs("newpass1"));
}

// With no engine, pressing OK shows the error dialog with the code -777 the test expects. The
// dialog stays open and its old-password field is emptied.
TEST_F(ChangePassword, withoutAnEngineTheAssertionGoesToTheErrorDialog) {
    frmChangePassImpl orphan(nullptr);
    orphan.setTree(change.getTree());
    orphan.show();
    orphan.findChild<QLineEdit*>("KPasswordEdit_OP")->setText("frank-pw");
    QTest::mouseClick(orphan.findChild<QPushButton*>("PushButton_Ok"), Qt::LeftButton);
    ASSERT_EQ(modal.shown().size(), 1u);
    EXPECT_EQ(modal.shown()[0].kind, "error");
    EXPECT_EQ(modal.shown()[0].code, -777);
    EXPECT_TRUE(orphan.isVisible());
    EXPECT_EQ(orphan.findChild<QLineEdit*>("KPasswordEdit_OP")->text(), QString());
}

class PasswordPolicy : public ::testing::Test, public LoginDialogFixture {
protected:
    PasswordPolicy() { loginElsewhere("frank", "Sales.Acme", "frank-pw", "ACME", ""); }

    // Deletes before inserting at seq 0, so an attribute holds at most one value; an empty value
    // leaves it absent.
    void setAttribute(const char* name, const std::string& value) {
        auto& store = station.net().store();
        const auto id = store.scalar("SELECT id FROM objects WHERE full_name = 'frank.Sales.Acme'").integer();
        store.exec("DELETE FROM attributes WHERE object_id = ?1 AND name = ?2", {id, std::string(name)});
        if (!value.empty())
            store.exec("INSERT INTO attributes (object_id, name, seq, value) VALUES (?1, ?2, 0, ?3)",
                       {id, std::string(name), value});
    }
    // A new policy window per call, built for tree ACME. Its text is split so that each rule is
    // one element.
    QStringList policyLines() {
        frmPassPolicyImpl policy(&engine);
        policy.buildPolicyText(QStringLiteral("ACME"));
        return policy.findChild<QTextEdit*>("TextEdit_Policy")->toPlainText().split('\n');
    }
};

TEST_F(PasswordPolicy, linesFollowTheUsersAttributes) {
    const std::time_t expires = 1900000000;
    char expiresText[32];
    std::tm local{};
    // The expiry is formatted in local time as "%d-%m-%Y %H:%M:%S", so the expected line matches
    // whatever the machine's time zone is.
    localtime_r(&expires, &local);
    std::strftime(expiresText, sizeof expiresText, "%d-%m-%Y %H:%M:%S", &local);
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> attributes;
        QStringList lines;
    };
    // Required 0 stops after two lines, and an empty expiration time stops after the periodic
    // line. The interval is shown in whole days: 86399 s gives 0 and 172800 s gives 2. Grace limit
    // 0 with 3 remaining shows "Limit grace logins: yes" and both numbers; with 0 remaining it
    // shows "no" and nothing after it.
    const std::vector<Case> cases = {
        {"not required: two lines",
         {{"Password Allow Change", "1"}, {"Password Required", "0"}},
         {"  Allow change: yes", "  Password required: no"}},
        {"no expiration time ends after the periodic line",
         {{"Password Allow Change", "0"},
          {"Password Required", "1"},
          {"Password Minimum Length", "6"},
          {"Password Expiration Interval", "86400"},
          {"Password Expiration Time", ""}},
         {"  Allow change: no", "  Password required: yes", "  Minimum length: 6",
          "  Force periodic password change: no"}},
        {"a second short of a day is 0 days; grace limit 0 with 3 remaining",
         {{"Password Allow Change", "1"},
          {"Password Required", "1"},
          {"Password Minimum Length", "8"},
          {"Password Expiration Interval", "86399"},
          {"Password Expiration Time", std::to_string(expires)},
          {"Password Unique Required", "0"},
          {"Login Grace Limit", "0"},
          {"Login Grace Remaining", "3"}},
         {"  Allow change: yes", "  Password required: yes", "  Minimum length: 8",
          "  Force periodic password change: yes", "  Expiration interval (days): 0",
          QStringLiteral("  Expiration time: ") + expiresText, "  Unique required: no", "  Limit grace logins: yes",
          "  Login grace limit: 0", "  Login grace remaining: 3"}},
        {"two days, no grace logins",
         {{"Password Allow Change", "1"},
          {"Password Required", "1"},
          {"Password Minimum Length", "8"},
          {"Password Expiration Interval", "172800"},
          {"Password Expiration Time", std::to_string(expires)},
          {"Password Unique Required", "1"},
          {"Login Grace Limit", "0"},
          {"Login Grace Remaining", "0"}},
         {"  Allow change: yes", "  Password required: yes", "  Minimum length: 8",
          "  Force periodic password change: yes", "  Expiration interval (days): 2",
          QStringLiteral("  Expiration time: ") + expiresText, "  Unique required: yes", "  Limit grace logins: no"}},
    };
    // All eight attributes are cleared before each case, so values of an earlier case cannot show
    // in a later one.
    for (const Case& c : cases) {
        for (const char* name :
             {"Password Allow Change", "Password Required", "Password Minimum Length", "Password Expiration Interval",
              "Password Expiration Time", "Password Unique Required", "Login Grace Limit", "Login Grace Remaining"})
            setAttribute(name, "");
        for (const auto& [name, value] : c.attributes)
            setAttribute(name, value);
        EXPECT_EQ(policyLines(), c.lines) << c.name;
    }
}

TEST_F(PasswordPolicy, anUnreadableAttributeCountsAsZeroAndTheOtherLinesStay) {
    setAttribute("Password Allow Change", "1");
    setAttribute("Password Required", "1");
    // With Minimum Length absent its line shows 0, and the line after it is still the
    // periodic-change line.
    setAttribute("Password Minimum Length", ""); // no value: the read fails
    const QStringList lines = policyLines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[2], QStringLiteral("  Minimum length: 0"));
    EXPECT_EQ(lines[3], QStringLiteral("  Force periodic password change: no"));
}

// A rule the directory failed to tell is shown as unknown, never as yes or no;
// the reads fail in their order (the first, or the first n).
TEST_F(PasswordPolicy, aFailedReadIsShownAsUnknown) {
    const std::time_t expires = 1900000000;
    setAttribute("Password Allow Change", "0");
    setAttribute("Password Required", "1");
    setAttribute("Password Minimum Length", "6");
    setAttribute("Password Expiration Interval", "86400");
    setAttribute("Password Expiration Time", std::to_string(expires));
    setAttribute("Password Unique Required", "0");
    setAttribute("Login Grace Limit", "0");
    setAttribute("Login Grace Remaining", "0");
    struct Case {
        int failedReads;
        QStringList firstLines;
    };
    const Case cases[] = {
        {1,
         {"  Allow change: unknown", "  Password required: yes", "  Minimum length: 6",
          "  Force periodic password change: yes"}},
        {2, {"  Allow change: unknown", "  Password required: unknown", "  Minimum length: 6"}},
        {4,
         {"  Allow change: unknown", "  Password required: unknown", "  Minimum length: unknown",
          "  Force periodic password change: unknown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failedReads);
        // Each queued fault fails one ReadIntAttribute call, taken in the order the window reads
        // its rules. Example: 2 faults make the first two lines unknown while the third shows 6.
        // The expected lines assume this case's own window uses up its faults.
        for (int i = 0; i < c.failedReads; ++i)
            station.net().store().addFault("ReadIntAttribute", 0xFE0D);
        const QStringList lines = policyLines();
        // Only as many leading lines are compared as the case lists.
        EXPECT_EQ(lines.mid(0, c.firstLines.size()), c.firstLines) << lines.join('|').toStdString();
    }
}

// Two presses of the policy button must each open a modal policy window, answered with its OK. No
// policy window is left as a child of the change dialog afterwards.
TEST_F(PasswordPolicy, theChangeDialogOpensItModallyEachTime) {
    setAttribute("Password Allow Change", "1");
    frmChangePassImpl change(&engine);
    change.setTree(QDS::getConnectedTrees().FindTree("ACME"));
    change.show();
    std::vector<std::string> seen;
    vkModal::ScopedAnswer answer([&](QDialog& dialog) {
        seen.push_back(dialog.metaObject()->className());
        EXPECT_TRUE(dialog.isModal());
        seen.push_back(
            dialog.findChild<QTextEdit*>("TextEdit_Policy")->toPlainText().split('\n').first().toStdString());
        QTest::mouseClick(dialog.findChild<QPushButton*>("PushButton_Ok"), Qt::LeftButton);
    });
    for (int press = 0; press < 2; ++press)
        QTest::mouseClick(change.findChild<QPushButton*>("PushButton_Policy"), Qt::LeftButton);
    EXPECT_EQ(seen, (std::vector<std::string>{"frmPassPolicyImpl", "  Allow change: yes", "frmPassPolicyImpl",
                                              "  Allow change: yes"}));
    EXPECT_EQ(change.findChildren<frmPassPolicyImpl*>().size(), 0);
}

// What the window tells a user is what the directory then does with a change of
// the password: a change is refused unless allowed, and a required password
// shorter than the minimum (at least one character) is refused as too short.
// Users without the yes/no rules set get what the change enforces for them.
TEST(PasswordPolicyOfEachUser, theWindowShowsTheRulesThatAChangeOfThePasswordMeets) {
    struct Case {
        const char* user;
        const char* context;
        const char* password;
        std::vector<std::pair<const char*, const char*>> attributes; // set before the login
        QStringList lines;
    };
    // Users without the yes/no rules set get this: change allowed, password required, minimum 0,
    // no periodic change.
    const QStringList none = {"  Allow change: yes", "  Password required: yes", "  Minimum length: 0",
                              "  Force periodic password change: no"};
    const std::vector<Case> cases = {
        {"alice", "Sales.Acme", "alice-pw", {}, none},
        {"bob", "Sales.Acme", "bob-pw", {}, none},
        {"frank",
         "Sales.Acme",
         "frank-pw",
         {},
         {"  Allow change: yes", "  Password required: yes", "  Minimum length: 6",
          "  Force periodic password change: no"}},
        {"admin",
         "Acme",
         "admin-pw",
         {{"Password Allow Change", "0"}},
         {"  Allow change: no", "  Password required: yes", "  Minimum length: 0",
          "  Force periodic password change: no"}},
        {"alice",
         "Sales.Acme",
         "alice-pw",
         {{"Password Required", "0"}},
         {"  Allow change: yes", "  Password required: no"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user + (c.attributes.empty() ? std::string() : std::string(" with ") + c.attributes[0].first));
        // A fresh fixture per case, so each user starts on a fresh simulated workstation and
        // network.
        tvctest::LoginDialogFixture fixture;
        simnet::Store& store = fixture.station.net().store();
        const std::string fullName = std::string(c.user) + "." + c.context;
        const auto id = store.scalar("SELECT id FROM objects WHERE full_name = ?1", {fullName}).integer();
        // Attributes are inserted before the login.
        for (const auto& [name, value] : c.attributes)
            store.exec("INSERT INTO attributes (object_id, name, seq, value) VALUES (?1, ?2, 0, ?3)",
                       {id, std::string(name), std::string(value)});
        fixture.loginElsewhere(c.user, c.context, c.password, "ACME", "");
        frmChangePassImpl change(&fixture.engine);
        change.setTree(QDS::getConnectedTrees().FindTree("ACME"));
        change.show();

        QStringList lines;
        {
            // This answer lives only inside the block, so it has ended before changeTo, which
            // reads the messages from the fixture's ModalWatch.
            vkModal::ScopedAnswer answer([&](QDialog& dialog) {
                lines = dialog.findChild<QTextEdit*>("TextEdit_Policy")->toPlainText().split('\n');
                QTest::mouseClick(dialog.findChild<QPushButton*>("PushButton_Ok"), Qt::LeftButton);
            });
            QTest::mouseClick(change.findChild<QPushButton*>("PushButton_Policy"), Qt::LeftButton);
        }
        EXPECT_EQ(lines.join('|').toStdString(), c.lines.join('|').toStdString());

        // The rules as the window tells them.
        const bool allowed = lines.value(0) == "  Allow change: yes";
        const bool required = lines.value(1) == "  Password required: yes";
        // The minimum is the number after ": " on the third line, raised to at least 1 when a
        // password is required, and 0 when it is not. Example: frank's "Minimum length: 6" gives
        // 6, a user with "Minimum length: 0" gives 1, and alice with Required 0 gives 0.
        const int minimum = required ? std::max(1, lines.value(2).section(": ", 1).toInt()) : 0;
        // Types the passwords into the dialog and presses OK: the message shown, "" when none.
        auto changeTo = [&](const QString& newPassword) {
            fixture.modal.clear();
            change.show();
            for (const char* name : {"KPasswordEdit_OP", "KPasswordEdit_NP", "KPasswordEdit_CP"})
                change.findChild<QLineEdit*>(name)->clear();
            QTest::keyClicks(change.findChild<QLineEdit*>("KPasswordEdit_OP"), c.password);
            QTest::keyClicks(change.findChild<QLineEdit*>("KPasswordEdit_NP"), newPassword);
            QTest::keyClicks(change.findChild<QLineEdit*>("KPasswordEdit_CP"), newPassword);
            QTest::mouseClick(change.findChild<QPushButton*>("PushButton_Ok"), Qt::LeftButton);
            return fixture.modal.shown().empty() ? std::string() : fixture.modal.shown()[0].text;
        };
        // When a change is not allowed, every attempt is refused with "Cannot change password.",
        // even one that is too short.
        const std::string refused =
            allowed ? "The password entered is too short.\nPassword not changed." : "Cannot change password.";
        // With minimum 0 there is no shorter password to try.
        if (minimum > 0) {
            EXPECT_EQ(changeTo(QString(minimum - 1, 'n')), refused) << "shorter than the minimum";
        }
        // With minimum 0 this is the empty password, which must be accepted when none is required.
        const QString longEnough(minimum, 'n');
        EXPECT_EQ(changeTo(longEnough), allowed ? "" : "Cannot change password.") << "as long as the minimum";
        // The old password still matches only when the change was refused.
        EXPECT_EQ(BCP::bcpUserAccount::passwordMatches(c.password, BCP::bcpUserAccount::passwordHashOf(id)), !allowed)
            << "the old password";
    }
}

} // namespace
