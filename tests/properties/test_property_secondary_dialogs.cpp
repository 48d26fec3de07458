// The inherited rights and filters, effective rights, space restriction and
// placeholder dialogs, each on the property engine of the simulated network.
#include "frmBREPropertyImpl.h"
#include "frmEffectiveRightsImpl.h"
#include "frmPropertiesEmptyImpl.h"
#include "frmRightsFiltersImpl.h"
#include "frmSpaceRestrictionsImpl.h"
#include "krnTEPropertyEngine.h"
#include "propertyTestSupport.h"
#include "returnKey.h"
#include "vkMessageBox.h"
#include "vkModal.h"
#include "vkSemaphoreCheckBox.h"
#include "vkTrusteeListView.h"
#include "vkTrusteeListViewItem.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using tvctest::child;
using tvctest::PropertyWorkstation;

// The object names of the eight filter boxes. Every loop over this list applies the same check to
// each box, so its order matters nowhere.
const char* const kFilterBoxes[] = {"vkSemaphoreCheckBox_Read",     "vkSemaphoreCheckBox_Erase",
                                    "vkSemaphoreCheckBox_Modify",   "vkSemaphoreCheckBox_AccessControl",
                                    "vkSemaphoreCheckBox_Write",    "vkSemaphoreCheckBox_Create",
                                    "vkSemaphoreCheckBox_FileScan", "vkSemaphoreCheckBox_Supervisor"};

// Reads the stored inherited rights mask through a fresh engine of its own, so the result is what
// the server holds, not what the open dialog shows.
std::uint16_t storedFilter(const std::string& entryPath) {
    krnTEPropertyEngine krn;
    krn.setServerName("FS1");
    krn.setEntryPath(entryPath);
    return krn.getInheritedRightsMask().getMask();
}

// Presses the message box's button with that text.
vkModal::Answer pressButton(const QString& text, QString* shownText = nullptr) {
    return [text, shownText](QDialog& dialog) {
        if (shownText != nullptr)
            *shownText = static_cast<QMessageBox&>(dialog).text();
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == text) {
                button->click();
                return;
            }
        ADD_FAILURE() << "no button " << text.toStdString();
        dialog.reject();
    };
}

// Drives the inherited rights and filters dialog through the station's engine, in the same steps
// the tray entry takes.
class RightsFiltersTest : public ::testing::Test {
protected:
    PropertyWorkstation station;
    frmRightsFiltersImpl* dialog = nullptr;

    // What the tray's inherited-rights entry does.
    void open(const std::string& entryPath) {
        // The form pointer is fetched again on every open; tests keep using it between opens.
        dialog = station.engine().getRightsFiltersForm();
        // Server and entry path go to the station's kernel engine before the form is shown, since
        // showing is when the entry is read.
        station.krn().setServerName("FS1");
        station.krn().setEntryPath(entryPath);
        station.engine().showRightsFiltersForm();
    }
    vkSemaphoreCheckBox* box(const char* name) { return child<vkSemaphoreCheckBox>(dialog, name); }
    QPushButton* button(const char* name) { return child<QPushButton>(dialog, name); }
    vkTrusteeListView* list() { return child<vkTrusteeListView>(dialog, "vkTrusteeListView_Trustees"); }
    // The row whose text starts with the trustee's name and shows the level.
    QTreeWidgetItem* row(const QString& trustee, const QString& level) {
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list()->topLevelItem(i);
            if (item->text(0).startsWith(trustee) && item->text(0).endsWith("[" + level + "]"))
                return item;
        }
        return nullptr;
    }
    // A click on the row's name, as the user selects it (with Ctrl added to the selection).
    void clickRow(QTreeWidgetItem* item, Qt::KeyboardModifiers modifiers = {}) {
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, modifiers,
                          QPoint(20, list()->visualItemRect(item).center().y()));
    }
};

// With no filter set, all eight boxes start checked, so Set All has nothing to do and Apply
// nothing to store; one cleared box enables both.
TEST_F(RightsFiltersTest, aClickedFilterBoxIsStoredByApply) {
    station.loginAdmin();
    open("DATA:public");
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Inherited Rights and Filters");
    EXPECT_EQ(button("PushButton_View")->text(), "View Trustees Below Directory");
    // Nothing filtered yet: every box checked, so only Clear All has something to do.
    for (const char* name : kFilterBoxes)
        EXPECT_TRUE(box(name)->isChecked()) << name;
    EXPECT_FALSE(button("PushButton_SetAll")->isEnabled());
    EXPECT_TRUE(button("PushButton_ClearAll")->isEnabled());
    EXPECT_FALSE(button("PushButton_Apply")->isEnabled());

    // The inner check box is clicked, as the user clicks it, rather than its state being set
    // directly.
    box("vkSemaphoreCheckBox_Write")->checkBox()->click();
    EXPECT_TRUE(button("PushButton_SetAll")->isEnabled());
    EXPECT_TRUE(button("PushButton_Apply")->isEnabled());
    button("PushButton_Apply")->click();

    // Apply writes the mask to the server: all rights except Write.
    EXPECT_EQ(storedFilter("DATA:public"), absRights::AllRights & ~absRights::Write);
    EXPECT_FALSE(button("PushButton_Apply")->isEnabled());
    // After Apply the dialog reads the filter back, and Write stays cleared there.
    EXPECT_FALSE(box("vkSemaphoreCheckBox_Write")->isChecked()) << "reloaded from the server";
}

// A failed opening must not carry the previous entry's state along. Each failing server call makes
// the second entry's opening fail after the first entry was shown. The dialog must then hold
// nothing that Apply or OK could write.
TEST_F(RightsFiltersTest, aFailedReadAsTheDialogOpensLeavesNothingOfThePreviousEntryToStore) {
    station.loginAdmin();
    {
        // A separate engine first stores a Read-only filter on the second entry, so any write of
        // the first entry's full filter would show.
        krnTEPropertyEngine krn;
        krn.setServerName("FS1");
        krn.setEntryPath("DATA:home/alice");
        krn.setInheritedRightsMask(absRights(absRights::Read));
    }
    // The rights test, the first read of an opening, and the filter, the last.
    for (const char* failing : {"getEffectiveRightsByPath", "getNSEntryInfo"}) {
        SCOPED_TRACE(failing);
        // The first entry is opened to fill the dialog with its full filter and its Team row, then
        // hidden.
        open("DATA:public");
        ASSERT_TRUE(box("vkSemaphoreCheckBox_Erase")->isChecked());
        ASSERT_NE(row("Team", "DATA:public\\"), nullptr);
        dialog->hide();

        // From here the named server call fails with the given code while the second entry opens.
        station.net().store().addFault(failing, 0x8801);
        {
            tvctest::ErrorDialogWatch errors;
            open("DATA:home/alice");
            // Exactly one error dialog is expected for the failed opening.
            EXPECT_EQ(errors.shown().count, 1);
        }
        EXPECT_EQ(row("Team", "DATA:public\\"), nullptr) << "a row of the entry shown before";
        // Every box and both bulk buttons are disabled, so the clicks below have nothing they may
        // change.
        for (const char* name : kFilterBoxes)
            EXPECT_FALSE(box(name)->isEnabled()) << name;
        EXPECT_FALSE(button("PushButton_SetAll")->isEnabled());
        EXPECT_FALSE(button("PushButton_ClearAll")->isEnabled());
        QCheckBox* erase = box("vkSemaphoreCheckBox_Erase")->checkBox();
        // The click lands 8 pixels from the left at mid-height, on the box's indicator, as a
        // user's click would.
        QTest::mouseClick(erase, Qt::LeftButton, {}, QPoint(8, erase->height() / 2));
        QTest::mouseClick(button("PushButton_Apply"), Qt::LeftButton);
        QTest::mouseClick(button("PushButton_Ok"), Qt::LeftButton);
        // The stored filter is still Read alone: neither Apply nor OK wrote anything.
        EXPECT_EQ(storedFilter("DATA:home/alice"), absRights::Read);
    }
}

// The focus must move through the boxes in the order of the rights: Read, Write, Erase, Create,
// Modify, FileScan, AccessControl, Supervisor. This differs from the order in kFilterBoxes.
TEST_F(RightsFiltersTest, tabMovesThroughTheFilterBoxesInTheOrderOfTheRights) {
    station.loginAdmin();
    open("DATA:public");
    dialog->activateWindow();
    // Focus and key events need an active window, so the test waits until the dialog is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    box("vkSemaphoreCheckBox_Read")->checkBox()->setFocus(Qt::TabFocusReason);
    QStringList order;
    for (int i = 0; i < 8; ++i) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // The focused widget is the inner check box, so its parent's object name identifies the
        // filter box; a widget without a parent is recorded as an empty name.
        order << (focused->parentWidget() != nullptr ? focused->parentWidget()->objectName() : QString());
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    EXPECT_EQ(order.join(' ').toStdString(),
              "vkSemaphoreCheckBox_Read vkSemaphoreCheckBox_Write vkSemaphoreCheckBox_Erase vkSemaphoreCheckBox_Create "
              "vkSemaphoreCheckBox_Modify vkSemaphoreCheckBox_FileScan vkSemaphoreCheckBox_AccessControl "
              "vkSemaphoreCheckBox_Supervisor");
}

// Clear All clears every box and disables itself, and one box checked again re-enables it. Set All
// checks all boxes and disables itself. OK then stores the filter and closes.
TEST_F(RightsFiltersTest, setAllAndClearAllFollowTheBoxes) {
    station.loginAdmin();
    open("DATA:public");
    button("PushButton_ClearAll")->click();
    for (const char* name : kFilterBoxes)
        EXPECT_FALSE(box(name)->isChecked()) << name;
    EXPECT_TRUE(button("PushButton_SetAll")->isEnabled());
    EXPECT_FALSE(button("PushButton_ClearAll")->isEnabled());
    box("vkSemaphoreCheckBox_Supervisor")->checkBox()->click();
    EXPECT_TRUE(button("PushButton_ClearAll")->isEnabled());
    button("PushButton_SetAll")->click();
    EXPECT_FALSE(button("PushButton_SetAll")->isEnabled());
    button("PushButton_Ok")->click();
    EXPECT_FALSE(dialog->isVisible());
    // OK stores the full mask, the same as having no filter.
    EXPECT_EQ(storedFilter("DATA:public"), absRights::AllRights);
}

// In the above view every row text carries " - [" and a level: the team at the folder, the
// administrator at the volume root.
TEST_F(RightsFiltersTest, theAboveViewNamesEachTrusteesLevelAndViewSwitchesAfterAsking) {
    station.loginAdmin();
    open("DATA:public");
    QStringList rows;
    for (int i = 0; i < list()->topLevelItemCount(); ++i)
        rows << list()->topLevelItem(i)->text(0);
    // Every row must match the filter, so the filtered list is as long as the whole.
    EXPECT_TRUE(rows.filter(" - [").size() == rows.size()) << rows.join('|').toStdString();
    EXPECT_FALSE(rows.filter(QRegularExpression("^Team.* - \\[DATA:public")).isEmpty()) << rows.join('|').toStdString();
    EXPECT_FALSE(rows.filter(QRegularExpression("^admin.* - \\[DATA:")).isEmpty()) << rows.join('|').toStdString();

    // An unstored change is asked about first; No drops it.
    box("vkSemaphoreCheckBox_Read")->checkBox()->click();
    QString question;
    {
        // The answer is in place only for this block. It records the question and presses No,
        // whose text carries the ampersand of its mnemonic.
        vkModal::ScopedAnswer answer(pressButton("&No", &question));
        button("PushButton_View")->click();
    }
    EXPECT_EQ(question, "Trustees have been changed. Apply changes ?");
    // No still switches to the below view and drops the change, so Apply is disabled and the
    // stored filter stays full.
    EXPECT_TRUE(dialog->isBelowMode());
    EXPECT_EQ(button("PushButton_View")->text(), "View Inherited Trustees Above Directory");
    EXPECT_FALSE(button("PushButton_Apply")->isEnabled());
    EXPECT_EQ(storedFilter("DATA:public"), absRights::AllRights) << "No stores nothing";
}

// A user without the right to change filters sees every box and every editing button disabled, and
// selecting a row does not enable Remove.
TEST_F(RightsFiltersTest, withoutAccessControlTheFilterCanOnlyBeLookedAt) {
    station.loginAlice();
    open("DATA:public");
    for (const char* name : kFilterBoxes)
        EXPECT_FALSE(box(name)->isEnabled()) << name;
    for (const char* name : {"PushButton_SetAll", "PushButton_ClearAll", "PushButton_Remove", "PushButton_Apply"})
        EXPECT_FALSE(button(name)->isEnabled()) << name;
    ASSERT_GT(list()->topLevelItemCount(), 0);
    list()->topLevelItem(0)->setSelected(true);
    EXPECT_FALSE(button("PushButton_Remove")->isEnabled());
}

// Remove may be enabled only when every selected row lies at a level where the user may change
// trustees. The update raises the user's rights at the home directory only, so that row alone
// enables Remove. The volume root's row, alone or together with it, does not. The root's row also
// has its Read flag disabled, so its rights cannot be edited either.
TEST_F(RightsFiltersTest, removeIsOfferedOnlyForRowsAtLevelsWhereTheUserHoldsAccessControl) {
    // Alice may change the trustees of her home, not those of the volume root.
    station.net().store().exec("UPDATE trustees SET rights = rights | 32 WHERE path = 'home/alice'");
    station.loginAlice();
    open("DATA:home/alice");
    QTreeWidgetItem* own = row("alice", "DATA:home\\alice\\");
    QTreeWidgetItem* root = row("admin", "DATA:");
    ASSERT_NE(own, nullptr);
    ASSERT_NE(root, nullptr);

    clickRow(root);
    EXPECT_FALSE(button("PushButton_Remove")->isEnabled()) << "the root's row";
    clickRow(own);
    EXPECT_TRUE(button("PushButton_Remove")->isEnabled()) << "her home's row";
    // Ctrl adds the root's row to the selection, and one unchangeable row is enough to disable
    // Remove.
    clickRow(root, Qt::ControlModifier);
    EXPECT_FALSE(button("PushButton_Remove")->isEnabled()) << "both rows";
    // Nor can any right of the root's row be changed.
    EXPECT_FALSE(static_cast<vkTrusteeListViewItem*>(root)->getTrusteeEntry().isFlagEnabled(absTrusteeEntry::Read));
}

// Apply writes one level at a time. The refused level is named in the single error, and the other
// level's change is stored. The dialog then reloads from the server, so the refused row is shown
// again and Apply has nothing left.
TEST_F(RightsFiltersTest, aPartlyFailedApplyStoresTheOtherLevelsNamesTheFailedOneAndReadsBack) {
    simnet::Store& store = station.net().store();
    store.exec("UPDATE trustees SET rights = rights | 32 WHERE path = 'home/alice'");
    // A second row for the same trustee is added one level up, at home, so there are two levels to
    // write.
    store.exec("INSERT INTO trustees(volume_id, path, object_id, rights) SELECT volume_id, 'home', object_id, 97 "
               "FROM trustees WHERE path = 'home/alice'");
    station.loginAlice();
    open("DATA:home/alice");
    // One row at her home and one at the directory above it go.
    clickRow(row("alice", "DATA:home\\alice\\"));
    // Ctrl-click adds the second row, and Remove takes both.
    clickRow(row("alice", "DATA:home\\"), Qt::ControlModifier);
    ASSERT_TRUE(button("PushButton_Remove")->isEnabled());
    QTest::mouseClick(button("PushButton_Remove"), Qt::LeftButton);
    ASSERT_EQ(row("alice", "DATA:home\\"), nullptr);

    // The server refuses the first level written, her home.
    store.addFault("setTrusteeEntryList", 0x89A8);
    tvctest::ShownError shown;
    {
        tvctest::ErrorDialogWatch errors;
        QTest::mouseClick(button("PushButton_Apply"), Qt::LeftButton);
        shown = errors.shown();
    }
    EXPECT_EQ(shown.count, 1);
    // The error names the refused level in brackets and not the stored one.
    EXPECT_NE(shown.description.find("[DATA:home\\alice]"), std::string::npos) << shown.description;
    EXPECT_EQ(shown.description.find("[DATA:home]"), std::string::npos) << shown.description;
    // No row is left at home, so that level's removal reached the server; the home directory's row
    // stays because its write was refused.
    EXPECT_EQ(store.scalar("SELECT count(*) FROM trustees WHERE path = 'home'").integer(), 0) << "stored";
    EXPECT_EQ(store.scalar("SELECT count(*) FROM trustees WHERE path = 'home/alice'").integer(), 1) << "refused";
    // What the server holds now is shown, and nothing is left to repeat.
    EXPECT_NE(row("alice", "DATA:home\\alice\\"), nullptr);
    EXPECT_EQ(row("alice", "DATA:home\\"), nullptr);
    EXPECT_FALSE(button("PushButton_Apply")->isEnabled());
}

// In the below view Apply writes each folder separately. When an administrator's change meanwhile
// takes the user's rights in docs away, only docs is refused and named. Drafts below it, where the
// user holds rights by an own assignment, and mail are stored.
TEST_F(RightsFiltersTest, aLevelBelowTheEntryThatRefusesTheStoreIsNamedAndTheOthersAreStored) {
    simnet::Store& store = station.net().store();
    // Alice may change the trustees of her home, of its two folders and of the drafts folder in docs
    // (where she holds her rights by an assignment of her own); the team has Read in each folder.
    const std::string home = store.volumeRoot("FS1", "DATA") + "/home/alice/";
    // The folders must exist on the simulated volume's disk as well as in the trustees table.
    std::filesystem::create_directories(home + "docs/drafts");
    std::filesystem::create_directories(home + "mail");
    store.exec("UPDATE trustees SET rights = rights | 32 WHERE path = 'home/alice'");
    store.exec("INSERT INTO trustees(volume_id, path, object_id, rights) SELECT volume_id, 'home/alice/docs/drafts', "
               "object_id, rights FROM trustees WHERE path = 'home/alice'");
    const std::vector<std::string> folders = {"home/alice/docs", "home/alice/docs/drafts", "home/alice/mail"};
    // Each folder gets a team row: ?1 is bound to the folder, and the team's object id is taken
    // from objects by its full name.
    for (const std::string& folder : folders)
        store.exec("INSERT INTO trustees(volume_id, path, object_id, rights) SELECT t.volume_id, ?1, o.id, 1 "
                   "FROM trustees t, objects o WHERE t.path = 'home/alice' AND o.full_name = 'Team.Sales.Acme'",
                   {folder});
    station.loginAlice();
    open("DATA:home/alice");
    // View switches to the trustees below the directory, where the folder rows appear.
    QTest::mouseClick(button("PushButton_View"), Qt::LeftButton);
    ASSERT_TRUE(dialog->isBelowMode());

    // The team gets Write in the three folders.
    for (const char* level :
         {"DATA:home\\alice\\docs\\", "DATA:home\\alice\\docs\\drafts\\", "DATA:home\\alice\\mail\\"}) {
        QTreeWidgetItem* item = row("Team", level);
        ASSERT_NE(item, nullptr) << level;
        // The click goes to the centre of the Write cell of the team's row; scrolling first brings
        // that cell's rectangle inside the viewport.
        const int column = vkTrusteeListViewItem::flagToColumn(absTrusteeEntry::Write);
        list()->scrollToItem(item);
        const QRect cell = list()->visualRect(list()->indexFromItem(item, column));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Three changed rows make Apply available.
    ASSERT_TRUE(button("PushButton_Apply")->isEnabled());

    // Meanwhile an administrator leaves Alice no more than Read in docs: the server refuses that folder,
    // and the drafts folder below it is still hers to change.
    store.exec("INSERT INTO trustees(volume_id, path, object_id, rights) SELECT volume_id, 'home/alice/docs', "
               "object_id, 1 FROM trustees WHERE path = 'home/alice'");
    // The insert above goes to the store behind the open dialog, which still shows the three
    // changes as allowed.
    tvctest::ShownError shown;
    {
        tvctest::ErrorDialogWatch errors;
        QTest::mouseClick(button("PushButton_Apply"), Qt::LeftButton);
        shown = errors.shown();
    }
    EXPECT_EQ(shown.count, 1);
    // The error carries the server's code, and its text names the refused folder in brackets.
    EXPECT_EQ(shown.code, 0x89A8);
    EXPECT_NE(shown.description.find("Trustees not stored at [DATA:home\\alice\\docs]: "), std::string::npos)
        << shown.description;
    // Neither drafts nor mail appears in the error, since both were stored.
    EXPECT_EQ(shown.description.find("drafts"), std::string::npos) << shown.description;
    EXPECT_EQ(shown.description.find("mail"), std::string::npos) << shown.description;
    // Reads the team's stored rights at a folder directly from the trustees table.
    const auto teamRights = [&](const std::string& folder) {
        return store
            .scalar("SELECT t.rights FROM trustees t JOIN objects o ON o.id = t.object_id "
                    "WHERE t.path = ?1 AND o.full_name = 'Team.Sales.Acme'",
                    {folder})
            .integer();
    };
    // docs keeps the rights the team had before; the two other folders now hold Read and Write.
    EXPECT_EQ(teamRights("home/alice/docs"), absRights::Read) << "refused";
    EXPECT_EQ(teamRights("home/alice/docs/drafts"), absRights::Read | absRights::Write) << "stored below the refusal";
    EXPECT_EQ(teamRights("home/alice/mail"), absRights::Read | absRights::Write) << "stored";
}

// Each case opens an entry, makes a trustee's row current and shows the effective rights form
// modally. The answer records all eight boxes, which must match that trustee's rights and be
// disabled, reads the labels and closes the form. Afterwards every row's mask must be as before.
TEST_F(RightsFiltersTest, currentEffectiveRightsShowTheTrusteesOwnRightsAtTheRowsPathAndChangeNoRow) {
    // The administrator (Supervisor on the whole volume) looks at other trustees' rows:
    // each row shows that trustee's rights, never the administrator's.
    struct Case {
        const char* entry;
        const char* trustee;
        std::vector<bool> rights; // S R W E C M F A
    };
    const Case cases[] = {
        {"DATA:public", "Team", {false, true, false, false, false, false, true, false}},
        {"DATA:home/alice", "alice", {false, true, true, true, true, true, true, false}},
        {"DATA:home/alice", "admin", {true, true, true, true, true, true, true, true}},
    };
    station.loginAdmin();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + c.trustee);
        open(c.entry);
        // The loop does not stop at a match, so the last row starting with the trustee's name is
        // chosen.
        int row = -1;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            if (list()->topLevelItem(i)->text(0).startsWith(c.trustee))
                row = i;
        ASSERT_GE(row, 0);
        list()->setCurrentItem(list()->topLevelItem(row));
        // The entries are copied before the form is shown, so any change to a row's rights would
        // show afterwards.
        const auto before = list()->getTrusteeEntries();

        std::vector<bool> shown;
        QString trustee, path;
        {
            vkModal::ScopedAnswer answer([&](QDialog& modal) {
                auto* rights = dynamic_cast<frmEffectiveRightsImpl*>(&modal);
                // An ASSERT inside the answer ends only the answer, not the test.
                ASSERT_NE(rights, nullptr);
                // The box order matches the S R W E C M F A order of the expected rights.
                for (const char* name :
                     {"checkBox_Supervisor", "checkBox_Read", "checkBox_Write", "checkBox_Erase", "checkBox_Create",
                      "checkBox_Modify", "checkBox_FileScan", "checkBox_AccessControl"}) {
                    shown.push_back(child<QCheckBox>(rights, name)->isChecked());
                    EXPECT_FALSE(child<QCheckBox>(rights, name)->isEnabled()) << name;
                }
                trustee = child<QLabel>(rights, "textLabel_TrusteeName")->text();
                path = child<QLabel>(rights, "textLabel_PathName")->text();
                child<QPushButton>(rights, "PushButton_Close")->click();
            });
            // showRightsForm shows the form modally; the scoped answer above closes it.
            dialog->showRightsForm();
        }
        EXPECT_EQ(shown, c.rights);
        EXPECT_TRUE(trustee.startsWith(c.trustee)) << trustee.toStdString();
        EXPECT_TRUE(path.startsWith("DATA:")) << path.toStdString();
        const auto after = list()->getTrusteeEntries();
        // Sizes are compared first because the loop below advances one iterator of after for each
        // element of before.
        ASSERT_EQ(after.size(), before.size());
        auto now = after.begin();
        for (const absTrusteeEntry& was : before)
            EXPECT_EQ((now++)->getRightsMask(), was.getRightsMask());
        // The dialog is hidden so the next case opens it afresh.
        dialog->hide();
    }
}

// The message box names the trustee and path of the current row and says whether the logged-in
// user may change the filter there: the administrator may, the other user may not.
TEST_F(RightsFiltersTest, propertiesTellWhetherTheUserMayChangeTheFilterAtTheRowsLevel) {
    struct Case {
        bool admin;
        const char* verdict;
    };
    for (const Case& c : {Case{true, "You have rights to modify Inherited rights at this level."},
                          Case{false, "You haven't rights to modify Inherited rights at this level."}}) {
        // Each case gets a fresh workstation, so the first case's login does not carry into the
        // second.
        PropertyWorkstation fresh;
        c.admin ? fresh.loginAdmin() : fresh.loginAlice();
        frmRightsFiltersImpl* rights = fresh.engine().getRightsFiltersForm();
        fresh.krn().setServerName("FS1");
        fresh.krn().setEntryPath("DATA:public");
        fresh.engine().showRightsFiltersForm();
        auto* view = child<vkTrusteeListView>(rights, "vkTrusteeListView_Trustees");
        ASSERT_GT(view->topLevelItemCount(), 0);
        view->setCurrentItem(view->topLevelItem(0));
        // The first entry of the list is taken to be the one for the first row, which was made
        // current.
        const absTrusteeEntry entry = view->getTrusteeEntries().front();
        QString message;
        {
            vkModal::ScopedAnswer answer(pressButton("&OK", &message));
            rights->showMsgBox();
        }
        // The expected text is "User:" and the name, a newline, "Path:" and the path, an empty
        // line, then the verdict.
        EXPECT_EQ(message, QString::fromStdString("User:" + entry.getUserName() + "\nPath:" + entry.getVolumePath() +
                                                  "\n\n" + c.verdict));
    }
}

// --- Space restriction dialog ---

class SpaceRestrictionTest : public ::testing::Test {
protected:
    PropertyWorkstation station;
    frmBREPropertyImpl* properties = nullptr;
    frmSpaceRestrictionsImpl* dialog = nullptr;

    // Opens the folder's properties as administrator, then the space restrictions form through the
    // folder page's button, as a user would.
    void SetUp() override {
        station.loginAdmin();
        properties = station.open("DATA:public");
        openRestrictions();
    }
    // An ASSERT here ends only this helper. The form pointer is fetched after the click, from the
    // engine that shows it.
    void openRestrictions() {
        child<QPushButton>(properties, "PushButton_SpaceRestrictions")->click();
        dialog = station.engine().getSpaceRestrictionsForm();
        ASSERT_TRUE(dialog->isVisible());
    }
    QLineEdit* input() { return child<QLineEdit>(dialog, "LineEdit_InputR"); }
    QRadioButton* radio(const char* name) { return child<QRadioButton>(dialog, name); }
    void ok() { child<QPushButton>(dialog, "PushButton_OK")->click(); }
    // Reads the folder's stored restriction through a fresh engine, independent of the dialog.
    absSpaceRestriction stored() {
        krnTEPropertyEngine krn;
        krn.setServerName("FS1");
        krn.setEntryPath("DATA:public");
        absSpaceRestriction restriction;
        krn.obtainSpaceRestriction(restriction);
        return restriction;
    }
    QString shownOnFolderPage() { return child<QLabel>(properties, "TextLabel_SpaceRestriction")->text(); }
};

// At first the folder has no restriction, and the input is disabled with a text in place of a
// number. A typed 2048 is stored as 2048 KB. The folder page shows it as 2048 / 1024 = "2.0 MB (2
// 048 KB)".
TEST_F(SpaceRestrictionTest, aSpecifiedRestrictionIsStoredAndShownOnTheFolderPage) {
    EXPECT_EQ(dialog->windowTitle(), "Tarvex Directory Space Restrictions");
    EXPECT_TRUE(radio("radioButton_NoR")->isChecked());
    EXPECT_FALSE(input()->isEnabled());
    EXPECT_EQ(input()->text(), "No Restriction");

    radio("radioButton_InputR")->click();
    EXPECT_TRUE(input()->isEnabled());
    input()->setText("2048");
    ok();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(stored().isUnlimited());
    EXPECT_EQ(stored().getMaxInKb(), 2048.0);
    EXPECT_EQ(shownOnFolderPage(), "2.0 MB (2 048 KB)");

    // The next showing reads it back.
    openRestrictions();
    // Reopened, the form selects the number option again and shows the stored number.
    EXPECT_TRUE(radio("radioButton_InputR")->isChecked());
    EXPECT_EQ(input()->text(), "2048");
    radio("radioButton_FullR")->click();
    EXPECT_EQ(input()->text(), "Full Restriction");
    EXPECT_FALSE(input()->isEnabled());
    // Switching back after Full Restriction restores the last number shown rather than the
    // option's text.
    radio("radioButton_InputR")->click();
    EXPECT_EQ(input()->text(), "2048") << "the restriction last shown";
}

// Typed text counts only with the number option. Choosing Full or No afterwards stores a full
// restriction or none. The folder page then shows "Full restriction" or "Unlimited".
TEST_F(SpaceRestrictionTest, noAndFullRestrictionIgnoreTheTypedText) {
    struct Case {
        const char* radio;
        bool unlimited, full;
        const char* shown;
    };
    for (const Case& c : {Case{"radioButton_FullR", false, true, "Full restriction"},
                          Case{"radioButton_NoR", true, false, "Unlimited"}}) {
        // Each case opens the form again, so it starts from the stored state.
        openRestrictions();
        radio("radioButton_InputR")->click();
        input()->setText("999");
        radio(c.radio)->click();
        ok();
        EXPECT_EQ(stored().isUnlimited(), c.unlimited) << c.radio;
        EXPECT_EQ(stored().isFullyLimited(), c.full) << c.radio;
        EXPECT_EQ(shownOnFolderPage(), c.shown) << c.radio;
    }
}

// Text that is empty, carries a unit, is negative or is not finite is refused with one error of
// code 0. The form stays open with the text untouched, and the server keeps no restriction.
TEST_F(SpaceRestrictionTest, aRestrictionThatIsNoUsableNumberIsRefusedAndNothingIsSent) {
    for (const char* typed : {"", "abc", "12kb", "-5", "nan", "inf"}) {
        radio("radioButton_InputR")->click();
        input()->setText(typed);
        // The watch is made inside the loop, so each input counts only its own error dialogs.
        tvctest::ErrorDialogWatch errors;
        ok();
        EXPECT_EQ(errors.shown().count, 1) << '"' << typed << '"';
        EXPECT_EQ(errors.shown().description, "Restriction must be a number") << typed;
        EXPECT_EQ(errors.shown().code, 0) << typed;
        EXPECT_TRUE(dialog->isVisible()) << typed;
        EXPECT_EQ(input()->text(), QString(typed)) << "the input stays as it was";
        EXPECT_TRUE(stored().isUnlimited()) << typed;
    }
    // Zero and fractions are numbers; the server keeps whole kilobytes.
    for (const char* typed : {"0", "2.5"}) {
        radio("radioButton_InputR")->click();
        input()->setText(typed);
        tvctest::ErrorDialogWatch errors;
        ok();
        EXPECT_EQ(errors.shown().count, 0) << typed;
        EXPECT_FALSE(dialog->isVisible()) << typed;
        EXPECT_FALSE(stored().isUnlimited()) << typed;
        // 2.5 may come back as 2 or 3 whole kilobytes; a tolerance of 0.5 accepts either.
        EXPECT_NEAR(stored().getMaxInKb(), QString(typed).toDouble(), 0.5) << typed;
        // OK closed the form, so it is opened again for the next input.
        openRestrictions();
    }
}

// Cancel drops the chosen full restriction: nothing is stored, and the next showing selects No
// Restriction again.
TEST_F(SpaceRestrictionTest, cancelSendsNothing) {
    radio("radioButton_FullR")->click();
    child<QPushButton>(dialog, "PushButton_Cancel")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(stored().isUnlimited());
    openRestrictions();
    EXPECT_TRUE(radio("radioButton_NoR")->isChecked());
}

// How the user leaves a dialog: a click on a button (which takes the focus), or Escape.
void leave(QDialog* dialog, const char* button) {
    // Without a button name, the Escape key goes to the widget with the focus, as when the user
    // presses it.
    if (button == nullptr)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else
        QTest::mouseClick(child<QPushButton>(dialog, button), Qt::LeftButton);
}

// Left with another restriction chosen and the focus moved on, by a click on Cancel or OK
// or by Escape, the dialog opened again with a click starts afresh: the stored restriction,
// and the keys with the widget its first showing gave them, so Return does again what it
// did the first time.
TEST_F(SpaceRestrictionTest, shownAgainAfterItWasLeftItStartsAfresh) {
    // At the first showing the form must take the keys. The name of the widget holding the focus
    // then is what every later showing must match.
    ASSERT_TRUE(tvctest::takesTheKeys(dialog));
    const std::string first = tvctest::focusName();
    // The cast gives the braced list one element type, const char*, so the null pointer can stand
    // for Escape.
    for (const char* button : {"PushButton_Cancel", static_cast<const char*>(nullptr), "PushButton_OK"}) {
        SCOPED_TRACE(button != nullptr ? button : "Escape");
        QRadioButton* full = radio("radioButton_FullR");
        // Clicked 6 pixels from the left at mid-height, on the radio button's indicator.
        QTest::mouseClick(full, Qt::LeftButton, {}, QPoint(6, full->height() / 2));
        ASSERT_TRUE(full->isChecked());
        // Tab moves the focus away, so a reopen that only left the focus where it was would fail
        // the focus check.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Only OK stores; after Cancel and Escape the restriction must still be unlimited.
        const bool stores = button != nullptr && std::string(button) == "PushButton_OK";
        leave(dialog, button);
        ASSERT_FALSE(dialog->isVisible());

        QTest::mouseClick(child<QPushButton>(properties, "PushButton_SpaceRestrictions"), Qt::LeftButton);
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_TRUE(tvctest::takesTheKeys(dialog)) << "the keys go to " << tvctest::focusName();
        EXPECT_EQ(tvctest::focusName(), first);
        EXPECT_EQ(stored().isFullyLimited(), stores);
        EXPECT_TRUE(radio(stores ? "radioButton_FullR" : "radioButton_NoR")->isChecked());
        // After OK stored a full restriction, it is set back to none and the form reopened, so the
        // next round starts as the first did.
        if (stores) {
            QRadioButton* none = radio("radioButton_NoR");
            QTest::mouseClick(none, Qt::LeftButton, {}, QPoint(6, none->height() / 2));
            ok();
            openRestrictions();
        }
    }
}

// The same for the inherited rights and filters: left with a filter box cleared and the
// focus moved on, it is opened again with the stored filter and the keys on its list.
TEST_F(RightsFiltersTest, shownAgainAfterItWasLeftItStartsAfresh) {
    station.loginAdmin();
    open("DATA:public");
    ASSERT_TRUE(tvctest::takesTheKeys(dialog));
    const std::string first = tvctest::focusName();
    for (const char* how : {"PushButton_Cancel", static_cast<const char*>(nullptr), "PushButton_Ok"}) {
        SCOPED_TRACE(how != nullptr ? how : "Escape");
        // Erase is cleared by a click on its indicator before Tab moves the focus on.
        QCheckBox* erase = box("vkSemaphoreCheckBox_Erase")->checkBox();
        QTest::mouseClick(erase, Qt::LeftButton, {}, QPoint(8, erase->height() / 2));
        ASSERT_FALSE(erase->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // This dialog's button is named PushButton_Ok, and only it stores the cleared box.
        const bool stores = how != nullptr && std::string(how) == "PushButton_Ok";
        leave(dialog, how);
        ASSERT_FALSE(dialog->isVisible());

        open("DATA:public");
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_TRUE(tvctest::takesTheKeys(dialog)) << "the keys go to " << tvctest::focusName();
        EXPECT_EQ(tvctest::focusName(), first);
        // Erase is still cleared after the reopen only if OK stored it.
        EXPECT_EQ(box("vkSemaphoreCheckBox_Erase")->isChecked(), !stores);
        // After a store, Erase is checked again and applied, so the filter is full once more.
        if (stores) {
            QCheckBox* again = box("vkSemaphoreCheckBox_Erase")->checkBox();
            QTest::mouseClick(again, Qt::LeftButton, {}, QPoint(8, again->height() / 2));
            QTest::mouseClick(button("PushButton_Apply"), Qt::LeftButton);
        }
    }
}

// --- Effective rights and placeholder dialogs on their own ---

TEST(EffectiveRightsDialog, showsTheEntryReadOnlyAndReplacesEverythingOnTheNextEntry) {
    // The form shows a hand-made entry on its own. With every right set, all eight boxes are
    // checked and disabled. The non-ASCII bytes in the name and path must reach the labels through
    // UTF-8 unchanged.
    frmEffectiveRightsImpl dialog(nullptr);
    absTrusteeEntry all;
    all.setUserName("J\xC3\xBCrgen");
    all.setVolumePath("DATA:\xC3\xA4rger");
    all.setRightsMask(absRights::AllRights | absRights::Supervisor);
    dialog.setTrusteeEntry(all);
    const QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
    // Exactly eight check boxes, one per right.
    ASSERT_EQ(boxes.size(), 8);
    for (QCheckBox* box : boxes) {
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    }
    EXPECT_EQ(child<QLabel>(&dialog, "textLabel_TrusteeName")->text(), QString::fromUtf8("J\xC3\xBCrgen"));
    EXPECT_EQ(child<QLabel>(&dialog, "textLabel_PathName")->text(), QString::fromUtf8("DATA:\xC3\xA4rger"));

    absTrusteeEntry none;
    // A default entry replaces everything: no box checked, an empty name and a mask of 0.
    dialog.setTrusteeEntry(none);
    for (QCheckBox* box : boxes)
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_TRUE(child<QLabel>(&dialog, "textLabel_TrusteeName")->text().isEmpty());
    EXPECT_EQ(dialog.getTrusteeEntry().getRightsMask(), 0);
    EXPECT_EQ(dialog.windowTitle(), "Current Effective Rights");
}

// Before any mode the label reads "Volume name:" with a small n; each mode then rewrites the title
// and all three texts.
TEST(PlaceholderDialog, entryAndVolumeModeReplaceEveryText) {
    frmPropertiesEmptyImpl dialog;
    EXPECT_EQ(dialog.windowTitle(), "Volume Properties");
    EXPECT_EQ(child<QLabel>(&dialog, "TextLabel_Path")->text(), "Volume name:");
    struct Case {
        bool volume;
        const char* name;
        const char *caption, *information, *label;
    };
    // The third case passes two entries joined by "*", with markup in one of them; the text must
    // appear exactly as given.
    for (const Case& c :
         {Case{false, "VOL:dir\\sub", "Entry Properties", "Information about entry", "Entry Name:"},
          Case{true, "VOL:", "Volume Properties", "Information about volume", "Volume Name:"},
          Case{false, "A:x*B:<b>y</b>", "Entry Properties", "Information about entry", "Entry Name:"}}) {
        // The conditional picks volume or entry mode for the case.
        c.volume ? dialog.setVolumeMode(c.name) : dialog.setEntryMode(c.name);
        EXPECT_EQ(dialog.windowTitle(), c.caption) << c.name;
        EXPECT_EQ(child<QLabel>(&dialog, "TextLabel_Information")->text(), c.information) << c.name;
        EXPECT_EQ(child<QLabel>(&dialog, "TextLabel_Path")->text(), c.label) << c.name;
        EXPECT_EQ(child<QLabel>(&dialog, "TextLabel_InfoValue")->text(), QString(c.name)) << c.name;
        // Plain-text format keeps markup in a name from being rendered.
        EXPECT_EQ(child<QLabel>(&dialog, "TextLabel_InfoValue")->textFormat(), Qt::PlainText) << c.name;
    }
    dialog.show();
    // OK hides the dialog.
    child<QPushButton>(&dialog, "PushButton_Ok")->click();
    EXPECT_FALSE(dialog.isVisible());
    // Equal minimum and maximum sizes give the dialog a fixed size.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "the user cannot resize it";
}

} // namespace
