// The tray menu's entries opening their tools on a simulated workstation: every
// dialog through a focus launcher, the choices by the number of connections and
// trees, and the paths chosen in the remote directory choosers.
#include "frmAllConnections.h"
#include "frmBREPropertyImpl.h"
#include "frmChangePassImpl.h"
#include "frmExceptionImpl.h"
#include "frmLoginImpl.h"
#include "frmLogoutImpl.h"
#include "frmMountImpl.h"
#include "frmMsgSendImpl.h"
#include "frmMsgSysConSendImpl.h"
#include "frmPurge.h"
#include "frmRightsFiltersImpl.h"
#include "frmSalvage.h"
#include "frmSelectSendToConsoleConnection.h"
#include "frmSelectSendToUserConnection.h"
#include "frmSelectTreeToChangePassword.h"
#include "frmUnmountImpl.h"
#include "krnConnectionEngine.h"
#include "krnTEPropertyEngine.h"
#include "trayEngineFixture.h"
#include "tvcGNOMELauncher.h"
#include "vkModal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using traytest::Login;
using traytest::login;
using traytest::logout;

namespace {

// Users on two different trees. The last field is the tree name that logout takes: ACME for alice
// and OTHER for olga, and the two-tree cases log in both.
const Login alice{"alice", "Sales.Acme", "alice-pw", "ACME"};
const Login olga{"olga", "Other", "olga-pw", "OTHER"};

// The focus launcher that targets the dialog, null when there is none.
tvcGNOMELauncher* launcherFor(const QWidget* dialog) {
    // Searches every widget of the application for a launcher whose target is the dialog and
    // returns the first match. A dialog with no launcher gives null, which lets a test check that
    // a failed opening started none.
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* launcher = qobject_cast<tvcGNOMELauncher*>(widget); launcher && launcher->getTarget() == dialog)
            return launcher;
    return nullptr;
}

// Every modal dialog that comes up is recorded and closed: "caption|text" for a
// message box, the class name otherwise.
class ModalLog {
public:
    // Holds a modal answer. Each dialog it is called with is recorded by its kind and then
    // rejected, so the test goes on instead of being held by an unexpected box.
    ModalLog()
        : m_answer([this](QDialog& dialog) {
              if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                  QStringList buttons;
                  for (QAbstractButton* button : box->buttons())
                      buttons << button->text();
                  // A message box becomes caption, text and button texts joined by '|', the
                  // buttons themselves joined by commas: a box captioned Info with one OK button
                  // gives "Info|NO CONNECTIONS AVAILABLE|&OK".
                  seen.push_back((box->windowTitle() + "|" + box->text() + "|" + buttons.join(",")).toStdString());
                  icons.push_back(box->icon());
              } else if (auto* error = qobject_cast<frmExceptionImpl*>(&dialog)) {
                  // An error dialog is recorded by its exception's description, e.g. "error:
                  // INVALID DIRECTORY PATH".
                  seen.push_back("error: " + error->getException().getDescription());
                  icons.push_back(QMessageBox::NoIcon);
              } else {
                  // Any other dialog is recorded by its class name. Every non-box entry gets
                  // NoIcon, so both lists keep the same length and seen[i] belongs with icons[i].
                  seen.push_back(dialog.metaObject()->className());
                  icons.push_back(QMessageBox::NoIcon);
              }
              // Rejecting closes the dialog, so it does not stay open into the test's next step.
              dialog.reject();
          }) {}

    std::vector<std::string> seen;
    std::vector<QMessageBox::Icon> icons;

private:
    vkModal::ScopedAnswer m_answer;
};

// Hides every top-level window, so the next case again starts with all dialogs hidden, as its
// first check requires.
void hideAll() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        widget->hide();
}

using ActionsTest = traytest::TrayEngineFixture<traytest::DefaultWorkstation>;
using TwoTreesTest = traytest::TrayEngineFixture<tvctest::LoginWorkstation>;

// Every entry that opens one dialog: the dialog shows, a focus launcher is on
// its way to give it the keyboard focus, and choosing the entry again shows the
// same dialog again.
TEST_F(ActionsTest, eachEntryOpensItsDialogThroughAFocusLauncher) {
    login(alice);
    tvcTrayEngine& tray = engine();
    struct Case {
        const char* name;
        QAction* tvcTrayMenu::*entry;
        std::function<QWidget*()> dialog;
    };
    // Each case names a menu entry by a member pointer into tvcTrayMenu, plus a getter for the
    // dialog that entry should open. The getter is called again after the second trigger to prove
    // the entry reuses the dialog.
    const Case cases[] = {
        {"login", &tvcTrayMenu::m_pLoginAction, [&] { return tray.getLoginEngine().getfrmLoginImpl(); }},
        {"logout", &tvcTrayMenu::m_pLogoutAction, [&] { return tray.getLoginEngine().getfrmLogoutImpl(); }},
        {"connections", &tvcTrayMenu::m_pConnectionsAction,
         [&] { return tray.getLoginEngine().getfrmAllConnections(); }},
        {"map", &tvcTrayMenu::m_pMapDirectoryAction, [&] { return tray.getMountEngine().getMountForm(); }},
        {"disconnect", &tvcTrayMenu::m_pDisconnectMappedAction, [&] { return tray.getMountEngine().getUnmountForm(); }},
        {"client properties", &tvcTrayMenu::m_pClientPropertiesAction, [&] { return &tray.getConfigurationForm(); }},
        {"about", &tvcTrayMenu::m_pAboutAction, [&] { return &tray.getAboutForm(); }},
        {"purge", &tvcTrayMenu::m_pPurgeAction, [&] { return &tray.getPurgePathForm(); }},
        {"salvage", &tvcTrayMenu::m_pSalvageAction, [&] { return &tray.getSalvagePathForm(); }},
        {"trustee rights", &tvcTrayMenu::m_pTrusteeRightsAction, [&] { return &tray.getTrusteeRightsPathForm(); }},
        {"inherited rights", &tvcTrayMenu::m_pInheritedRightsAction,
         [&] { return &tray.getInheritedRightsPathForm(); }},
        {"object properties", &tvcTrayMenu::m_pObjectPropertiesAction,
         [&] { return &tray.getObjectPropertiesPathForm(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh log per case, so a box raised by an earlier entry is not blamed on this one; the
        // entry must bring up no modal box at all.
        ModalLog modals;
        QWidget* dialog = c.dialog();
        // The dialog has to start hidden, or the visibility check after the trigger would prove
        // nothing.
        ASSERT_FALSE(dialog->isVisible());
        (menu().*c.entry)->trigger();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->isWindow());
        // Kept in a QPointer, which turns null when the launcher object is destroyed, so a
        // launcher already deleted does not count as found.
        QPointer<tvcGNOMELauncher> launcher = launcherFor(dialog);
        EXPECT_FALSE(launcher.isNull());

        (menu().*c.entry)->trigger();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(c.dialog(), dialog) << "the same dialog again";
        // The text after << is evaluated only when the check fails, so front() is never called on
        // an empty log.
        EXPECT_TRUE(modals.seen.empty()) << modals.seen.front();
        hideAll();
    }
    logout("ACME");
}

// Change password and the two message entries decide by how many trees or
// connections the workstation has: none, one, or more.
TEST_F(TwoTreesTest, changePasswordAndMessagesChooseByTheNumberOfConnections) {
    tvcTrayEngine& tray = engine();
    guiLoginEngine& logins = tray.getLoginEngine();
    guiMessangerEngine& messages = tray.getMessangerEngine();
    struct Case {
        const char* name;
        std::vector<Login> logins;
        QAction* tvcTrayMenu::*entry;
        std::function<QWidget*()> opened; // null: the "no connections" box
    };
    // One row per count of logins. With none, the entry shows the "no connections" box; with one,
    // it opens the form for that tree or connection directly; with two, it opens the chooser among
    // them.
    const Case cases[] = {
        {"password, no tree", {}, &tvcTrayMenu::m_pChangePasswordAction, nullptr},
        {"password, one tree",
         {alice},
         &tvcTrayMenu::m_pChangePasswordAction,
         [&] { return logins.getfrmChangePassImpl(); }},
        {"password, two trees",
         {alice, olga},
         &tvcTrayMenu::m_pChangePasswordAction,
         [&] { return logins.getfrmSelectTreeToChangePassword(); }},
        {"user message, no connection", {}, &tvcTrayMenu::m_pMessageToUserAction, nullptr},
        {"user message, one connection",
         {alice},
         &tvcTrayMenu::m_pMessageToUserAction,
         [&] { return messages.getfrmMsgSendImpl(); }},
        {"user message, two connections",
         {alice, olga},
         &tvcTrayMenu::m_pMessageToUserAction,
         [&] { return messages.getfrmSelectSendToUserConnection(); }},
        {"console message, no connection", {}, &tvcTrayMenu::m_pMessageToConsoleAction, nullptr},
        {"console message, one connection",
         {alice},
         &tvcTrayMenu::m_pMessageToConsoleAction,
         [&] { return messages.getfrmMsgSysConSendImpl(); }},
        {"console message, two connections",
         {alice, olga},
         &tvcTrayMenu::m_pMessageToConsoleAction,
         [&] { return messages.getfrmSelectSendToConsoleConnection(); }},
    };
    // The six forms these three entries can open. Each case checks that only the expected one is
    // visible, comparing pointers, so the getters must return the same object every time.
    const std::vector<QWidget*> candidates{
        logins.getfrmChangePassImpl(),      logins.getfrmSelectTreeToChangePassword(),
        messages.getfrmMsgSendImpl(),       messages.getfrmSelectSendToUserConnection(),
        messages.getfrmMsgSysConSendImpl(), messages.getfrmSelectSendToConsoleConnection()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Login& who : c.logins)
            login(who);
        // A connection engine created after the logins must count one connection and one connected
        // tree per login, or the case would reach the wrong branch.
        krnConnectionEngine connections;
        ASSERT_EQ(connections.getConnectionList().size(), c.logins.size());
        ASSERT_EQ(connections.getConnectedTrees().size(), c.logins.size());

        ModalLog modals;
        (menu().*c.entry)->trigger();
        // Null for the cases where no form should open.
        QWidget* opened = c.opened ? c.opened() : nullptr;
        for (QWidget* candidate : candidates)
            EXPECT_EQ(candidate->isVisible(), candidate == opened) << candidate->metaObject()->className();
        if (opened == nullptr) {
            // No form opens: instead there is exactly one box, captioned Info, with the
            // no-connections text and one OK button, shown with the critical icon.
            EXPECT_EQ(modals.seen, std::vector<std::string>{"Info|NO CONNECTIONS AVAILABLE|&OK"});
            EXPECT_EQ(modals.icons, std::vector<QMessageBox::Icon>{QMessageBox::Critical});
        } else {
            EXPECT_TRUE(modals.seen.empty()) << modals.seen.front();
            EXPECT_NE(launcherFor(opened), nullptr);
        }

        // What the one-connection forms were given.
        if (opened == logins.getfrmChangePassImpl()) {
            // The one-tree password form is given the tree of the only login.
            EXPECT_EQ(logins.getfrmChangePassImpl()->getTree().getTreeName(), "ACME");
        }
        // The one-connection user message form gets the server of the only connection and starts
        // with no recipient selected; the console form below gets the same server.
        if (opened == messages.getfrmMsgSendImpl()) {
            EXPECT_EQ(messages.getfrmMsgSendImpl()->getConnection().getServer(),
                      connections.getConnectionList().front().getServer());
            EXPECT_TRUE(messages.getfrmMsgSendImpl()->recipientList()->selectedItems().isEmpty())
                << "no recipient is preselected";
        }
        if (opened == messages.getfrmMsgSysConSendImpl()) {
            EXPECT_EQ(messages.getfrmMsgSysConSendImpl()->getConnection().getServer(),
                      connections.getConnectionList().front().getServer());
        }

        // Hiding everything and logging out of each tree of the case leaves the next case with no
        // connection and no visible form.
        hideAll();
        for (const Login& who : c.logins)
            logout(who.tree);
    }
}

// The first-column text of every top-level row.
QStringList rowNames(QTreeWidget* list) {
    QStringList names;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        names << list->topLevelItem(row)->text(0);
    return names;
}

// A folder chosen in the purge or salvage chooser opens that tool's dialog on
// the folder of that server; the same folder again reuses the same dialog.
TEST_F(ActionsTest, aFolderChosenForPurgeOrSalvageShowsItsDialogForThatServerAndPath) {
    login(alice);
    tvcTrayEngine& tray = engine();
    struct Case {
        const char* name;
        frmSelectBRDirBaseImpl* chooser;
        frmPurgeSalvageBaseImpl* dialog;
        krnPurgeSalvageEngine* engine;
    };
    // Purge runs before salvage, so the empty server name checked for salvage shows that purge's
    // choice did not reach the salvage engine.
    const Case cases[] = {
        {"purge", &tray.getPurgePathForm(), tray.getPurgeForm(), &tray.getPurgeEngine()},
        {"salvage", &tray.getSalvagePathForm(), tray.getSalvageForm(), &tray.getSalvageEngine()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.engine->getServerName().empty()) << "the other tool's choice does not reach this one";
        ModalLog modals;
        // The same folder is chosen twice. Both times the dialog shows with a launcher and the
        // engine holds the server and path. A single row the second time shows the list is
        // rebuilt, not appended to.
        for (int time = 0; time < 2; ++time) {
            emit c.chooser->onPathSelected("FS1", "DATA:sales");
            EXPECT_TRUE(c.dialog->isVisible());
            EXPECT_NE(launcherFor(c.dialog), nullptr);
            EXPECT_EQ(c.engine->getServerName(), "FS1");
            EXPECT_EQ(c.engine->getPath(), "DATA:sales");
            EXPECT_EQ(rowNames(c.dialog->getListView()), QStringList{"old.txt"});
        }
        EXPECT_TRUE(modals.seen.empty()) << modals.seen.front();
        c.dialog->hide();
    }
    logout("ACME");
}

TEST_F(ActionsTest, aPathThePurgeToolRefusesShowsTheErrorAndLeavesItsDialogHidden) {
    login(alice);
    ModalLog modals;
    // The bare path DATA lacks the DATA:folder form of the accepted paths. The purge tool refuses
    // it with an error dialog, its form stays hidden and no launcher is made.
    emit engine().getPurgePathForm().onPathSelected("FS1", "DATA");
    EXPECT_EQ(modals.seen, std::vector<std::string>{"error: INVALID DIRECTORY PATH"});
    EXPECT_FALSE(engine().getPurgeForm()->isVisible());
    EXPECT_EQ(launcherFor(engine().getPurgeForm()), nullptr) << "a failed opening starts no launcher";
    logout("ACME");
}

QStringList tabTitles(QWidget* dialog) {
    QStringList titles;
    auto* tabs = dialog->findChild<QTabWidget*>("TabWidget_Main");
    // The tab widget is looked up by object name; when there is none, the loop condition stops at
    // once and an empty list comes back.
    for (int i = 0; tabs != nullptr && i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

// Trustee rights and object properties each have a property tool of their own;
// only the trustee tool keeps the rights page alone.
TEST_F(ActionsTest, aChosenEntryOpensItsPropertyToolTrusteeRightsInRightsOnlyMode) {
    login(alice);
    tvcTrayEngine& tray = engine();
    ModalLog modals;

    // A file chosen for trustee rights opens that engine's property form in rights-only mode with
    // the rights tab alone, and hands the server and path to its property engine.
    emit tray.getTrusteeRightsPathForm().onPathSelected("FS1", "DATA:public/readme.txt");
    frmBREPropertyImpl* trustees = tray.getTrusteeRightsEngine().getPropertyForm();
    EXPECT_TRUE(trustees->isVisible());
    EXPECT_TRUE(trustees->isRightsOnlyMode());
    EXPECT_EQ(tabTitles(trustees), QStringList{"Tarvex Rights"});
    EXPECT_EQ(tray.getTrusteeRightsEngine().getkrnTEPropertyEngine()->getServerName(), "FS1");
    EXPECT_EQ(tray.getTrusteeRightsEngine().getkrnTEPropertyEngine()->getEntryPath(), "DATA:public/readme.txt");
    EXPECT_NE(launcherFor(trustees), nullptr);

    // The same file chosen for object properties opens a different form with both tabs, while the
    // trustee form stays open beside it.
    emit tray.getObjectPropertiesPathForm().onPathSelected("FS1", "DATA:public/readme.txt");
    frmBREPropertyImpl* properties = tray.getObjectPropertiesEngine().getPropertyForm();
    EXPECT_NE(properties, trustees);
    EXPECT_TRUE(properties->isVisible());
    EXPECT_FALSE(properties->isRightsOnlyMode());
    EXPECT_EQ(tabTitles(properties), (QStringList{"File Information", "Tarvex Rights"}));
    EXPECT_EQ(tray.getObjectPropertiesEngine().getkrnTEPropertyEngine()->getEntryPath(), "DATA:public/readme.txt");
    EXPECT_TRUE(trustees->isVisible()) << "both tools can be open at once";

    // A folder chosen for inherited rights opens its engine's rights filters form, with a
    // launcher, on that server and folder.
    emit tray.getInheritedRightsPathForm().onPathSelected("FS1", "DATA:public");
    frmRightsFiltersImpl* filters = tray.getInheritedRightsEngine().getRightsFiltersForm();
    EXPECT_TRUE(filters->isVisible());
    EXPECT_NE(launcherFor(filters), nullptr);
    EXPECT_EQ(tray.getInheritedRightsEngine().getkrnTEPropertyEngine()->getServerName(), "FS1");
    EXPECT_EQ(tray.getInheritedRightsEngine().getkrnTEPropertyEngine()->getEntryPath(), "DATA:public");

    // None of the three choices may raise a modal box.
    EXPECT_TRUE(modals.seen.empty()) << modals.seen.front();
    hideAll();
    logout("ACME");
}

} // namespace
