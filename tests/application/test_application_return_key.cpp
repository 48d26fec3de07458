// Return on a focused button of the message box, the confirmation box and the
// service-location warning: the focus reaches the button by Tab, and Return
// does what the button says, never what the default would do.
#include "frmSLPWarningImpl.h"
#include "guiConfirm.h"
#include "returnKey.h"
#include "simnetFixture.h"
#include "tvcTestSupport.h"
#include "vkMessageBox.h"
#include "vkModal.h"

#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using tvctest::returnOn;

// Answers the box by Tab to the button of that text and Return (or the keypad's Enter).
vkModal::Answer tabAndReturn(const QString& text, QStringList& clicked, Qt::Key key = Qt::Key_Return) {
    return [text, &clicked, key](QDialog& dialog) {
        ASSERT_TRUE(tvctest::activate(dialog));
        clicked << returnOn(tvctest::findButton(dialog, text), false, key);
        if (dialog.isVisible())
            dialog.done(-1);
    };
}

// Each answer of a box, focused, is the answer Return or Enter gives, with a default or without.
TEST(MessageBoxReturnKey, theFocusedAnswerIsTheAnswer) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        for (const bool withDefault : {true, false}) {
            for (const auto& [text, answer] : {std::pair<QString, int>{"&Yes", 1}, {"&No", 2}, {"&Cancel", 3}}) {
                SCOPED_TRACE(text.toStdString() + (withDefault ? " with Yes the default" : " without a default") +
                             (key == Qt::Key_Enter ? ", Enter" : ", Return"));
                QStringList clicked;
                vkModal::ScopedAnswer scoped(tabAndReturn(text, clicked, key));
                vkMessageBox box(QMessageBox::Question, "Tarvex Services", "Go on?");
                auto* yes = qobject_cast<QPushButton*>(box.addAnswer("&Yes", 1));
                box.addAnswer("&No", 2);
                box.addAnswer("&Cancel", 3);
                if (withDefault)
                    box.setDefaultButton(yes);
                EXPECT_EQ(box.ask(0), answer);
                EXPECT_EQ(clicked, QStringList{text});
            }
        }
    }
}

// The engines' confirmations set no default: the focused answer is the one.
TEST(ConfirmationReturnKey, theFocusedAnswerIsTheAnswer) {
    for (const auto& [text, flag] :
         {std::pair<QString, int>{"&Yes", IConfirm::ButtonYes}, {"&No", IConfirm::ButtonNo}}) {
        SCOPED_TRACE(text.toStdString());
        QStringList clicked;
        vkModal::ScopedAnswer scoped(tabAndReturn(text, clicked));
        guiConfirm confirm;
        EXPECT_EQ(confirm.doConfirmation("Go on?", "Tarvex", IConfirm::KindQuestion,
                                         IConfirm::ButtonYes | IConfirm::ButtonNo),
                  flag);
        EXPECT_EQ(clicked, QStringList{text});
    }
}

// Close is the warning's default; each other button starts its tool and leaves the warning open.
struct SlpCase {
    const char* slp; // service location on or off: which buttons show
    const char* button;
    const char* started;
};

class SlpWarningReturnKey : public ::testing::TestWithParam<SlpCase> {};

TEST_P(SlpWarningReturnKey, theFocusedButtonStartsItsToolAndTheWarningStays) {
    const SlpCase& c = GetParam();
    tvctest::SimNet net;
    tvctest::TempDir bin;
    tvctest::ScopedEnv path("PATH", bin.path().c_str());
    const std::string launcher = bin.file("kdesu");
    tvctest::writeFile(launcher, "#!/bin/sh\nprintf '%s\\n' \"$2\" >> '" + bin.file("launches") + "'\n");
    ::chmod(launcher.c_str(), 0755);
    ASSERT_EQ(net.runTool({"set", "slp", c.slp}).status, 0);

    frmSLPWarningImpl dialog;
    dialog.show();
    ASSERT_TRUE(tvctest::activate(dialog));
    ASSERT_TRUE(dialog.findChild<QPushButton*>("PushButton_Close")->isDefault());
    EXPECT_EQ(returnOn(dialog.findChild<QPushButton*>(c.button)), QStringList{c.button});
    EXPECT_TRUE(dialog.isVisible());
    std::string launches;
    for (int wait = 0; wait < 500 && launches.empty(); ++wait) {
        launches = tvctest::readFile(bin.file("launches"));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(launches, net.path("/sbin/qonf2") + " " + c.started + "\n");
}

const SlpCase slpCases[] = {
    {"no", "PushButtonInstSLP", "-i openslp"},
    {"no", "pushButtonEnableSLP", "tarvex-client"},
    {"yes", "pushButtonConfSLP", "tarvex-client"},
    {"yes", "pushButtonConfFirewall", "firewall"},
};

INSTANTIATE_TEST_SUITE_P(SlpWarning, SlpWarningReturnKey, ::testing::ValuesIn(slpCases),
                         [](const auto& info) { return std::string(info.param.button); });

} // namespace
