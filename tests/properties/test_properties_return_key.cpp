// Return on a focused button of the rights question and of the property dialog:
// the focus reaches the button by Tab, and Return does what the button says,
// never what the default would do.
#include "frmBREPropertyImpl.h"
#include "frmRightsFiltersImpl.h"
#include "krnTEPropertyEngine.h"
#include "propertyTestSupport.h"
#include "returnKey.h"
#include "vkModal.h"
#include "vkSemaphoreCheckBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

using tvctest::child;
using tvctest::PropertyWorkstation;
using tvctest::returnOn;

std::uint16_t storedFilter(const std::string& entryPath) {
    krnTEPropertyEngine krn;
    krn.setServerName("FS1");
    krn.setEntryPath(entryPath);
    return krn.getInheritedRightsMask().getMask();
}

// The rights dialog of DATA:public, shown to admin.
frmRightsFiltersImpl* showRightsOfPublic(PropertyWorkstation& station) {
    station.loginAdmin();
    frmRightsFiltersImpl* dialog = station.engine().getRightsFiltersForm();
    station.krn().setServerName("FS1");
    station.krn().setEntryPath("DATA:public");
    station.engine().showRightsFiltersForm();
    return dialog;
}

// "Trustees have been changed. Apply changes ?": Yes, its default, would store the
// changed filter; No, focused, drops it.
TEST(RightsQuestionReturnKey, returnOnNoStoresNothing) {
    PropertyWorkstation station;
    frmRightsFiltersImpl* dialog = showRightsOfPublic(station);
    ASSERT_TRUE(dialog->isVisible());
    child<vkSemaphoreCheckBox>(dialog, "vkSemaphoreCheckBox_Read")->checkBox()->click();

    tvctest::KeyedBoxes boxes({"&No"});
    child<QPushButton>(dialog, "PushButton_View")->click();

    EXPECT_EQ(boxes.texts, QStringList{"Trustees have been changed. Apply changes ?"});
    EXPECT_EQ(boxes.defaults, QStringList{"&Yes"});
    EXPECT_EQ(boxes.clicked, QStringList{"&No"});
    EXPECT_TRUE(dialog->isBelowMode());
    EXPECT_EQ(storedFilter("DATA:public"), absRights::AllRights) << "No stores nothing";
}

// The rights dialog names no default, so its first button (View) is the one Return in
// its list or filter boxes presses, as it always was; a focused button takes Return itself.
TEST(RightsDialogReturnKey, aFocusedButtonTakesReturnAndReturnInTheListPressesTheFirst) {
    PropertyWorkstation station;
    frmRightsFiltersImpl* dialog = showRightsOfPublic(station);
    ASSERT_TRUE(tvctest::activate(*dialog));
    vkModal::ScopedAnswer closeModal([](QDialog& shown) { shown.reject(); });
    child<vkSemaphoreCheckBox>(dialog, "vkSemaphoreCheckBox_Write")->checkBox()->click();
    EXPECT_EQ(returnOn(child<QPushButton>(dialog, "PushButton_Apply")), QStringList{"PushButton_Apply"});
    EXPECT_EQ(storedFilter("DATA:public"), absRights::AllRights & ~absRights::Write);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isBelowMode());

    auto* list = child<QWidget>(dialog, "vkTrusteeListView_Trustees");
    QWidget* focus = list->focusProxy() != nullptr ? list->focusProxy() : list;
    ASSERT_TRUE(tvctest::tabTo(focus));
    tvctest::ClickedButtons clicked(*dialog);
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_EQ(clicked.names(), QStringList{"PushButton_View"});
    EXPECT_TRUE(dialog->isBelowMode());
}

// Set All and Clear All grey themselves by their own press: the focus goes back to the
// filter, never to the other one (nor, after Clear All, to OK), so Return pressed again
// neither undoes the press nor stores it unasked.
TEST(RightsDialogReturnKey, setAllOrClearAllPressedAgainByReturnPressesNoOtherButton) {
    struct Case {
        const char* button;
        std::function<void(frmRightsFiltersImpl*)> prepare;
    };
    const Case cases[] = {
        {"PushButton_SetAll",
         [](frmRightsFiltersImpl* d) {
             QCheckBox* write = child<vkSemaphoreCheckBox>(d, "vkSemaphoreCheckBox_Write")->checkBox();
             QTest::mouseClick(write, Qt::LeftButton, {}, QPoint(8, write->height() / 2));
         }},
        {"PushButton_ClearAll", [](frmRightsFiltersImpl*) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        PropertyWorkstation station;
        frmRightsFiltersImpl* dialog = showRightsOfPublic(station);
        ASSERT_TRUE(tvctest::activate(*dialog));
        c.prepare(dialog);
        vkModal::ScopedAnswer closeModal([](QDialog& shown) { shown.reject(); });
        EXPECT_EQ(returnOn(child<QPushButton>(dialog, c.button)), QStringList{c.button});
        ASSERT_FALSE(child<QPushButton>(dialog, c.button)->isEnabled());
        tvctest::ClickedButtons clicked(*dialog);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const QStringList pressed = clicked.names();
        EXPECT_FALSE(pressed.contains("PushButton_SetAll") || pressed.contains("PushButton_ClearAll") ||
                     pressed.contains("PushButton_Ok"))
            << pressed.join(",").toStdString();
        EXPECT_EQ(storedFilter("DATA:public"), absRights::AllRights) << "a filter was stored unasked";
    }
}

// Chooses the trustee's row by a click on it.
void clickRow(QTreeWidget* list, const QString& trustee) {
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->text(0).startsWith(trustee)) {
            const QRect cell = list->visualItemRect(list->topLevelItem(row));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, cell.center().y()));
            return;
        }
    ADD_FAILURE() << "no row of " << trustee.toStdString();
}

// Remove of the rights dialog greys itself once its trustee is gone: the keys stay with the
// trustee list, so a Space meant for the list never turns off a right of the filter beside it,
// which OK would then store unasked.
TEST(RightsDialogReturnKey, afterRemoveTheKeysStayWithTheTrusteeList) {
    PropertyWorkstation station;
    frmRightsFiltersImpl* dialog = showRightsOfPublic(station);
    ASSERT_TRUE(tvctest::activate(*dialog));
    vkModal::ScopedAnswer closeModal([](QDialog& shown) { shown.reject(); });
    auto* list = child<QTreeWidget>(dialog, "vkTrusteeListView_Trustees");
    const int before = list->topLevelItemCount();
    clickRow(list, "Team");

    EXPECT_EQ(returnOn(child<QPushButton>(dialog, "PushButton_Remove")), QStringList{"PushButton_Remove"});
    EXPECT_EQ(list->topLevelItemCount(), before - 1);
    EXPECT_EQ(tvctest::focusName(), "vkTrusteeListView_Trustees");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(child<vkSemaphoreCheckBox>(dialog, "vkSemaphoreCheckBox_Read")->checkBox()->isChecked());

    QTest::mouseClick(child<QPushButton>(dialog, "PushButton_Ok"), Qt::LeftButton);
    EXPECT_EQ(storedFilter("DATA:public"), absRights::AllRights) << "a right was taken from the filter unasked";
}

// The property dialog's trustees, shown on their page.
QTreeWidget* showTrustees(frmBREPropertyImpl* dialog) {
    auto* list = child<QTreeWidget>(dialog, "TrusteeListView");
    auto* tabs = child<QTabWidget>(dialog, "TabWidget_Main");
    for (int index = 0; index < tabs->count(); ++index)
        if (tabs->widget(index)->isAncestorOf(list))
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
    EXPECT_TRUE(list->isVisible());
    return list;
}

// Remove greys itself once its rows are gone: the keys stay with the trustee list, where
// Space chooses the row it shows as current for the next Remove, never the button beside it.
TEST(PropertyDialogReturnKey, twoTrusteesRemovedInARowFromTheKeyboard) {
    PropertyWorkstation station;
    // Alice beside the group on DATA:public.
    station.net().store().exec("INSERT INTO trustees(volume_id, path, object_id, rights) SELECT volume_id, "
                               "'public', o.id, 65 FROM trustees, objects o WHERE path = 'public' AND o.name = "
                               "'alice'");
    station.loginAdmin();
    frmBREPropertyImpl* dialog = station.open("DATA:public");
    ASSERT_TRUE(tvctest::activate(*dialog));
    vkModal::ScopedAnswer closeModal([](QDialog& shown) { shown.reject(); });
    QTreeWidget* list = showTrustees(dialog);
    const int before = list->topLevelItemCount();
    ASSERT_GE(before, 2);
    auto* remove = child<QPushButton>(dialog, "PushButton_Remove");
    clickRow(list, "Team");

    EXPECT_EQ(returnOn(remove), QStringList{"PushButton_Remove"});
    EXPECT_EQ(list->topLevelItemCount(), before - 1);
    EXPECT_EQ(tvctest::focusName(), "TrusteeListView");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(returnOn(remove), QStringList{"PushButton_Remove"});
    EXPECT_EQ(list->topLevelItemCount(), before - 2);
    EXPECT_FALSE(station.engine().getRightsFiltersForm()->isVisible());
}

// Apply greys itself once the changes are stored: the keys go to the page tabs, for one
// entry as for several, never to a box or button of the page, which the next Space would
// toggle or press.
TEST(PropertyDialogReturnKey, afterApplyTheKeysGoToThePageTabs) {
    struct Case {
        const char* name;
        const char* entries;
        std::function<void(frmBREPropertyImpl*)> edit;
    };
    const Case cases[] = {
        {"a folder's attribute", "DATA:public",
         [](frmBREPropertyImpl* d) {
             d->findChild<QTabWidget*>("TabWidget_Main")->setCurrentWidget(d->getFolderPage());
             auto* hidden = child<QCheckBox>(d, "CheckBox_Hidden_Folder");
             QTest::mouseClick(hidden, Qt::LeftButton, {}, QPoint(8, hidden->height() / 2));
         }},
        {"the trustees of two folders", "DATA:public*DATA:sales",
         [](frmBREPropertyImpl* d) {
             clickRow(showTrustees(d), "Team");
             EXPECT_EQ(returnOn(child<QPushButton>(d, "PushButton_Remove")), QStringList{"PushButton_Remove"});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PropertyWorkstation station;
        station.loginAdmin();
        frmBREPropertyImpl* dialog = station.open(c.entries);
        ASSERT_TRUE(tvctest::activate(*dialog));
        vkModal::ScopedAnswer closeModal([](QDialog& shown) { shown.reject(); });
        c.edit(dialog);
        auto* apply = child<QPushButton>(dialog, "PushButton_Apply");
        ASSERT_TRUE(apply->isEnabled());
        const QWidget* page = child<QTabWidget>(dialog, "TabWidget_Main")->currentWidget();
        auto* combine = child<QCheckBox>(dialog, "CheckBox_CombineMultipleTrustees");
        const bool combined = combine->isChecked();

        EXPECT_EQ(returnOn(apply), QStringList{"PushButton_Apply"});
        EXPECT_FALSE(apply->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), child<QTabWidget>(dialog, "TabWidget_Main")->tabBar())
            << tvctest::focusName();
        tvctest::ClickedButtons clicked(*dialog);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_TRUE(clicked.names().isEmpty()) << clicked.names().join(",").toStdString();
        EXPECT_EQ(combine->isChecked(), combined);
        EXPECT_FALSE(apply->isEnabled());
        EXPECT_EQ(child<QTabWidget>(dialog, "TabWidget_Main")->currentWidget(), page);
    }
}

// OK is the property dialog's default; Cancel, focused, closes it.
TEST(PropertyDialogReturnKey, returnOnCancelClosesIt) {
    PropertyWorkstation station;
    station.loginAdmin();
    frmBREPropertyImpl* dialog = station.open("DATA:public");
    ASSERT_TRUE(dialog->isVisible());
    ASSERT_TRUE(child<QPushButton>(dialog, "PushButton_Ok")->isDefault());
    ASSERT_TRUE(tvctest::activate(*dialog));
    vkModal::ScopedAnswer closeModal([](QDialog& shown) { shown.reject(); });
    EXPECT_EQ(returnOn(child<QPushButton>(dialog, "PushButton_Cancel")), QStringList{"PushButton_Cancel"});
    EXPECT_FALSE(dialog->isVisible());
}

} // namespace
