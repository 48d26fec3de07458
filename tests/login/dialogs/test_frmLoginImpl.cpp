// The login dialog driven through its widgets against the simulated network:
// what each show fills in, the presets of the login option map, logging in
// with every way it can fail, the bookkeeping after a login and the side
// actions that need no picker. Runs inside a private Secret Service
// (with-keyring.sh) so the credential store is the real one.
#include "loginDialogTestSupport.h"

#include "ClientInstallation.h"
#include "QDS.h"
#include "absTreeList.h"
#include "frmSLPWarningImpl.h"
#include "frmServersImpl.h"
#include "frmTreesImpl.h"
#include "krnHistoryEngine.h"
#include "krnLoginEngine.h"
#include "tvcVOSA.h"
#include "vkBusyWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>

using tvctest::LoginDialogFixture;
using tvctest::pathExists;
using tvctest::readFile;
using tvctest::ScopedEnv;

namespace {

// Each TEST_F gets a fresh fixture object, so the dialog, engine, options, simulated station and
// modal recorder used below start anew in every test; the helpers text, checked, enabled, type and
// pressOk come from LoginDialogFixture.
class LoginDialogTest : public ::testing::Test, public LoginDialogFixture {};

// The value of a key of an ini file's section ("" when there is none).
std::string iniValue(const std::string& path, const std::string& section, const std::string& key) {
    // A missing file gives "" at once, like a missing section or key, so callers can't tell a file
    // that was never written from one without the entry.
    if (!pathExists(path))
        return "";
    // Holds the name of the section the scan is in; it stays empty for lines before the first
    // header, so a section argument of "" matches them.
    std::string current;
    std::string text = readFile(path);
    std::size_t start = 0;
    while (start < text.size()) {
        // The last line may lack a newline; taking the text's end then lets it be read, and start
        // = end + 1 passes size() to end the loop.
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // A header is any line that starts with '['; "[login script]" sets current to "login
        // script".
        if (!line.empty() && line.front() == '[') {
            // The name runs from after '[' up to the first ']'; without a ']' the length becomes
            // npos - 1 and substr takes the rest of the line.
            current = line.substr(1, line.find(']') - 1);
            continue;
        }
        // Splits at the first '=' so a value may hold further '=' signs; "FDN=a=b" gives key "FDN"
        // and value "a=b".
        const std::size_t equals = line.find('=');
        // The key must equal the text before '=' exactly, with no trimming: "RunScripts = no"
        // would not match "RunScripts". The first match in the section wins.
        if (equals != std::string::npos && current == section && line.substr(0, equals) == key)
            return line.substr(equals + 1);
    }
    // Reached when the file has no such key in that section.
    return "";
}

// ---------------------------------------------------------------------------
// Showing

TEST_F(LoginDialogTest, firstShowOnAnEmptyWorkstation) {
    // Nothing has been stored yet on the workstation, so there is no history to complete the tree,
    // context and server boxes from, and they stay empty.
    dialog->show();

    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Tarvex Login");
    EXPECT_EQ(text("ComboBox_Tree"), "");
    EXPECT_EQ(text("ComboBox_Context"), "");
    EXPECT_EQ(text("ComboBox_Server"), "");
    for (const char* box : {"CheckBox_RunScripts", "CheckBox_DisplayResultWindow", "CheckBox_CloseAutomatically"})
        EXPECT_TRUE(checked(box)) << box;
    EXPECT_EQ(text("ComboBox_LoginScript"), "<DEFAULT>");
    EXPECT_EQ(text("ComboBox_ProfileScript"), "<DEFAULT>");
    // The user name box gets the focus at the first show, ahead of the boxes that come later.
    EXPECT_EQ(dialog->focusWidget(), widget<QWidget>("LineEdit_UserName"));
    EXPECT_FALSE(widget<QLabel>("tvc_logo")->pixmap().isNull());
    EXPECT_FALSE(dialog->isAdvanced());
    EXPECT_FALSE(widget<QTabWidget>("TabWidget_Options")->isVisible());
    EXPECT_TRUE(modal.shown().empty());
}

struct OptionCase {
    const char* name;
    std::map<std::string, std::string> options;
    // Tested with *loginConf, so the empty string means no setting is written.
    const char* loginConf; // an administrator's line, "" none
    // Expected afterwards:
    const char* tree;
    bool treeLocked;
    const char* server;
    bool serverLocked;
    const char* user;
    bool userLocked;
    const char* context;
    bool contextLocked;
    bool runScripts;
    bool closeAutomatically;
    bool displayWindow;
    bool clearConnections;
    bool advanced;
};

// Adds the parameter interface to the dialog fixture, so each OptionCase row runs as its own test
// with a fresh dialog.
class OptionMapTest : public LoginDialogTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(OptionMapTest, presetsAndLocksTheBoxes) {
    const OptionCase& c = GetParam();
    if (*c.loginConf)
        systemSetting("login.conf", c.loginConf);
    // A stored history the presets complete from: the last login went to FS1 as bob.
    {
        // Scoped so that the history entry is added, and the engine is gone, before the dialog is
        // made to show; the "none" row expects its tree ACME, server FS1, user bob and context
        // Sales.Acme to be completed from this entry.
        krnHistoryEngine history;
        history.addLoginHistoryEntry(absLoginHistoryEntry("bob", "ACME", "Sales.Acme", "FS1", 100));
    }
    // std::map iterates in sorted key order, so the options reach setLoginOption in that order,
    // not in the order the row lists them: {"rd", "rs"} stays rd then rs, while {"rs", "nrs",
    // "nca", "ndw", "cc"} arrives as cc, nca, ndw, nrs, rs.
    for (const auto& [key, value] : c.options)
        dialog->setLoginOption(key, value);

    dialog->show();

    EXPECT_EQ(text("ComboBox_Tree"), c.tree);
    // A box counts as locked only when both it and its picker button are disabled; one of them
    // disabled alone fails the check.
    EXPECT_EQ(!enabled("ComboBox_Tree") && !enabled("PushButton_Trees"), c.treeLocked);
    EXPECT_EQ(text("ComboBox_Server"), c.server);
    EXPECT_EQ(!enabled("ComboBox_Server") && !enabled("PushButton_Servers"), c.serverLocked);
    EXPECT_EQ(text("LineEdit_UserName"), c.user);
    EXPECT_EQ(!enabled("LineEdit_UserName"), c.userLocked);
    EXPECT_EQ(text("ComboBox_Context"), c.context);
    EXPECT_EQ(!enabled("ComboBox_Context") && !enabled("PushButton_Contexts"), c.contextLocked);
    EXPECT_EQ(checked("CheckBox_RunScripts"), c.runScripts);
    EXPECT_EQ(checked("CheckBox_CloseAutomatically"), c.closeAutomatically);
    EXPECT_EQ(checked("CheckBox_DisplayResultWindow"), c.displayWindow);
    EXPECT_EQ(checked("CheckBox_ClearCurrentConnections"), c.clearConnections);
    EXPECT_EQ(dialog->isAdvanced(), c.advanced);
    EXPECT_EQ(widget<QTabWidget>("TabWidget_Options")->isVisible(), c.advanced);

    // The map is used up; the locks stay.
    dialog->hide();
    // Unchecked by hand between shows: if the second show applied the map again, the "cc" row
    // would check this box once more.
    widget<QCheckBox>("CheckBox_ClearCurrentConnections")->setChecked(false);
    dialog->show();
    EXPECT_FALSE(checked("CheckBox_ClearCurrentConnections"));
    EXPECT_EQ(!enabled("ComboBox_Tree"), c.treeLocked);
    EXPECT_EQ(!enabled("LineEdit_UserName"), c.userLocked);
}

// Columns follow OptionCase: name, options, login.conf line, then tree, locked, server, locked,
// user, locked, context, locked, run scripts, close automatically, display window, clear
// connections, advanced. In "userPresetSurvivesClearUsername" the context is typed as
// "OU=Sales.O=Acme" and shown as "Sales.Acme", and tree and server are expected empty rather than
// taken from the history.
const OptionCase optionCases[] = {
    {"none", {}, "", "ACME", false, "FS1", false, "bob", false, "Sales.Acme", false, true, true, true, false, false},
    // Nothing in the history goes with Alpha, so nothing is completed.
    {"treeAndServerOfTheOnDemandLogin",
     {{"t", ""}, {"s", "Alpha"}, {"rd", ""}, {"am", ""}},
     "",
     "",
     true,
     "Alpha",
     true,
     "",
     false,
     "",
     false,
     false,
     true,
     true,
     false,
     true},
    {"userPresetSurvivesClearUsername",
     {{"u", "carol"}, {"c", "OU=Sales.O=Acme"}},
     "Clear_Username=yes",
     "",
     false,
     "",
     false,
     "carol",
     true,
     "Sales.Acme",
     true,
     true,
     true,
     true,
     false,
     false},
    {"clearUsernameWithoutPreset",
     {},
     "Clear_Username=yes",
     "ACME",
     false,
     "FS1",
     false,
     "",
     false,
     "Sales.Acme",
     false,
     true,
     true,
     true,
     false,
     false},
    {"laterKeyWinsRunScriptsOn",
     {{"rd", ""}, {"rs", ""}},
     "",
     "ACME",
     false,
     "FS1",
     false,
     "bob",
     false,
     "Sales.Acme",
     false,
     true,
     true,
     true,
     false,
     false},
    {"laterKeyWinsRunScriptsOff",
     {{"rs", ""}, {"nrs", ""}, {"nca", ""}, {"ndw", ""}, {"cc", ""}},
     "",
     "ACME",
     false,
     "FS1",
     false,
     "bob",
     false,
     "Sales.Acme",
     false,
     false,
     false,
     false,
     true,
     false},
    {"advancedRefusedByTheAdministrator",
     {{"am", ""}},
     "Advanced_Button=False",
     "ACME",
     false,
     "FS1",
     false,
     "bob",
     false,
     "Sales.Acme",
     false,
     true,
     true,
     true,
     false,
     false},
};

// The name generator turns each row's name into the test name, so a failure is reported as
// LoginDialog/OptionMapTest.presetsAndLocksTheBoxes/none and so on.
INSTANTIATE_TEST_SUITE_P(LoginDialog, OptionMapTest, ::testing::ValuesIn(optionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With "nrs" and a default tree from login.conf, filling the empty tree box must not turn scripts
// back on; with scripts off, the two boxes that depend on them are disabled, as in the table of
// scriptCheckBoxesFollowEachOther.
TEST_F(LoginDialogTest, runScriptsSwitchedOffStaysOffWhenDefaultsFillEmptyBoxes) {
    systemSetting("login.conf", "Default_Tree=ACME");
    dialog->setLoginOption("nrs", "");
    dialog->show();
    EXPECT_EQ(text("ComboBox_Tree"), "ACME");
    EXPECT_FALSE(checked("CheckBox_RunScripts"));
    EXPECT_FALSE(enabled("CheckBox_DisplayResultWindow"));
    EXPECT_FALSE(enabled("CheckBox_CloseAutomatically"));
}

TEST_F(LoginDialogTest, defaultsOfTheAdministratorFillEmptyTreeAndServer) {
    systemSetting("login.conf", "Default_Tree=ACME");
    // The default context is written with type prefixes and must show with them dropped.
    systemSetting("login.conf", "Default_Context=OU=Sales.O=Acme");
    systemSetting("login.conf", "Default_Server=FS1");
    dialog->show();
    EXPECT_EQ(text("ComboBox_Tree"), "ACME");
    EXPECT_EQ(text("ComboBox_Context"), "Sales.Acme");
    EXPECT_EQ(text("ComboBox_Server"), "FS1");
}

// A plain TEST that makes its own fixture; one dialog serves all rows, each setContextString
// replacing the box's text.
TEST(LoginDialogContext, typePrefixesAreDropped) {
    LoginDialogFixture fixture;
    // Traced from the rows: "Ho=Paris" gives "HParis", so a prefix is dropped wherever it stands,
    // not only at the start or after a dot; "Sa=SA=sA=s=" gives "", so the match ignores case; ""
    // and "=" come back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"OU=Sales.O=Corp", "Sales.Corp"},
        {"c=US", "US"},
        {"Sales", "Sales"},
        {"Ho=Paris", "HParis"},
        {"sa=x.S=y.l=z", "x.y.z"},
        {"", ""},
        // One kind of prefix after the other, each dropped once wherever it stands: what a
        // removal leaves behind is not looked at again by the same kind.
        {"oOU=U=", "oU="},
        {"cl==", "c="},
        {"co=x", "cx"},
        {"OUu=.ou=", "OUu=."},
        {"Sa=SA=sA=s=", ""},
        {"ou=Caf\u00e9=", "Caf\u00e9="},
        {"=", "="},
        {"lo", "lo"},
    };
    // Each row prints the typed text on failure, since several rows give the same shown text.
    for (const auto& [typed, shown] : cases) {
        fixture.dialog->setContextString(QString::fromUtf8(typed));
        EXPECT_EQ(fixture.text("ComboBox_Context"), shown) << typed;
    }
}

// One scenario of values offered by DHCP: an optional protocol.conf setting, the login options,
// and the tree, context and server the boxes must show afterwards.
struct DhcpCase {
    const char* name;
    const char* protocolConf; // "" none
    std::map<std::string, std::string> options;
    const char* tree;
    const char* context;
    const char* server;
};

class DhcpOfferTest : public LoginDialogTest, public ::testing::WithParamInterface<DhcpCase> {};

TEST_P(DhcpOfferTest, offeredValuesFillTheBoxesTheAdministratorAllows) {
    const DhcpCase& c = GetParam();
    // The lease file lives under the simulated network's root, so the test never touches the real
    // /var/lib/dhcp; mkdir -p gives no error when the directory already exists.
    const std::string leases = station.net().path("/var/lib/dhcp");
    ASSERT_EQ(std::system(("mkdir -p '" + leases + "'").c_str()), 0);
    // The lease offers server Alpha, context OU=Sales.O=Acme and tree OTHER; the expected values
    // of each case are these offers or "".
    tvctest::writeFile(leases + "/dhclient.leases", "lease {\n  interface \"eth0\";\n  fixed-address 10.1.0.15;\n"
                                                    "  option qds-servers \"Alpha\";\n"
                                                    "  option qds-context \"OU=Sales.O=Acme\";\n"
                                                    "  option qds-tree-name \"OTHER\";\n}\n");
    // The setting may hold several lines, as "DHCP_Tree=no\nDHCP_Context=no", each refusing one of
    // the offered values.
    if (*c.protocolConf)
        systemSetting("protocol.conf", c.protocolConf);
    for (const auto& [key, value] : c.options)
        dialog->setLoginOption(key, value);

    dialog->show();

    EXPECT_EQ(text("ComboBox_Tree"), c.tree);
    EXPECT_EQ(text("ComboBox_Context"), c.context);
    EXPECT_EQ(text("ComboBox_Server"), c.server);
}

// allOffered expects OTHER, Sales.Acme and Alpha, the offered context showing with its type
// prefixes dropped.
const DhcpCase dhcpCases[] = {
    // "am" opens the option tabs, where the offered values are seen.
    {"allOffered", "", {{"am", ""}}, "OTHER", "Sales.Acme", "Alpha"},
    {"serverRefused", "DHCP_Server=no", {{"am", ""}}, "OTHER", "Sales.Acme", ""},
    {"treeAndContextRefused", "DHCP_Tree=no\nDHCP_Context=no", {{"am", ""}}, "", "", "Alpha"},
    // What the caller locked is what the user logs in to, whatever the network offers.
    {"lockedBoxesKeepTheirPresets", "", {{"s", "FS1"}, {"t", ""}, {"am", ""}}, "", "Sales.Acme", "FS1"},
    // Behind closed option tabs nothing is filled in: the password would go where the user never looked.
    {"hiddenBoxesTakeNothing", "", {}, "", "", ""},
    // A server named alone stays a server login, a tree named alone a tree login.
    {"aServerNamedAloneGetsNoTree", "", {{"s", "FS1"}, {"am", ""}}, "", "Sales.Acme", "FS1"},
    {"aTreeNamedAloneGetsNoServer", "", {{"t", "ACME"}, {"am", ""}}, "ACME", "Sales.Acme", ""},
};

INSTANTIATE_TEST_SUITE_P(LoginDialog, DhcpOfferTest, ::testing::ValuesIn(dhcpCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two clicks bring the dialog back to its start: the tabs hidden again and the button text back to
// "&Advanced >>".
TEST_F(LoginDialogTest, advancedButtonTogglesTheOptionTabs) {
    dialog->show();
    auto* button = widget<QPushButton>("PushButton_Advanced");
    auto* tabs = widget<QTabWidget>("TabWidget_Options");
    EXPECT_EQ(button->text(), "&Advanced >>");
    EXPECT_FALSE(tabs->isVisible());

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(dialog->isAdvanced());
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_EQ(button->text(), "&Advanced <<");

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(tabs->isVisible());
    EXPECT_EQ(button->text(), "&Advanced >>");
}

// The rows give the rule: display is enabled only while run is checked, and close only while both
// run and display are checked.
TEST_F(LoginDialogTest, scriptCheckBoxesFollowEachOther) {
    dialog->show();
    auto* run = widget<QCheckBox>("CheckBox_RunScripts");
    auto* display = widget<QCheckBox>("CheckBox_DisplayResultWindow");
    // Each row: run, display -> display enabled, close enabled.
    const struct {
        bool run, display, displayEnabled, closeEnabled;
    } rows[] = {{true, true, true, true},
                {true, false, true, false},
                {false, true, false, false},
                {false, false, false, false}};
    // Run is set before display in each row; the expected states depend only on the pair, not on
    // the row before.
    for (const auto& row : rows) {
        run->setChecked(row.run);
        display->setChecked(row.display);
        EXPECT_EQ(enabled("CheckBox_DisplayResultWindow"), row.displayEnabled) << row.run << row.display;
        EXPECT_EQ(enabled("CheckBox_CloseAutomatically"), row.closeEnabled) << row.run << row.display;
    }
}

// One startup mode for setupStartupPage: the tab expected as the third page ("" for none), whether
// the wallet box is enabled, the status label text and the wizard button text.
struct StartupCase {
    unsigned int mode;
    const char* page; // "" none
    bool walletEnabled;
    const char* status;
    const char* wizardButton;
};

TEST_F(LoginDialogTest, startupPageFollowsTheStartupMode) {
    const StartupCase cases[] = {
        {1, "TabPage_Startup", true, "", ""},
        {2, "TabPage_StartupDisabled", false,
         "It can be enabled from Tarvex Tray Icon, selecting \"System Settings\", then running the \"Login\" Wizard "
         "page. Or, start the Wizard using the button below.",
         "Start Lo&gin Wizard"},
        {3, "TabPage_VOSA_Install", false,
         "The Tarvex's VOSA(Vault Of Secrets Agent) package, version 1.6 or later is required and must be installed "
         "for \"Login to Tarvex eVantry at startup\" to complete.\nPlease install it before continuing.",
         ""},
        {4, "TabPage_VOSA_Install", false,
         "The Tarvex's VOSA(Vault Of Secrets Agent) package, must be upgrated to version 1.6 or later for \"Login to "
         "Tarvex eVantry at startup\" to complete.\nPlease upgrade it before continuing.",
         ""},
        {5, "TabPage_VOSA_Install", false, "Integrated Login is not available for root users due to security reasons.",
         ""},
        {6, "TabPage_StartupDisabled", false,
         "The Tarvex's VOSA(Vault Of Secrets Agent) package is not configured. Please, configure it.",
         "Start VOSA Wizard"},
        {0, "", true, "", ""},
    };
    auto* tabs = widget<QTabWidget>("TabWidget_Options");
    // All modes run on one dialog, so each call must replace the page of the call before: the
    // count stays 3, and mode 0 takes the page away, leaving 2.
    for (const StartupCase& c : cases) {
        SCOPED_TRACE(c.mode);
        dialog->setupStartupPage(c.mode);
        const bool hasPage = *c.page != 0;
        ASSERT_EQ(tabs->count(), hasPage ? 3 : 2);
        if (hasPage) {
            EXPECT_EQ(tabs->widget(2)->objectName(), c.page);
            EXPECT_EQ(tabs->tabText(2), "Startup");
        }
        // The wallet box is enabled only in modes 1 and 0, is never checked by setupStartupPage,
        // and the startup box is disabled in every mode.
        EXPECT_EQ(enabled("checkBox_SecurePassSave"), c.walletEnabled);
        EXPECT_FALSE(checked("checkBox_SecurePassSave"));
        EXPECT_FALSE(enabled("checkBox_Startup"));
        if (std::string(c.page) == "TabPage_StartupDisabled") {
            EXPECT_EQ(widget<QLabel>("textLabel_Disabled_Status")->text(), c.status);
            EXPECT_EQ(widget<QPushButton>("pushButton_StartWizard")->text(), c.wizardButton);
        } else if (std::string(c.page) == "TabPage_VOSA_Install") {
            EXPECT_EQ(widget<QLabel>("textLabel_VOSA_Status")->text(), c.status);
        }
    }
}

TEST_F(LoginDialogTest, startWizardButtonRunsOnlyTheSlotOfItsMode) {
    // Mode 6 wires the credential-store wizard alone: without its package it only warns.
    dialog->setupStartupPage(2);
    // Mode 2 first, then mode 6: exactly one message after the click shows that the slot wired for
    // mode 2 no longer answers the button.
    dialog->setupStartupPage(6);
    // The option tabs are opened so the wizard button on the startup page is shown before it is
    // clicked.
    dialog->setAdvanced(true);
    widget<QPushButton>("pushButton_StartWizard")->click();
    ASSERT_EQ(modal.shown().size(), 1u);
    EXPECT_EQ(modal.shown()[0].caption, "Tarvex Security Message");
    EXPECT_EQ(modal.shown()[0].text, "You don't have qonf2-VOSA package. Please,install it to configure VOSA.");

    // Mode 2 wires the client wizard alone: no configuration tool here, so the start fails visibly.
    modal.clear();
    // Back to mode 2 after mode 6: again one message, now of kind "error", so mode 6's warning
    // slot is no longer wired.
    dialog->setupStartupPage(2);
    widget<QPushButton>("pushButton_StartWizard")->click();
    ASSERT_EQ(modal.shown().size(), 1u);
    EXPECT_EQ(modal.shown()[0].kind, "error");
}

TEST_F(LoginDialogTest, startupPageOnShowForRootAndWhenRefused) {
    auto* tabs = widget<QTabWidget>("TabWidget_Options");
    dialog->show();
    // Only a root user is expected to get the VOSA install page on a plain show, matching mode 5's
    // text about root users.
    if (geteuid() == 0) {
        EXPECT_EQ(tabs->widget(tabs->count() - 1)->objectName(), "TabPage_VOSA_Install");
    }
    dialog->hide();
    // With AllowStartupLogin=False the last tab must be the disabled page, whoever runs the test.
    systemSetting("login.conf", "AllowStartupLogin=False");
    dialog->show();
    EXPECT_EQ(tabs->widget(tabs->count() - 1)->objectName(), "TabPage_StartupDisabled");
}

// ---------------------------------------------------------------------------
// Logging in

TEST_F(LoginDialogTest, treeLoginRecordsTheHistoryAndCloses) {
    // Counts onServerLogined; a login to a tree must emit it zero times, unlike the server login
    // below.
    QSignalSpy serverLogins(dialog, &frmLoginImpl::onServerLogined);
    dialog->show();
    widget<QCheckBox>("CheckBox_RunScripts")->setChecked(false);
    type("alice", "alice-pw", "ACME", "Sales.Acme", "");
    pressOk();

    EXPECT_TRUE(modal.shown().empty()) << modal.texts().front();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(station.loggedName("ACME"), "alice.Sales.Acme");
    EXPECT_EQ(serverLogins.count(), 0);
    // Once the login is made, the password is cleared from both the box and the login object the
    // dialog keeps.
    EXPECT_EQ(widget<QLineEdit>("LineEdit_Password")->text(), "");
    EXPECT_EQ(dialog->getLoginObject().getPassword(), "");
    // The unchecked run scripts box is stored as "no" under [login script] of history.ini, and the
    // next show reads it back.
    EXPECT_EQ(iniValue(userFile("history.ini"), "login script", "RunScripts"), "no");
    const std::string history = readFile(userFile("LoginHistory.ini"));
    EXPECT_NE(history.find("alice"), std::string::npos);

    // The next show offers what was typed.
    dialog->show();
    EXPECT_EQ(text("LineEdit_UserName"), "alice");
    EXPECT_EQ(text("ComboBox_Tree"), "ACME");
    EXPECT_EQ(text("ComboBox_Context"), "Sales.Acme");
    // ACME must be the first item of the tree list, index 0, after the login.
    EXPECT_EQ(widget<QComboBox>("ComboBox_Tree")->findText("ACME"), 0);
    EXPECT_FALSE(checked("CheckBox_RunScripts"));
}

// OK is the dialog's default button: a user who types the password and presses
// Return is logged in as by OK.
TEST_F(LoginDialogTest, returnAfterThePasswordLogsIn) {
    // The password is typed key by key into a focused box so that Return goes through the dialog's
    // default button, not through pressOk.
    dialog->show();
    widget<QCheckBox>("CheckBox_RunScripts")->setChecked(false);
    type("alice", "", "ACME", "Sales.Acme", "");
    auto* password = widget<QLineEdit>("LineEdit_Password");
    password->setFocus();
    QTest::keyClicks(password, "alice-pw");
    QTest::keyClick(password, Qt::Key_Return);

    EXPECT_TRUE(modal.shown().empty()) << modal.texts().front();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(station.loggedName("ACME"), "alice.Sales.Acme");
}

// A server login: "s" presets FS1, and setSaveHistory(false) must keep both the login history file
// and the RunScripts entry from being written.
TEST_F(LoginDialogTest, serverLoginTellsWaitingCodeAndKeepsNoHistoryWhenAsked) {
    QSignalSpy serverLogins(dialog, &frmLoginImpl::onServerLogined);
    dialog->setSaveHistory(false);
    dialog->setLoginOption("rd", "");
    dialog->setLoginOption("s", "FS1");
    dialog->show();
    type("alice", "alice-pw", "", "Sales.Acme", "FS1");
    pressOk();

    EXPECT_TRUE(modal.shown().empty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(station.connectionState("FS1"), 1);
    ASSERT_EQ(serverLogins.count(), 1);
    // The signal's single argument carries the server's name as a std::string inside the QVariant.
    EXPECT_EQ(serverLogins.at(0).at(0).value<std::string>(), "FS1");
    EXPECT_FALSE(pathExists(userFile("LoginHistory.ini")));
    EXPECT_EQ(iniValue(userFile("history.ini"), "login script", "RunScripts"), "");
}

// One way a login can fail: an optional setup on the fixture, what is typed, the answer queued for
// the engine's question, and the expected warning, focus and advanced state.
struct FailureCase {
    const char* name;
    std::function<void(LoginDialogFixture&)> setUp;
    const char* user;
    const char* password;
    const char* tree;
    const char* server;
    const char* pressInQuestion; // the answer to the engine's question, "" none asked
    const char* warning;         // the warning's text, "" when nothing is shown
    const char* focus;           // the box that has the focus afterwards, "" unchecked
    bool advancedAfter;
};

class LoginFailureTest : public LoginDialogTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoginFailureTest, leavesTheDialogOpenWithItsMessage) {
    const FailureCase& c = GetParam();
    if (c.setUp)
        c.setUp(*this);
    // Recorded before the attempt so that a failure can be shown to leave the tree's login as it
    // was, including alice's earlier login in some rows.
    const std::string before = station.loggedName("ACME");
    // Queued before the show, since the question comes up inside pressOk and must find its answer
    // ready.
    if (*c.pressInQuestion)
        modal.pressNext(QString::fromUtf8(c.pressInQuestion));
    dialog->show();
    type(c.user, c.password, c.tree, "Sales.Acme", c.server);
    pressOk();

    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(station.loggedName("ACME"), before);
    std::vector<std::string> warnings;
    for (const auto& shown : modal.shown()) {
        // Only boxes with this caption count as warnings, and each must offer OK alone; other
        // boxes, such as the engine's question, are left out.
        if (shown.caption == "Tarvex Security Message") {
            warnings.push_back(shown.text);
            EXPECT_EQ(shown.buttons, std::vector<std::string>{"&OK"});
        }
    }
    if (*c.warning) {
        EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
    } else {
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
    if (*c.focus) {
        EXPECT_EQ(dialog->focusWidget()->objectName(), c.focus);
    }
    EXPECT_EQ(dialog->isAdvanced(), c.advancedAfter);
    // A failed login keeps the typed password in its box, unlike a successful one, which clears
    // it.
    EXPECT_EQ(widget<QLineEdit>("LineEdit_Password")->text(), c.password);
}

// Sets up a login alice already holds, so a second login to ACME can ask whether to replace it, or
// so the faults below hit an account already logged in.
void aliceLoggedIn(LoginDialogFixture& f) {
    f.loginElsewhere("alice", "Sales.Acme", "alice-pw", "ACME", "");
}

const char* const NotLoggedIn = "The system could not log you into the network.\nMake sure that the name and "
                                "connection information are correct, then type your password again.";

// The tree name is 33 bytes against the limit of 32, and the server's first label is 64 bytes
// against 63; both failures leave the option tabs closed, while a missing or unknown name opens
// them so the box in question can be seen.
const FailureCase failureCases[] = {
    {"treeNameTooLong", nullptr, "alice", "alice-pw", "T23456789012345678901234567890123", "", "",
     "Tree name is too long.", "ComboBox_Tree", false},
    {"serverLabelTooLong", nullptr, "alice", "alice-pw", "",
     "S234567890123456789012345678901234567890123456789012345678901234.acme", "", "Server name is too long.",
     "ComboBox_Server", false},
    {"noUserName", nullptr, "", "alice-pw", "ACME", "", "", "User Name is not defined", "LineEdit_UserName", true},
    {"noTreeNorServer", nullptr, "alice", "alice-pw", "", "", "", "Tree or server name is not defined", "ComboBox_Tree",
     true},
    {"unknownServer", nullptr, "alice", "alice-pw", "", "NOWHERE", "",
     "The server [NOWHERE] cannot be found. Choose a different server.", "ComboBox_Server", true},
    {"unknownTree", nullptr, "alice", "alice-pw", "NOWHERE", "", "",
     "The tree [NOWHERE] cannot be found. Choose a different tree.", "ComboBox_Tree", true},
    {"wrongPassword", nullptr, "alice", "wrong", "ACME", "", "", NotLoggedIn, "LineEdit_UserName", true},
    {"userDeclinesToReplaceTheLogin", aliceLoggedIn, "bob", "bob-pw", "ACME", "", "&No", "", "", false},
    {"tooManyStations", nullptr, "erin", "erin-pw", "ACME", "", "",
     "You are trying to log into too many stations simultaneously.\n The supervisor has limited the number of user "
     "connections you may have.",
     "", false},
    {"disabledAccount", nullptr, "carol", "carol-pw", "ACME", "", "",
     "Your account is disabled or has expired!\n Contact your System Administrator.", "", true},
    {"passwordExpiredInTheLibrary",
     [](LoginDialogFixture& f) {
         // WhoAmI is made to fail with this code; the row expects "The password expired".
         aliceLoggedIn(f);
         f.station.net().store().addFault("WhoAmI", 0x89DE);
     },
     "alice", "alice-pw", "", "FS1", "", "The password expired", "", false},
    {"otherLibraryFailure",
     [](LoginDialogFixture& f) {
         // A different fault code on the same call; this row expects the generic message, whose
         // wording differs from NotLoggedIn.
         aliceLoggedIn(f);
         f.station.net().store().addFault("WhoAmI", 0x8801);
     },
     "alice", "alice-pw", "", "FS1", "",
     "The system could not log you into the network.\nMake sure your name and connection information are correct, "
     "then type your password again",
     "", false},
};

// Names the failure rows as the option rows are named.
INSTANTIATE_TEST_SUITE_P(LoginDialog, LoginFailureTest, ::testing::ValuesIn(failureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A network that another program keeps busy

// Another program holds the network's write lock while the user presses OK. About a second
// later a box says that the network is busy and offers Cancel, and the program handles its
// events meanwhile. Cancel ends the wait with the message that the login could not be made
// right now, not with the one that doubts the name and password; when the other program lets
// go instead, the login goes through.
TEST_F(LoginDialogTest, aNetworkAnotherProgramKeepsBusyShowsTheWaitWhichCancelEnds) {
    // Made before the dialog shows; the timer below finds its box among the top-level widgets by
    // the object name "vkBusyWait".
    vkBusyWait busyWait; // as the program object has it
    dialog->show();

    // Same dialog for both runs: once the user cancels the wait, once the lock holder lets go.
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "the lock let go");
        modal.clear();
        // Made inside the loop, so each run starts with the write lock held before OK is pressed.
        tvctest::LockHolder holder(station.net().databasePath(), tvctest::LockHolder::WriteLock);
        type("alice", "alice-pw", "ACME", "Sales.Acme", "");
        widget<QCheckBox>("CheckBox_RunScripts")->setChecked(false);

        QElapsedTimer sincePress;
        qint64 boxShownAt = -1;
        int ticksWhileShown = 0;
        QTimer user;
        // Every 20 ms: look for the visible wait box; the first sighting records how long after
        // the press it came.
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget* box = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == "vkBusyWait" && top->isVisible())
                    box = top;
            if (box == nullptr)
                return;
            // -1 marks "not yet seen", so only the first tick with the box up sets the time.
            if (boxShownAt < 0)
                boxShownAt = sincePress.elapsed();
            // A few ticks with the box up show that the program is not frozen; then the user acts.
            if (++ticksWhileShown < 5)
                return;
            if (cancel)
                QTest::mouseClick(box->findChild<QPushButton*>("PushButton_Cancel"), Qt::LeftButton);
            else
                holder.release();
            user.stop();
        });
        user.start(20);
        sincePress.start();
        // pressOk blocks until the login ends; the timer can only fire meanwhile if the wait
        // handles events, which ticksWhileShown >= 5 bears out afterwards.
        pressOk();
        const qint64 okTook = sincePress.elapsed();
        user.stop();

        // The box must come between 0.8 s and 2.5 s after the press: not at once, and not too
        // late.
        EXPECT_GE(boxShownAt, 800) << "the box came before the wait was worth showing";
        EXPECT_LE(boxShownAt, 2500) << "no box within 2.5 s (-1: none at all)";
        EXPECT_GE(ticksWhileShown, 5);
        // The press must end within 2.5 s of the box showing; the user acts about 80 ms after it
        // shows, so a longer press means the wait went on after it.
        EXPECT_LT(okTook, boxShownAt + 2500) << "the wait went on after the user acted";
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_FALSE(top->objectName() == "vkBusyWait" && top->isVisible()) << "the box stayed";

        std::vector<std::string> warnings;
        for (const auto& shown : modal.shown())
            warnings.push_back(shown.text);
        // Cancelling gives the "right now" message alone and leaves the dialog open with no login
        // on ACME.
        if (cancel) {
            EXPECT_EQ(warnings, std::vector<std::string>{"The system could not log you into the network right "
                                                         "now.\nTry again."});
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(station.loggedName("ACME"), "");
        } else {
            EXPECT_TRUE(warnings.empty()) << modal.shown().front().kind << ": " << warnings.front();
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(station.loggedName("ACME"), "alice.Sales.Acme");
        }
    }
}

// A plain TEST calling checkNameLength straight; code 1 means the server check failed and code 2
// the tree check.
TEST(LoginDialogNames, lengthRules) {
    LoginDialogFixture fixture;
    const std::string label63(63, 'a');
    // "a." 127 times is 254 bytes and is expected to pass; with "b" appended it is 255 bytes and
    // is expected to fail with code 1, although 255 is the maximum given.
    std::string parts127;
    for (int i = 0; i < 127; ++i)
        parts127 += "a.";
    // é is two bytes in UTF-8: 17 of them are 34 bytes, over 32, while substr(2) leaves 16
    // letters, exactly 32 bytes.
    std::string twoByteLetters;
    for (int i = 0; i < 17; ++i)
        twoByteLetters += "\xC3\xA9";
    const struct {
        std::string name;
        unsigned int maximum;
        bool isServer;
        int code; // 0 passes
    } cases[] = {
        {std::string(32, 't'), 32, false, 0},
        {std::string(33, 't'), 32, false, 2},
        {label63 + "." + label63 + "." + label63 + "." + label63, 255, true, 0},
        {label63 + "." + label63 + "." + label63 + "." + label63 + "a", 255, true, 1},
        {label63 + ".acme", 255, true, 0},
        {label63 + "a.acme", 255, true, 1},
        {parts127, 255, true, 0},
        {parts127 + "b", 255, true, 1},
        {"...", 255, true, 0},
        {"", 32, false, 0},
        // Bytes of UTF-8 count, not characters.
        {twoByteLetters.substr(2), 32, false, 0},
        {twoByteLetters, 32, false, 2},
    };
    for (const auto& c : cases) {
        // Stays 0 when checkNameLength returns without throwing, which is how a passing name
        // shows.
        int code = 0;
        std::string description;
        try {
            fixture.dialog->checkNameLength(c.name, c.maximum, c.isServer);
        } catch (const frmLoginImpl::Exception& e) {
            code = e.getCode();
            description = e.getDescription();
        }
        EXPECT_EQ(code, c.code) << c.name.size() << " bytes";
        if (c.code != 0) {
            // The description follows the code: code 1 gives the server text, code 2 the tree
            // text.
            EXPECT_EQ(description, c.code == 1 ? "Server name is too long." : "Tree name is too long.");
        }
    }
}

TEST_F(LoginDialogTest, missingOptionsEngineIsAnAssertionInTheErrorDialog) {
    // Without an options engine the show reports an assertion through the error dialog, code -777,
    // yet the dialog stays shown.
    engine.setkrnOptionsEngine(nullptr);
    dialog->show();
    ASSERT_FALSE(modal.shown().empty());
    EXPECT_EQ(modal.shown()[0].kind, "error");
    EXPECT_EQ(modal.shown()[0].code, -777);
    EXPECT_EQ(modal.shown()[0].text, "Assertion: this->m_pkrnOptionsEngine != __null");
    EXPECT_TRUE(dialog->isVisible());
    // The engine gets the fixture's options back before the test ends.
    engine.setkrnOptionsEngine(&options);
}

TEST_F(LoginDialogTest, automaticLoginTakesThePasswordFromTheEnvironmentOnce) {
    // ScopedEnv sets BRPassword for this test; "pe" reads the password from it, and "au" logs in
    // without OK.
    ScopedEnv password("BRPassword", "alice-pw");
    for (const auto& [key, value] : std::map<std::string, std::string>{
             {"t", "ACME"}, {"u", "alice"}, {"c", "Sales.Acme"}, {"rd", ""}, {"pe", ""}, {"au", ""}})
        dialog->setLoginOption(key, value);
    dialog->show();
    // Checked right after show: the variable is already removed from the environment once read.
    EXPECT_EQ(std::getenv("BRPassword"), nullptr);
    // The automatic login finishes after show returns, so the test waits up to 5 s for the dialog
    // to close.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 5000));
    EXPECT_TRUE(modal.shown().empty());
    EXPECT_EQ(station.loggedName("ACME"), "alice.Sales.Acme");
}

TEST_F(LoginDialogTest, passwordFromAnUnsetVariableLeavesTheBoxEmpty) {
    // With the variable unset, "pe" leaves the box empty and shows no error.
    ScopedEnv password("BRPassword", nullptr);
    dialog->setLoginOption("pe", "");
    dialog->show();
    EXPECT_EQ(widget<QLineEdit>("LineEdit_Password")->text(), "");
}

TEST_F(LoginDialogTest, hiddenScriptRunRunsTheUsersLoginScript) {
    // The client tools must be installed under the network's root for the login script to run at
    // all.
    tvctest::installClientTools(station.net().root());
    dialog->show();
    widget<QCheckBox>("CheckBox_RunScripts")->setChecked(true);
    widget<QCheckBox>("CheckBox_DisplayResultWindow")->setChecked(false);
    type("alice", "alice-pw", "ACME", "Sales.Acme", "");
    pressOk();

    EXPECT_FALSE(dialog->isVisible());
    ASSERT_NE(std::getenv("BRSCRIPT_RUN_MODE"), nullptr);
    // Display result window unchecked means the script runs in HIDDEN mode, told through the
    // environment.
    EXPECT_STREQ(std::getenv("BRSCRIPT_RUN_MODE"), "HIDDEN");
    EXPECT_EQ(std::getenv("BRPassword"), nullptr);
    // alice's script maps her home directory.
    EXPECT_EQ(station.net()
                  .store()
                  .scalar("SELECT count(*) FROM mappings WHERE remote_path LIKE '%home/alice%'", {})
                  .integer(),
              1);
}

// ---------------------------------------------------------------------------
// Credential store and start-up profile

TEST_F(LoginDialogTest, passwordIsStoredInTheCredentialStore) {
    // Without a Secret Service the store can't be reached, so the test is skipped rather than
    // failed.
    if (tvcVOSA::isVosaDisabled())
        GTEST_SKIP() << "no Secret Service: run through with-keyring.sh";
    dialog->show();
    widget<QCheckBox>("CheckBox_RunScripts")->setChecked(false);
    // Enabled by hand, since on a plain show the wallet box may be disabled.
    widget<QCheckBox>("checkBox_SecurePassSave")->setEnabled(true);
    widget<QCheckBox>("checkBox_SecurePassSave")->setChecked(true);
    // The tree is typed as "acme", yet the password is found under "ACME" and the full user name
    // alice.Sales.Acme.
    type("alice", "alice-pw", "acme", "Sales.Acme", "");
    pressOk();

    EXPECT_TRUE(modal.shown().empty());
    std::string stored;
    ASSERT_TRUE(tvcVOSA().GetPassword("ACME", "alice.Sales.Acme", &stored));
    EXPECT_EQ(stored, "alice-pw");
}

TEST_F(LoginDialogTest, credentialStoreFailureIsReportedAndTheLoginStands) {
    // The marker file switches the credential store off; dirname is taken so its directory exists
    // before the file is written.
    const std::string marker = tvcVOSA::disabledMarkerPath();
    ASSERT_EQ(std::system(("mkdir -p \"$(dirname '" + marker + "')\"").c_str()), 0);
    tvctest::writeFile(marker, "");
    dialog->show();
    widget<QCheckBox>("CheckBox_RunScripts")->setChecked(false);
    widget<QCheckBox>("checkBox_SecurePassSave")->setEnabled(true);
    widget<QCheckBox>("checkBox_SecurePassSave")->setChecked(true);
    type("alice", "alice-pw", "ACME", "Sales.Acme", "");
    pressOk();

    ASSERT_EQ(modal.shown().size(), 1u);
    EXPECT_EQ(modal.shown()[0].caption, "Tarvex Security Message");
    // rfind(prefix, 0) == 0 only checks that the text starts with the prefix; what follows
    // "switched off by " is not compared.
    EXPECT_EQ(modal.shown()[0].text.rfind("Your password was not stored in VOSA.\nThe credential store is switched "
                                          "off by ",
                                          0),
              0u)
        << modal.shown()[0].text;
    // The store failing must not undo the login: the dialog closes and alice is logged in.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(station.loggedName("ACME"), "alice.Sales.Acme");
}

TEST_F(LoginDialogTest, saveProfileCouplesTheWalletAndStartupBoxes) {
    dialog->setupStartupPage(1);
    auto* save = widget<QCheckBox>("checkBox_SaveProfile");
    // Saving a profile forces the wallet box checked and disabled, and enables the startup box.
    save->setChecked(true);
    EXPECT_TRUE(checked("checkBox_SecurePassSave"));
    EXPECT_FALSE(enabled("checkBox_SecurePassSave"));
    EXPECT_TRUE(enabled("checkBox_Startup"));
    // Unchecking frees the wallet box again but leaves it checked, and disables the startup box.
    save->setChecked(false);
    EXPECT_TRUE(checked("checkBox_SecurePassSave"));
    EXPECT_TRUE(enabled("checkBox_SecurePassSave"));
    EXPECT_FALSE(enabled("checkBox_Startup"));
}

// The Trees and Servers buttons open their pickers only with service location
// set up; without it they show the service-location warning instead, made at
// its first showing and placed beside the dialog as it was first placed.
TEST_F(LoginDialogTest, pickersOpenOnlyWithServiceLocationElseTheWarningShows) {
    dialog->show();
    dialog->setAdvanced(true);
    // No warning exists before the first click: it is made when first needed.
    EXPECT_EQ(dialog->findChild<frmSLPWarningImpl*>(), nullptr);
    ASSERT_EQ(station.net().runTool({"set", "slp", "no"}).status, 0);
    QTest::mouseClick(widget<QPushButton>("PushButton_Trees"), Qt::LeftButton);
    auto* warning = dialog->findChild<frmSLPWarningImpl*>();
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->isVisible());
    // Expected at the place the dialog was first placed beside.
    EXPECT_EQ(warning->pos(), QPoint(300, 100));
    warning->hide();
    struct Picker {
        const char* button;
        QWidget* picker;
    };
    const Picker pickers[] = {{"PushButton_Trees", engine.getfrmTreesImpl()},
                              {"PushButton_Servers", engine.getfrmServersImpl()}};
    // Without service location each button must show the warning and not its picker; with it, the
    // picker and not the warning. Both are hidden after each click so the next click starts clean.
    for (const bool serviceLocation : {false, true}) {
        ASSERT_EQ(station.net().runTool({"set", "slp", serviceLocation ? "yes" : "no"}).status, 0);
        for (const Picker& p : pickers) {
            SCOPED_TRACE(std::string(p.button) + (serviceLocation ? " with" : " without") + " service location");
            QTest::mouseClick(widget<QPushButton>(p.button), Qt::LeftButton);
            EXPECT_EQ(p.picker->isVisible(), serviceLocation);
            EXPECT_EQ(warning->isVisible(), !serviceLocation);
            p.picker->hide();
            warning->hide();
        }
    }
    EXPECT_TRUE(modal.shown().empty());
}

// A login with "save profile" stores the profile under the tree and the user
// the login ended with, and says so in its own box.
TEST_F(LoginDialogTest, savingTheProfileStoresTheLoginAndSaysSo) {
    // The load button is disabled while no profile is stored.
    dialog->show();
    dialog->setupStartupPage(1);
    EXPECT_FALSE(enabled("pushButton_LoadProfile"));
    widget<QCheckBox>("CheckBox_RunScripts")->setChecked(false);
    widget<QCheckBox>("checkBox_SaveProfile")->setChecked(true);
    // Typed as "acme"; the saved profile holds "ACME", and FDN under [Startup] holds the full name
    // alice.Sales.Acme.
    type("alice", "alice-pw", "acme", "Sales.Acme", "");
    pressOk();

    std::vector<tvctest::ShownDialog> saved;
    for (const tvctest::ShownDialog& shown : modal.shown())
        if (shown.caption == "Saved Profile Settings")
            saved.push_back(shown);
    // Among all boxes shown, exactly one must carry the saved-profile caption.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].kind, "box");
    EXPECT_EQ(saved[0].text,
              "eVantry Login Profile for user \"alice\"\n has been saved for use at next session startup.");
    EXPECT_EQ(saved[0].buttons, std::vector<std::string>{"&OK"});
    ASSERT_TRUE(pathExists(userFile("StartupLogin.conf")));
    const absLoginObject profile = options.loadLoginProfile();
    EXPECT_EQ(profile.getUserName(), "alice");
    EXPECT_EQ(profile.getTree(), "ACME");
    EXPECT_EQ(iniValue(userFile("StartupLogin.conf"), "Startup", "FDN"), "alice.Sales.Acme");
    EXPECT_TRUE(enabled("pushButton_LoadProfile"));
    EXPECT_TRUE(enabled("pushButton_ClearProfile"));
}

TEST_F(LoginDialogTest, storedProfileLoadsAndClears) {
    // The profile is saved through the options engine before the dialog is shown, so the load and
    // clear buttons are enabled at the show.
    absLoginObject profile;
    profile.setUserName("bob");
    profile.setTree("ACME");
    profile.setContext("OU=Sales.O=Acme");
    profile.setServer("FS1");
    profile.setAllowStartupLogin(true);
    profile.setLoggedUserName("bob.Sales.Acme");
    absLoginScript script;
    script.setRunScripts(true);
    script.setDisplayResultsWindow(true);
    script.setCloseAutomatically(false);
    script.setLoginScript("login.scr");
    script.setProfileScript("profile.scr");
    script.setVariable(3, "three");
    profile.setLoginScript(script);
    options.saveLoginProfile(profile);

    dialog->show();
    EXPECT_TRUE(enabled("pushButton_LoadProfile"));
    EXPECT_TRUE(enabled("pushButton_ClearProfile"));
    // Unchecked by hand so that loading can be seen to check run scripts again from the profile.
    widget<QCheckBox>("CheckBox_RunScripts")->setChecked(false);
    widget<QPushButton>("pushButton_LoadProfile")->click();

    EXPECT_EQ(text("LineEdit_UserName"), "bob");
    EXPECT_EQ(text("ComboBox_Tree"), "ACME");
    // The context was saved as "OU=Sales.O=Acme" and shows with its type prefixes dropped.
    EXPECT_EQ(text("ComboBox_Context"), "Sales.Acme");
    EXPECT_EQ(text("ComboBox_Server"), "FS1");
    EXPECT_TRUE(checked("CheckBox_RunScripts"));
    EXPECT_TRUE(enabled("CheckBox_DisplayResultWindow"));
    EXPECT_TRUE(enabled("CheckBox_CloseAutomatically"));
    EXPECT_FALSE(checked("CheckBox_CloseAutomatically"));
    EXPECT_EQ(text("ComboBox_LoginScript"), "login.scr");
    EXPECT_EQ(text("ComboBox_ProfileScript"), "profile.scr");
    // Script variable 3 reaches the login object, not only the boxes.
    EXPECT_EQ(dialog->getLoginObject().getLoginScript().getVariable3(), "three");

    // Cancel keeps the profile, Delete removes it; the buttons follow.
    modal.pressNext("&Cancel");
    widget<QPushButton>("pushButton_ClearProfile")->click();
    ASSERT_EQ(modal.shown().size(), 1u);
    EXPECT_EQ(modal.shown()[0].caption, "Delete Profile Settings");
    EXPECT_EQ(modal.shown()[0].text, "Delete eVantry Login Profile for user \"bob\".");
    EXPECT_EQ(modal.shown()[0].buttons, (std::vector<std::string>{"&Delete", "&Cancel"}));
    EXPECT_TRUE(pathExists(userFile("StartupLogin.conf")));
    EXPECT_TRUE(enabled("pushButton_LoadProfile"));

    // Delete removes StartupLogin.conf, and both profile buttons are disabled.
    modal.pressNext("&Delete");
    widget<QPushButton>("pushButton_ClearProfile")->click();
    EXPECT_FALSE(pathExists(userFile("StartupLogin.conf")));
    EXPECT_FALSE(enabled("pushButton_LoadProfile"));
    EXPECT_FALSE(enabled("pushButton_ClearProfile"));
}

TEST_F(LoginDialogTest, contextsWithoutATreeAreRefused) {
    dialog->show();
    // Only a user name is typed; the tree box stays empty.
    type("alice", "", "", "", "");
    widget<QPushButton>("PushButton_Contexts")->click();
    ASSERT_EQ(modal.shown().size(), 1u);
    EXPECT_EQ(modal.shown()[0].text, "You didn't specify a tree name.");
    // The refusal must not leave a busy cursor set on the application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(LoginDialogTest, cancelClosesWithoutStoringAnything) {
    dialog->show();
    type("alice", "alice-pw", "ACME", "Sales.Acme", "");
    // Cancel after typing everything: no login is made and no login history file is written.
    widget<QPushButton>("PushButton_Cancel")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(station.loggedName("ACME"), "");
    EXPECT_FALSE(pathExists(userFile("LoginHistory.ini")));
}

} // namespace
