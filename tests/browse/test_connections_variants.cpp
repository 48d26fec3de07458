// The connections dialog variants on a simulated workstation: detaching tree
// logins and connections for real, the connection chooser before mapping, the
// tree chooser before a password change, and the holders of these dialogs.
#include "ConnectionsView.h"
#include "absConnection.h"
#include "absTree.h"
#include "browseTestSupport.h"
#include "frmAllConnections.h"
#include "frmAllConnectionsHolder.h"
#include "frmChangePassImpl.h"
#include "frmMountImpl.h"
#include "frmSelectMountConnection.h"
#include "frmSelectSendToConsoleConnectionHolder.h"
#include "frmSelectSendToUserConnectionHolder.h"
#include "frmSelectTreeToChangePassword.h"
#include "frmSelectTreeToChangePasswordHolder.h"
#include "guiLoginEngine.h"
#include "guiMountEngine.h"
#include "krnOptionsEngine.h"
#include "lvConnectionItem.h"
#include "returnKey.h"
#include "vkMessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>
#include <vector>

namespace {

// The resource column from top to bottom, trees marked with a leading "*".
QStringList rows(frmConnectionsImpl& dialog) {
    ConnectionsView* view = dialog.connectionsView();
    QStringList texts;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        // Every top-level item is taken to be an lvConnectionItem. The cast is static, so an item
        // of another type would not be caught here.
        const absConnectionObject* record = static_cast<lvConnectionItem*>(view->topLevelItem(i))->getConnection();
        // typeid compares exact types: a record of a class derived from absTree would not get the
        // "*", and a row with no record never does.
        const bool tree = record != nullptr && typeid(*record) == typeid(absTree);
        // Column 1 holds the resource name, for example "ACME" becoming "*ACME" for a tree row.
        texts << (tree ? "*" : "") + view->topLevelItem(i)->text(1);
    }
    return texts;
}

void select(frmConnectionsImpl& dialog, const QString& row) {
    // An ASSERT in a void helper returns from the helper only. When the row is missing the calling
    // test goes on running without a selection and fails at its later checks.
    const int index = rows(dialog).indexOf(row);
    ASSERT_GE(index, 0) << row.toStdString();
    dialog.connectionsView()->setCurrentItem(dialog.connectionsView()->topLevelItem(index));
}

// findChild returns null when no push button has that object name, and the callers use the result
// without checking it.
QPushButton* button(QWidget& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(name);
}

// A login engine as the programs make it: with an options engine attached.
struct LoginEngine {
    // Members are built in declaration order, engine then options, and the body runs after both,
    // so the pointer handed to engine points at a built options object.
    LoginEngine() { engine.setkrnOptionsEngine(&options); }
    guiLoginEngine engine;
    krnOptionsEngine options;
};

// With everyone logged in there are two trees and three connections. Trees are listed first, and
// Set Primary is shown but disabled.
TEST(AllConnections, showsItsTextsAndListsTreesAboveConnections) {
    tvctest::BrowseWorkstation station;
    station.loginEveryone();
    LoginEngine login;
    frmAllConnections dialog(&login.engine);
    EXPECT_EQ(dialog.windowTitle(), "Tarvex Connections");
    EXPECT_EQ(dialog.findChild<QLabel*>("TextLabel_Info")->text(), "You are attached to the following:");
    EXPECT_EQ(button(dialog, "PushButton_Action")->text(), "Detach");
    EXPECT_EQ(dialog.getguiLoginEngine(), &login.engine);
    dialog.show();
    EXPECT_EQ(rows(dialog), QStringList({"*ACME", "*GLOBEX", "ACME-FS1", "GLOBEX-SRV", "ACME-FS2"}));
    EXPECT_TRUE(button(dialog, "pushButton_Primary")->isVisible());
    EXPECT_FALSE(button(dialog, "pushButton_Primary")->isEnabled());
}

// Each case starts from alice on ACME, grace on GLOBEX and the administrator on ACME-FS2 alone.
TEST(AllConnections, detachLogsOutOfThePickedRowAndShowsWhatRemains) {
    struct Case {
        const char* name;
        QString row;
        const char* answer; // the button pressed in the engine's question, or null for none
        std::function<void(tvctest::SimNet&)> prepare;
        QStringList after;
        int errorCode; // 0: no error dialog
    };
    // The declined and cancelled cases leave all five rows. Accepting removes the GLOBEX tree and
    // GLOBEX-SRV together. Detaching the ACME tree removes ACME-FS1 and ACME-FS2 as well. A logout
    // fault with code 0x8801 leaves every row and brings exactly one error dialog.
    const Case cases[] = {
        {"a server login", "ACME-FS2", nullptr, nullptr, {"*ACME", "*GLOBEX", "ACME-FS1", "GLOBEX-SRV"}, 0},
        {"a tree ends with its connections", "*ACME", nullptr, nullptr, {"*GLOBEX", "GLOBEX-SRV"}, 0},
        {"the tree's last connection, declined",
         "GLOBEX-SRV",
         "&No",
         nullptr,
         {"*ACME", "*GLOBEX", "ACME-FS1", "GLOBEX-SRV", "ACME-FS2"},
         0},
        {"the tree's last connection, cancelled",
         "GLOBEX-SRV",
         "&Cancel",
         nullptr,
         {"*ACME", "*GLOBEX", "ACME-FS1", "GLOBEX-SRV", "ACME-FS2"},
         0},
        {"the tree's last connection, accepted", "GLOBEX-SRV", "&Yes", nullptr, {"*ACME", "ACME-FS1", "ACME-FS2"}, 0},
        {"a failing logout",
         "ACME-FS2",
         nullptr,
         [](tvctest::SimNet& net) { net.store().addFault("LogoutFromFileServer", 0x8801); },
         {"*ACME", "*GLOBEX", "ACME-FS1", "GLOBEX-SRV", "ACME-FS2"},
         0x8801},
    };
    // Each case builds its own station, engines and dialog, so a detach in one case never changes
    // the network seen by the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tvctest::BrowseWorkstation station;
        station.loginEveryone();
        LoginEngine login;
        frmAllConnections dialog(&login.engine);
        dialog.show();
        select(dialog, c.row);
        // The fault is added after the dialog has listed its rows, so only the detach meets it.
        if (c.prepare)
            c.prepare(station.net());

        int questions = 0;
        tvctest::ShownError error;
        // Message boxes count as the engine's question and are answered by clicking the button
        // whose text equals c.answer. Every other modal dialog is taken for an error dialog,
        // counted and rejected.
        vkModal::ScopedAnswer answer([&](QDialog& shown) {
            if (auto* box = dynamic_cast<vkMessageBox*>(&shown)) {
                ++questions;
                EXPECT_EQ(box->windowTitle(), "Tarvex Service:");
                for (QAbstractButton* choice : box->buttons())
                    if (c.answer != nullptr && choice->text() == c.answer)
                        choice->click();
                return;
            }
            ++error.count;
            shown.reject();
        });
        button(dialog, "PushButton_Action")->click();
        // A question appears only in the cases that give an answer, all of them about a tree's
        // last connection.
        EXPECT_EQ(questions, c.answer != nullptr ? 1 : 0);
        EXPECT_EQ(error.count, c.errorCode != 0 ? 1 : 0);
        EXPECT_EQ(rows(dialog), c.after);
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
        // Hiding and showing again makes the dialog list the network afresh. The same rows then
        // prove the logout really happened and was not only a row taken out of the view.
        dialog.hide();
        dialog.show();
        EXPECT_EQ(rows(dialog), c.after) << "the list showed the network as it is";
    }
}

// A connection made to a server alone, without a login to its tree (as the map
// dialog's login with no tree makes it), carries no tree login: Detach closes it
// without asking about the tree.
TEST(AllConnections, aConnectionToAServerAloneIsDetachedWithoutAQuestion) {
    tvctest::BrowseWorkstation station;
    // The fourth argument is the tree and the fifth the server. Alice has tree ACME only, and
    // grace has server GLOBEX-SRV with no tree, matching the administrator's login on ACME-FS2
    // alone elsewhere.
    station.login("alice", "Sales.Acme", "alice123", "ACME", "");
    station.login("grace", "Research.Globex", "grace123", "", "GLOBEX-SRV");
    LoginEngine login;
    frmAllConnections dialog(&login.engine);
    dialog.show();
    // The window must be exposed before visualItemRect gives a row's place for the mouse click
    // below.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(rows(dialog), QStringList({"*ACME", "ACME-FS1", "GLOBEX-SRV"}));

    std::vector<QString> shown;
    // Every modal dialog is recorded and rejected, so any question or error shows up in shown.
    vkModal::ScopedAnswer answer([&](QDialog& box) {
        shown.push_back(box.windowTitle());
        box.reject();
    });
    ConnectionsView* view = dialog.connectionsView();
    const QRect row = view->visualItemRect(view->topLevelItem(rows(dialog).indexOf("GLOBEX-SRV")));
    // Clicking the middle of the row in the viewport selects it through the view's own mouse
    // handling, as a person would.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseClick(button(dialog, "PushButton_Action"), Qt::LeftButton);

    // The streamed message is only evaluated when the check fails, which is only when shown is not
    // empty, so front() has an element then.
    EXPECT_TRUE(shown.empty()) << shown.front().toStdString();
    EXPECT_EQ(rows(dialog), QStringList({"*ACME", "ACME-FS1"}));
    EXPECT_TRUE(dialog.isVisible());
}

// Detach from the keyboard, as a person goes down the list: a row chosen, Tab to Detach
// and Space. The list is read again without the row, Detach greys itself for a moment, and
// the keys stay with the list: Down chooses the next row, which Tab and Space detach in turn.
TEST(AllConnections, afterADetachTheKeysGoOnInTheList) {
    tvctest::BrowseWorkstation station;
    station.loginEveryone();
    LoginEngine login;
    frmAllConnections dialog(&login.engine);
    dialog.show();
    // The window must be active for keyboard focus and the Tab and Space clicks to reach its
    // widgets.
    ASSERT_TRUE(tvctest::activate(dialog));
    // Here no dialog may appear at all. Detaching ACME-FS2 or the GLOBEX tree asks nothing.
    vkModal::ScopedAnswer unexpected([](QDialog& shown) {
        ADD_FAILURE() << "unexpected " << shown.windowTitle().toStdString();
        shown.reject();
    });
    ConnectionsView* view = dialog.connectionsView();
    QPushButton* detach = button(dialog, "PushButton_Action");
    const QRect row = view->visualItemRect(view->topLevelItem(rows(dialog).indexOf("ACME-FS2")));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());

    ASSERT_TRUE(tvctest::tabTo(detach));
    QTest::keyClick(detach, Qt::Key_Space);
    ASSERT_EQ(rows(dialog), QStringList({"*ACME", "*GLOBEX", "ACME-FS1", "GLOBEX-SRV"}));
    // Focus returns to the widget named TarvexConnection after the list is refilled.
    EXPECT_EQ(tvctest::focusName(), "TarvexConnection");

    // From the rows left, Down moves to the second row, *GLOBEX. Detaching that tree also removes
    // GLOBEX-SRV, leaving *ACME and ACME-FS1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_TRUE(tvctest::tabTo(detach));
    QTest::keyClick(detach, Qt::Key_Space);
    EXPECT_EQ(rows(dialog), QStringList({"*ACME", "ACME-FS1"})) << "the second row, GLOBEX, goes";
}

TEST(AllConnections, withNothingListedTheActionCannotBePressed) {
    // No login is made here, so the list has no rows and nothing can be selected.
    tvctest::BrowseWorkstation station;
    LoginEngine login;
    frmAllConnections dialog(&login.engine);
    dialog.show();
    EXPECT_TRUE(rows(dialog).isEmpty());
    EXPECT_FALSE(button(dialog, "PushButton_Action")->isEnabled());
}

// The mount chooser lists connections without trees and hides Set Primary. Select hides the
// chooser and shows the mount form with the chosen server as the remote path.
TEST(MountConnectionChooser, listsConnectionsOnlyAndSelectOpensTheMapDialog) {
    tvctest::BrowseWorkstation station;
    station.loginEveryone();
    guiMountEngine engine;
    frmSelectMountConnection* chooser = engine.getSelectMountConnection();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->findChild<QLabel*>("TextLabel_Info")->text(),
              "If you want perform mount operation.\nYou should select connection from list\nand press Select button.");
    EXPECT_EQ(button(*chooser, "PushButton_Action")->text(), "Select");
    chooser->show();
    EXPECT_FALSE(button(*chooser, "pushButton_Primary")->isVisible());
    EXPECT_EQ(rows(*chooser), QStringList({"ACME-FS1", "GLOBEX-SRV", "ACME-FS2"}));

    select(*chooser, "GLOBEX-SRV");
    button(*chooser, "PushButton_Action")->click();
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_TRUE(engine.getMountForm()->isVisible());
    // The chosen connection's server is where the map dialog starts.
    EXPECT_EQ(engine.getMountForm()->findChild<QLineEdit*>("LineEdit_Remote")->text(), "\\\\GLOBEX-SRV\\");
    // The mount form is hidden before the engine that owns it leaves scope.
    engine.getMountForm()->hide();
}

TEST(TreeChooser, listsTreesOnlyUnderItsOwnCaption) {
    tvctest::BrowseWorkstation station;
    station.loginEveryone();
    LoginEngine login;
    frmSelectTreeToChangePassword chooser(&login.engine);
    EXPECT_EQ(chooser.windowTitle(), "Tarvex Tree Connections");
    EXPECT_EQ(chooser.findChild<QLabel*>("TextLabel_Info")->text(), "You are attached to the following:");
    EXPECT_EQ(button(chooser, "PushButton_Action")->text(), "Select");
    // The tree chooser turns connections off, so only the two trees are listed.
    EXPECT_FALSE(chooser.isShowConnections());
    chooser.show();
    EXPECT_EQ(rows(chooser), QStringList({"*ACME", "*GLOBEX"}));
    EXPECT_TRUE(button(chooser, "pushButton_Primary")->isVisible());

    // The chosen tree goes to the login engine's change-password dialog, which opens on it.
    select(chooser, "*GLOBEX");
    QTest::mouseClick(button(chooser, "PushButton_Action"), Qt::LeftButton);
    // The change-password dialog comes from the login engine the chooser was built with, and it
    // opens on the selected tree.
    frmChangePassImpl* change = login.engine.getfrmChangePassImpl();
    EXPECT_TRUE(change->isVisible());
    EXPECT_EQ(change->getTree().getTreeName(), "GLOBEX");
    EXPECT_FALSE(chooser.isVisible());
    change->hide();
}

// Each get on a fresh, empty holder must throw a bcpException with code -777, a description naming
// the member checked and that holder's own revision string.
TEST(ConnectionsDialogHolders, anEmptyHolderAssertsNamingItsMember) {
    struct Case {
        std::function<void()> get;
        const char* description;
        const char* revision;
    };
    const Case cases[] = {
        {[] { frmAllConnectionsHolder().getfrmAllConnections(); }, "Assertion: this->m_pfrmAllConnections != __null",
         "$Revision: 2982 $"},
        {[] { frmSelectTreeToChangePasswordHolder().getfrmSelectTreeToChangePassword(); },
         "Assertion: this->m_pfrmSelectTreeToChangePassword != __null", "Undefined"},
        {[] { frmSelectSendToConsoleConnectionHolder().getfrmSelectSendToConsoleConnection(); },
         "Assertion: this->m_pfrmSelectSendToConsoleConnection != __null", "$Revision: 2181 $"},
        {[] { frmSelectSendToUserConnectionHolder().getfrmSelectSendToUserConnection(); },
         "Assertion: this->m_pfrmSelectSendToUserConnection != __null", "$Revision: 2181 $"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        try {
            // The temporary holder is never given a dialog, so ADD_FAILURE is reached only when
            // get returns without throwing.
            c.get();
            ADD_FAILURE() << "no exception";
        } catch (const bcpException& e) {
            EXPECT_EQ(e.getCode(), -777);
            EXPECT_EQ(e.getDescription(), c.description);
            EXPECT_EQ(e.getRepositoryVersion(), c.revision);
        }
    }
    // The dialog's engines read the user's settings: a home of the test's own, not the real one.
    tvctest::TempDir home;
    tvctest::ScopedEnv homeEnv("HOME", home.path().c_str());
    LoginEngine login;
    frmAllConnections dialog(&login.engine);
    frmAllConnectionsHolder holder;
    // A holder reports a dialog attached only after setfrmAllConnections, and get then returns
    // that same pointer.
    EXPECT_FALSE(holder.isfrmAllConnectionsAttached());
    holder.setfrmAllConnections(&dialog);
    EXPECT_TRUE(holder.isfrmAllConnectionsAttached());
    EXPECT_EQ(holder.getfrmAllConnections(), &dialog);
}

} // namespace
