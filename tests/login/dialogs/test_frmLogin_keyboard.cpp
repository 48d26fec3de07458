// The login dialog driven from the keyboard, as a person who logged in before
// meets it: the history fills the boxes and every list offers it. Where the
// focus is decides what Return does, and what the user types is what the
// login uses.
#include "loginDialogTestSupport.h"
#include "qStringPrinter.h"

#include "absLoginHistoryEntry.h"
#include "absLoginObject.h"
#include "frmContextImpl.h"
#include "frmServersImpl.h"
#include "frmTreesImpl.h"
#include "frmVariablesImpl.h"
#include "krnHistoryEngine.h"
#include "returnKey.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

using tvctest::LoginDialogFixture;

namespace {

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

const Key Tab{Qt::Key_Tab};
const Key Backtab{Qt::Key_Backtab, Qt::ShiftModifier};
const Key Return{Qt::Key_Return};
const Key Space{Qt::Key_Space};
Key alt(Qt::Key key) {
    return {key, Qt::AltModifier};
}

class KeyboardFixture : public LoginDialogFixture {
public:
    // Shows the dialog with the history of one earlier login and the scripts switched off.
    void showAfter(const absLoginHistoryEntry& earlier, bool advanced) {
        {
            krnHistoryEngine history;
            history.addLoginHistoryEntry(earlier);
        }
        dialog->setLoginOption("rd", "");
        if (advanced)
            dialog->setLoginOption("am", "");
        dialog->show();
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    }

    // The name of the widget the keys go to.
    static std::string focusName() {
        QWidget* focus = QApplication::focusWidget();
        return focus == nullptr ? "(none)" : focus->objectName().toStdString();
    }

    // One key as a person presses it: to whatever has the focus.
    static void press(const Key& key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key.key, key.modifiers);
    }

    static void typeText(const QString& text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, text);
    }
};

// ---------------------------------------------------------------------------
// Return and Space, by where the focus is

enum class Outcome {
    LoggedIn,
    Cancelled,
    AdvancedOn,
    TreePicker,
    ContextPicker,
    ServerPicker,
    Variables,
    ProfileLoaded
};

struct KeyCase {
    const char* name;
    bool advanced;          // the option tabs shown
    std::vector<Key> reach; // from the password box, where the dialog puts the focus
    const char* focus;      // what those keys reach
    Key key;
    Outcome outcome;
    int page = 0;         // of the option tabs, chosen with the mouse before the keys
    bool profile = false; // bob's login profile stored
};

class ReturnTest : public ::testing::TestWithParam<KeyCase>, public KeyboardFixture {};

TEST_P(ReturnTest, theKeyDoesWhatTheFocusedWidgetSays) {
    const KeyCase& c = GetParam();
    if (c.profile) {
        absLoginObject profile;
        profile.setUserName("bob");
        profile.setTree("ACME");
        profile.setContext("OU=Sales.O=Acme");
        profile.setServer("FS2");
        options.saveLoginProfile(profile);
    }
    ASSERT_NO_FATAL_FAILURE(showAfter(absLoginHistoryEntry("alice", "ACME", "Sales.Acme", "FS1", 100), c.advanced));
    ASSERT_EQ(focusName(), "LineEdit_Password");
    typeText("alice-pw");
    if (c.profile)
        dialog->setupStartupPage(1); // the page of a user who may log in at start-up
    if (c.page != 0) {
        QTabBar* tabs = widget<QTabWidget>("TabWidget_Options")->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(c.page).center());
    }
    for (const Key& key : c.reach)
        press(key);
    ASSERT_EQ(focusName(), c.focus);

    press(c.key);

    const bool loggedIn = c.outcome == Outcome::LoggedIn;
    EXPECT_EQ(station.connectionState("FS1"), loggedIn ? 1 : -1);
    EXPECT_EQ(dialog->isVisible(), !loggedIn && c.outcome != Outcome::Cancelled);
    EXPECT_EQ(dialog->isAdvanced(), c.advanced || c.outcome == Outcome::AdvancedOn);
    EXPECT_EQ(engine.getfrmTreesImpl()->isVisible(), c.outcome == Outcome::TreePicker);
    EXPECT_EQ(engine.getfrmContextImpl()->isVisible(), c.outcome == Outcome::ContextPicker);
    EXPECT_EQ(engine.getfrmServersImpl()->isVisible(), c.outcome == Outcome::ServerPicker);
    EXPECT_EQ(engine.getfrmVariablesImpl()->isVisible(), c.outcome == Outcome::Variables);
    EXPECT_EQ(text("LineEdit_UserName"), c.outcome == Outcome::ProfileLoaded ? "bob" : "alice");
    EXPECT_TRUE(modal.shown().empty()) << modal.texts().front();
    for (QWidget* picker :
         {static_cast<QWidget*>(engine.getfrmTreesImpl()), static_cast<QWidget*>(engine.getfrmContextImpl()),
          static_cast<QWidget*>(engine.getfrmServersImpl()), static_cast<QWidget*>(engine.getfrmVariablesImpl())})
        picker->hide();
}

// Tab order from the password box with the option tabs shown: tree, Trees, context,
// Contexts, server, Servers, clear connections; without them: OK, Cancel, Advanced.
const KeyCase keyCases[] = {
    {"passwordByTab", false, {Backtab, Tab}, "LineEdit_Password", Return, Outcome::LoggedIn},
    {"passwordByMnemonic", false, {Backtab, alt(Qt::Key_P)}, "LineEdit_Password", Return, Outcome::LoggedIn},
    {"userNameByTab", false, {Backtab}, "LineEdit_UserName", Return, Outcome::LoggedIn},
    {"userNameByMnemonic", false, {alt(Qt::Key_U)}, "LineEdit_UserName", Return, Outcome::LoggedIn},
    {"treeByTab", true, {Tab}, "ComboBox_Tree", Return, Outcome::LoggedIn},
    {"treeByMnemonic", true, {alt(Qt::Key_T)}, "ComboBox_Tree", Return, Outcome::LoggedIn},
    {"contextByTab", true, {Tab, Tab, Tab}, "ComboBox_Context", Return, Outcome::LoggedIn},
    {"contextByMnemonic", true, {alt(Qt::Key_C)}, "ComboBox_Context", Return, Outcome::LoggedIn},
    {"serverByTab", true, {Tab, Tab, Tab, Tab, Tab}, "ComboBox_Server", Return, Outcome::LoggedIn},
    {"serverByMnemonic", true, {alt(Qt::Key_V)}, "ComboBox_Server", Return, Outcome::LoggedIn},
    {"serverByMnemonicKeypadEnter",
     true,
     {alt(Qt::Key_V)},
     "ComboBox_Server",
     {Qt::Key_Enter, Qt::KeypadModifier},
     Outcome::LoggedIn},
    // Past a button that took Return for a moment, a check box hands it to OK again.
    {"checkBoxAfterTheButtons",
     true,
     {Tab, Tab, Tab, Tab, Tab, Tab, Tab},
     "CheckBox_ClearCurrentConnections",
     Return,
     Outcome::LoggedIn},
    {"okReturn", false, {Tab}, "PushButton_Ok", Return, Outcome::LoggedIn},
    {"okSpace", false, {Tab}, "PushButton_Ok", Space, Outcome::LoggedIn},
    {"cancelReturn", false, {Tab, Tab}, "PushButton_Cancel", Return, Outcome::Cancelled},
    {"cancelSpace", false, {Tab, Tab}, "PushButton_Cancel", Space, Outcome::Cancelled},
    {"advancedReturn", false, {Tab, Tab, Tab}, "PushButton_Advanced", Return, Outcome::AdvancedOn},
    {"advancedSpace", false, {Tab, Tab, Tab}, "PushButton_Advanced", Space, Outcome::AdvancedOn},
    {"treesReturn", true, {Tab, Tab}, "PushButton_Trees", Return, Outcome::TreePicker},
    {"treesSpace", true, {Tab, Tab}, "PushButton_Trees", Space, Outcome::TreePicker},
    {"contextsReturn", true, {Tab, Tab, Tab, Tab}, "PushButton_Contexts", Return, Outcome::ContextPicker},
    {"serversReturn", true, {Tab, Tab, Tab, Tab, Tab, Tab}, "PushButton_Servers", Return, Outcome::ServerPicker},
    {"serversSpace", true, {Tab, Tab, Tab, Tab, Tab, Tab}, "PushButton_Servers", Space, Outcome::ServerPicker},
    // The other pages of the option tabs: the keys pass the boxes of the chosen page only.
    {"variablesReturn", true, {Tab, Tab}, "PushButton_Variables", Return, Outcome::Variables, 1},
    {"variablesSpace", true, {Tab, Tab}, "PushButton_Variables", Space, Outcome::Variables, 1},
    // The start-up page's boxes come after the option tabs: OK, Cancel, Advanced, the tabs, Save Profile.
    {"loadProfileReturn",
     true,
     {Tab, Tab, Tab, Tab, Tab, Tab},
     "pushButton_LoadProfile",
     Return,
     Outcome::ProfileLoaded,
     2,
     true},
    {"loadProfileSpace",
     true,
     {Tab, Tab, Tab, Tab, Tab, Tab},
     "pushButton_LoadProfile",
     Space,
     Outcome::ProfileLoaded,
     2,
     true},
};

INSTANTIATE_TEST_SUITE_P(LoginDialog, ReturnTest, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The buttons of the start-up page, reached by Tab with the password typed: Return on
// the focused one does what it says, never OK's login.
class StartupPageReturn : public ::testing::Test, public KeyboardFixture {
protected:
    void showStartupPage(unsigned int mode) {
        ASSERT_NO_FATAL_FAILURE(showAfter(absLoginHistoryEntry("alice", "ACME", "Sales.Acme", "FS1", 100), true));
        typeText("alice-pw");
        dialog->setupStartupPage(mode);
        QTabWidget* tabs = widget<QTabWidget>("TabWidget_Options");
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tabs->count() - 1).center());
    }
    void expectNoLogin() {
        EXPECT_EQ(station.connectionState("FS1"), -1);
        EXPECT_EQ(station.loggedName("ACME"), "");
        EXPECT_TRUE(dialog->isVisible());
    }
};

// Clear greys itself with Load once the profile is gone: the keys stay with the start-up
// page's tab, never jump to the user name above, where the next typed text would go.
TEST_F(StartupPageReturn, clearProfileAsksAndDeletesTheProfile) {
    absLoginObject profile;
    profile.setUserName("bob");
    profile.setTree("ACME");
    profile.setContext("OU=Sales.O=Acme");
    profile.setServer("FS2");
    options.saveLoginProfile(profile);
    ASSERT_NO_FATAL_FAILURE(showStartupPage(1));
    ASSERT_TRUE(enabled("pushButton_ClearProfile"));

    modal.pressNext("&Delete");
    EXPECT_EQ(tvctest::returnOn(widget<QPushButton>("pushButton_ClearProfile")),
              QStringList{"pushButton_ClearProfile"});

    ASSERT_EQ(modal.shown().size(), 1u);
    EXPECT_EQ(modal.shown()[0].caption, "Delete Profile Settings");
    EXPECT_EQ(options.loadLoginProfile().getUserName(), "");
    EXPECT_FALSE(enabled("pushButton_ClearProfile"));
    EXPECT_FALSE(enabled("pushButton_LoadProfile"));
    ASSERT_TRUE(tvctest::activate(*dialog));
    QTabWidget* tabs = widget<QTabWidget>("TabWidget_Options");
    EXPECT_EQ(QApplication::focusWidget(), tabs->tabBar()) << focusName();
    EXPECT_TRUE(tabs->currentWidget()->isAncestorOf(widget<QPushButton>("pushButton_ClearProfile")));
    typeText("bob");
    EXPECT_EQ(text("LineEdit_UserName"), "alice");
    expectNoLogin();
}

TEST_F(StartupPageReturn, startLoginWizardStartsTheConfigurationTool) {
    // The configuration tool of the workstation writes down how it was started; no
    // privileged launcher is on the path.
    tvctest::TempDir bin;
    tvctest::ScopedEnv path("PATH", bin.path().c_str());
    const std::string tool = station.net().path("/sbin/qonf2");
    const std::string started = bin.file("qonf2.args");
    tvctest::writeFile(tool, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + started + ".tmp' && /bin/mv '" + started +
                                 ".tmp' '" + started + "'\n");
    ASSERT_EQ(::chmod(tool.c_str(), 0755), 0);
    ASSERT_NO_FATAL_FAILURE(showStartupPage(2));

    EXPECT_EQ(tvctest::returnOn(widget<QPushButton>("pushButton_StartWizard")), QStringList{"pushButton_StartWizard"});

    EXPECT_TRUE(QTest::qWaitFor([&] { return tvctest::pathExists(started); }, 5000)) << "the tool was not started";
    EXPECT_EQ(tvctest::readFile(started), "tarvex-client\n");
    EXPECT_TRUE(modal.shown().empty()) << modal.texts().front();
    expectNoLogin();
}

// ---------------------------------------------------------------------------
// Typed text against the history

class TypedText : public ::testing::Test, public KeyboardFixture {};

// The earlier login went to FS10; the user types FS1 over it and leaves the box
// in each way there is. The login goes to FS1.
TEST(LoginDialogTypedText, aTypedServerNameIsWhereTheLoginGoes) {
    struct Way {
        const char* name;
        void (*leave)(KeyboardFixture&);
    };
    const Way ways[] = {
        {"Return", [](KeyboardFixture&) { KeyboardFixture::press(Return); }},
        {"OK's mnemonic",
         [](KeyboardFixture& f) {
             // The mnemonic shows the button pressed for a moment before it clicks.
             KeyboardFixture::press(alt(Qt::Key_K));
             EXPECT_TRUE(QTest::qWaitFor([&] { return !f.dialog->isVisible() || !f.modal.shown().empty(); }, 3000));
         }},
        {"a click on OK",
         [](KeyboardFixture& f) { QTest::mouseClick(f.widget<QPushButton>("PushButton_Ok"), Qt::LeftButton); }},
        {"Tab, then a click on OK",
         [](KeyboardFixture& f) {
             KeyboardFixture::press(Tab);
             QTest::mouseClick(f.widget<QPushButton>("PushButton_Ok"), Qt::LeftButton);
         }},
        {"the password box's mnemonic, then Return",
         [](KeyboardFixture&) {
             KeyboardFixture::press(alt(Qt::Key_P));
             KeyboardFixture::press(Return);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        KeyboardFixture f;
        ASSERT_NO_FATAL_FAILURE(f.showAfter(absLoginHistoryEntry("alice", "", "Sales.Acme", "FS10", 100), true));
        ASSERT_EQ(f.text("ComboBox_Server"), "FS10");
        KeyboardFixture::typeText("alice-pw");
        KeyboardFixture::press(alt(Qt::Key_V));
        KeyboardFixture::typeText("FS1");
        way.leave(f);

        EXPECT_TRUE(f.modal.shown().empty()) << f.modal.texts().front();
        EXPECT_EQ(f.station.connectionState("FS1"), 1);
        EXPECT_FALSE(f.dialog->isVisible());
    }
}

// A prefix of an earlier entry, in any case, stays as typed when the user goes on
// to the next box, by Tab or by the next box's mnemonic; the list still offers the entry.
TEST_F(TypedText, aTypedPrefixStaysAsTyped) {
    options.addLoginScriptToHistory("LOGIN.SCR");
    options.addProfileScriptToHistory("Profile.scr");
    ASSERT_NO_FATAL_FAILURE(showAfter(absLoginHistoryEntry("alice", "ACME", "Sales.Acme", "ACME-FS10", 100), true));
    struct Box {
        const char* name;
        Key mnemonic;
        const char* entry; // in the box's list
        const char* typed;
        int page; // of the option tabs, -1: above them
    };
    const Box boxes[] = {
        {"LineEdit_UserName", alt(Qt::Key_U), "alice", "ALI", -1},
        {"ComboBox_Tree", alt(Qt::Key_T), "ACME", "ac", 0},
        {"ComboBox_Context", alt(Qt::Key_C), "Sales.Acme", "sales", 0},
        {"ComboBox_Server", alt(Qt::Key_V), "ACME-FS10", "ACME-FS1", 0},
        {"ComboBox_LoginScript", alt(Qt::Key_N), "LOGIN.SCR", "login", 1},
        {"ComboBox_ProfileScript", alt(Qt::Key_O), "Profile.scr", "PROF", 1},
    };
    auto* tabs = widget<QTabWidget>("TabWidget_Options");
    for (const Key& leave : {Tab, alt(Qt::Key_P)}) {
        for (const Box& box : boxes) {
            SCOPED_TRACE(std::string(box.name) + (leave.key == Qt::Key_Tab ? " left by Tab" : " left by Alt+P"));
            if (box.page >= 0 && tabs->currentIndex() != box.page)
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(box.page).center());
            press(box.mnemonic);
            ASSERT_EQ(focusName(), box.name);
            typeText(QString::fromUtf8(box.typed));
            press(leave);
            EXPECT_NE(focusName(), box.name);
            auto* combo = widget<QComboBox>(box.name);
            EXPECT_EQ(combo->currentText().toStdString(), box.typed);
            EXPECT_GE(combo->findText(QString::fromUtf8(box.entry)), 0);
        }
    }
}

// The arrow keys on the closed list still choose its entries.
TEST_F(TypedText, theArrowKeysChooseFromTheList) {
    {
        krnHistoryEngine history;
        history.addLoginHistoryEntry(absLoginHistoryEntry("alice", "", "Sales.Acme", "Alpha", 50));
    }
    ASSERT_NO_FATAL_FAILURE(showAfter(absLoginHistoryEntry("alice", "", "Sales.Acme", "FS10", 100), true));
    auto* server = widget<QComboBox>("ComboBox_Server");
    ASSERT_EQ(server->count(), 2);
    typeText("alice-pw");
    press(alt(Qt::Key_V));
    typeText("FS1");
    const std::vector<std::string> entries = {server->itemText(0).toStdString(), server->itemText(1).toStdString()};
    EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()), (std::set<std::string>{"Alpha", "FS10"}));
    press({Qt::Key_Down});
    EXPECT_EQ(server->currentText().toStdString(), entries[1]);
    press({Qt::Key_Up});
    EXPECT_EQ(server->currentText().toStdString(), entries[0]);
}

} // namespace
