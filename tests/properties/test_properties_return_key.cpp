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
#include <QTest>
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
