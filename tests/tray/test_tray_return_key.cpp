// Return on a focused button of the quit question: the focus reaches the button
// by Tab, and Return answers what the button says. No is the default.
#include "returnKey.h"
#include "trayEngineFixture.h"
#include "vkModal.h"

#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using TrayReturnKey = traytest::TrayEngineFixture<tvctest::LoginWorkstation>;

// Answers the quit question by Tab to the button and Return; status 3 when the tray
// is still there afterwards, 4 when the default was pressed instead, 5 when the key
// left the question open.
void quitByReturnOn(tvcTrayEngine& tray, const QString& button) {
    vkModal::ScopedAnswer scoped([button](QDialog& dialog) {
        auto& box = static_cast<QMessageBox&>(dialog);
        if (box.defaultButton() == nullptr || box.defaultButton()->text() != "&No")
            std::_Exit(6);
        if (!tvctest::activate(box))
            std::_Exit(7);
        const QStringList clicked = tvctest::returnOn(tvctest::findButton(box, button));
        if (clicked != QStringList{button})
            std::_Exit(4);
        if (box.isVisible())
            std::_Exit(5);
    });
    tray.tarvex_quit();
    std::_Exit(3);
}

TEST_F(TrayReturnKey, returnOnAFocusedYesQuitsAndOnNoKeepsTheTray) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(quitByReturnOn(engine(), "&Yes"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(quitByReturnOn(engine(), "&No"), ::testing::ExitedWithCode(3), "");
}

} // namespace
