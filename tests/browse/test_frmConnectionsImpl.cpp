// The connections dialog base against a simulated workstation on the sample
// network, with a subclass whose action records what it was given.
#include "ConnectionsView.h"
#include "absConnection.h"
#include "absTree.h"
#include "browseTestSupport.h"
#include "frmConnectionsImpl.h"
#include "lvConnectionItem.h"
#include "simnetStore.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <optional>
#include <typeinfo>

namespace {

// The dialog counts calls to onAction and records whether the wait cursor was on, together with
// the name of the selected record. It throws the stored failure only after recording, so failing
// runs are counted too.
class RecordingDialog : public frmConnectionsImpl {
public:
    int actions = 0;
    bool actionUnderWaitCursor = false;
    std::string chosen; // tree or server name of the record the action saw
    std::optional<bcpException> failure;

protected:
    void onAction() override {
        ++actions;
        // overrideCursor returns the top of the application's override cursor stack, or null when
        // none is set.
        const QCursor* cursor = QApplication::overrideCursor();
        actionUnderWaitCursor = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
        absConnectionObject* record = connectionsView()->getSelectedConnection();
        // Trees are tried before connections. A record that is neither, or a null one, leaves
        // chosen as the previous action set it.
        if (auto* tree = dynamic_cast<absTree*>(record))
            chosen = tree->getTreeName();
        else if (auto* connection = dynamic_cast<absConnection*>(record))
            chosen = connection->getServer();
        if (failure)
            throw *failure;
    }
};

QPushButton* button(QWidget& dialog, const char* name) {
    auto* found = dialog.findChild<QPushButton*>(name);
    // Unlike the plain lookup, a missing button is reported here by name, though null is still
    // returned to the caller.
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The resource column from top to bottom, trees marked with a leading "*".
QStringList rows(frmConnectionsImpl& dialog) {
    ConnectionsView* view = dialog.connectionsView();
    QStringList texts;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        const absConnectionObject* record = static_cast<lvConnectionItem*>(view->topLevelItem(i))->getConnection();
        // As in the row listing, only records of exactly absTree get the "*".
        const bool tree = record != nullptr && typeid(*record) == typeid(absTree);
        texts << (tree ? "*" : "") + view->topLevelItem(i)->text(1);
    }
    return texts;
}

// station is declared before dialog, so it is built first and destroyed after the dialog.
class ConnectionsDialogTest : public ::testing::Test {
protected:
    // Alice's login gives tree ACME and connection ACME-FS1, and grace's gives GLOBEX and
    // GLOBEX-SRV.
    void loginAlice() { station.login("alice", "Sales.Acme", "alice123", "ACME", ""); }
    void loginGrace() { station.login("grace", "Research.Globex", "grace123", "GLOBEX", ""); }

    tvctest::BrowseWorkstation station;
    RecordingDialog dialog;
};

TEST_F(ConnectionsDialogTest, startsWithTheFormsTextsAndBothButtonsDisabled) {
    EXPECT_EQ(dialog.windowTitle(), "Tarvex Connections");
    EXPECT_EQ(dialog.objectName(), "frmConnections");
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    // Only lower bounds are checked, so the form may grow its minimum size without breaking the
    // test.
    EXPECT_GE(dialog.minimumWidth(), 745);
    EXPECT_GE(dialog.minimumHeight(), 531);
    EXPECT_EQ(dialog.findChild<QLabel*>("TextLabel_Availabel_Connections")->text(), "Available Connections:");
    EXPECT_EQ(button(dialog, "Push_Button_Refresh")->text(), "&Refresh");
    EXPECT_EQ(button(dialog, "PushButton_Action")->text(), "&Select");
    EXPECT_EQ(button(dialog, "PushButton_Close")->text(), "&Close");
    EXPECT_FALSE(button(dialog, "PushButton_Action")->isEnabled());
    EXPECT_FALSE(button(dialog, "pushButton_Primary")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QLabel*>("PixmapLabel_LogoBox")->pixmap().isNull());
    EXPECT_TRUE(dialog.isShowConnections());
    EXPECT_FALSE(dialog.isShowTrees());

    dialog.setInfoText("Choose a connection to detach");
    dialog.setActionButtonText("&Detach");
    EXPECT_EQ(dialog.findChild<QLabel*>("TextLabel_Info")->text(), "Choose a connection to detach");
    EXPECT_EQ(button(dialog, "PushButton_Action")->text(), "&Detach");
}

// Which rows a refill lists for each choice of the two flags.
TEST_F(ConnectionsDialogTest, theFlagsChooseTreesConnectionsOrBothWithTreesFirst) {
    loginAlice();
    loginGrace();
    struct Case {
        bool connections, trees;
        QStringList rows;
    };
    const Case cases[] = {
        {true, false, {"ACME-FS1", "GLOBEX-SRV"}},
        {false, true, {"*ACME", "*GLOBEX"}},
        {true, true, {"*ACME", "*GLOBEX", "ACME-FS1", "GLOBEX-SRV"}},
        {false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "connections " << c.connections << " trees " << c.trees);
        dialog.setShowConnections(c.connections);
        dialog.setShowTrees(c.trees);
        // Each show refills the list under the flags set just before it, and hide lets the next
        // case show again.
        dialog.show();
        EXPECT_EQ(rows(dialog), c.rows);
        // The action is enabled exactly when the refill listed a row. With both flags off the list
        // is empty and the action stays disabled.
        EXPECT_EQ(button(dialog, "PushButton_Action")->isEnabled(), !c.rows.isEmpty());
        dialog.hide();
    }
}

TEST_F(ConnectionsDialogTest, everyShowingAndRefreshListsTheConnectionsOfThatMoment) {
    dialog.setShowTrees(true);
    dialog.show();
    EXPECT_TRUE(rows(dialog).isEmpty());
    EXPECT_FALSE(button(dialog, "PushButton_Action")->isEnabled());

    loginAlice();
    // A login made while the dialog is open does not change the list until the next show or
    // Refresh.
    EXPECT_TRUE(rows(dialog).isEmpty()) << "nothing updates the list by itself";
    dialog.hide();
    dialog.show();
    EXPECT_EQ(rows(dialog), QStringList({"*ACME", "ACME-FS1"}));
    EXPECT_TRUE(button(dialog, "PushButton_Action")->isEnabled());

    loginGrace();
    dialog.hide();
    // showNormal refills the list just as show does.
    dialog.showNormal();
    EXPECT_EQ(rows(dialog), QStringList({"*ACME", "*GLOBEX", "ACME-FS1", "GLOBEX-SRV"}));

    // The server-only administrator login appears after Refresh, below the other connections.
    station.login("admin", "Acme", "acme-admin", "", "ACME-FS2");
    button(dialog, "Push_Button_Refresh")->click();
    EXPECT_EQ(rows(dialog), QStringList({"*ACME", "*GLOBEX", "ACME-FS1", "GLOBEX-SRV", "ACME-FS2"}));
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ConnectionsDialogTest, theActionButtonFollowsTheSelectionAndActsOnTheSelectedRow) {
    loginAlice();
    loginGrace();
    dialog.setShowTrees(true);
    dialog.show();
    QPushButton* action = button(dialog, "PushButton_Action");
    ConnectionsView* view = dialog.connectionsView();
    ASSERT_TRUE(action->isEnabled());

    view->clearSelection();
    EXPECT_FALSE(action->isEnabled());
    // Row 3 is GLOBEX-SRV in the order *ACME, *GLOBEX, ACME-FS1, GLOBEX-SRV.
    view->setCurrentItem(view->topLevelItem(3));
    EXPECT_TRUE(action->isEnabled());

    action->click();
    EXPECT_EQ(dialog.actions, 1);
    EXPECT_TRUE(dialog.actionUnderWaitCursor);
    EXPECT_EQ(dialog.chosen, "GLOBEX-SRV");
    // The wait cursor is on during the action and removed once it returns.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    view->setCurrentItem(view->topLevelItem(0));
    action->click();
    EXPECT_EQ(dialog.actions, 2);
    EXPECT_EQ(dialog.chosen, "ACME");

    // Set Primary offers nothing: disabled but visible, and its slot changes nothing.
    EXPECT_FALSE(button(dialog, "pushButton_Primary")->isEnabled());
    EXPECT_TRUE(button(dialog, "pushButton_Primary")->isVisible());
    // The slot is called directly because the disabled button cannot be clicked. The row count
    // stays at four.
    dialog.pushButton_Primary_clicked();
    EXPECT_EQ(rows(dialog).size(), 4);
    dialog.hideSetPrimaryButton();
    EXPECT_FALSE(button(dialog, "pushButton_Primary")->isVisible());

    button(dialog, "PushButton_Close")->click();
    EXPECT_FALSE(dialog.isVisible());
    // Close hides the dialog without running the action again.
    EXPECT_EQ(dialog.actions, 2);
}

TEST_F(ConnectionsDialogTest, aFailingActionIsShownWithoutTheWaitCursorAndTheDialogStays) {
    loginAlice();
    dialog.show();
    dialog.failure = bcpException("The connection cannot be cleared", 0x8801, __FILE__, __LINE__, "test");
    tvctest::ErrorDialogWatch errors;

    button(dialog, "PushButton_Action")->click();
    EXPECT_EQ(dialog.actions, 1);
    EXPECT_EQ(errors.shown().count, 1);
    EXPECT_EQ(errors.shown().description, "The connection cannot be cleared");
    EXPECT_EQ(errors.shown().parent, &dialog);
    // The error dialog is shown with the arrow cursor, after the wait cursor is removed.
    EXPECT_TRUE(errors.shown().arrowCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialog.isVisible());
    // A failing action leaves the list as it was and does not close the dialog.
    EXPECT_EQ(rows(dialog), QStringList({"ACME-FS1"}));
}

// Trees are listed before connections, so a failure of the connection listing
// leaves the trees, the first of them selected.
TEST_F(ConnectionsDialogTest, aListingFailureIsShownAndTheDialogKeepsWhatWasListed) {
    loginAlice();
    dialog.setShowTrees(true);
    tvctest::ErrorDialogWatch errors;

    // The fault hits the connection listing, which runs after the trees, so the ACME row already
    // listed stays.
    station.net().store().addFault("getConnectedReferences", 0x8801);
    dialog.show();
    EXPECT_EQ(errors.shown().count, 1);
    EXPECT_EQ(errors.shown().code, 0x8801);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(rows(dialog), QStringList({"*ACME"}));
    EXPECT_EQ(dialog.connectionsView()->currentItem(), dialog.connectionsView()->topLevelItem(0));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    button(dialog, "Push_Button_Refresh")->click();
    // The fault hits only the first listing: this Refresh lists both rows without another error.
    EXPECT_EQ(errors.shown().count, 1);
    EXPECT_EQ(rows(dialog), QStringList({"*ACME", "ACME-FS1"}));

    // A new fault with a different code fails the next Refresh the same way and cuts the list back
    // to the trees.
    station.net().store().addFault("getConnectedReferences", 0x8802);
    button(dialog, "Push_Button_Refresh")->click();
    EXPECT_EQ(errors.shown().count, 2);
    EXPECT_EQ(errors.shown().code, 0x8802);
    EXPECT_EQ(rows(dialog), QStringList({"*ACME"}));
    EXPECT_EQ(dialog.connectionsView()->currentItem(), dialog.connectionsView()->topLevelItem(0));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ConnectionsDialogLifetime, destroyingWritesItsTraceLine) {
    tvctest::TraceCapture trace;
    { frmConnectionsImpl dialog; }
    // Destroying the dialog must write its trace line exactly once.
    EXPECT_EQ(trace.matching("Destroy Instance of frmConnectionsImpl").size(), 1u);
}

} // namespace
