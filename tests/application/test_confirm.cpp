// Questions to the user: which buttons the box offers for a set of flags, what
// each answer is, and that a box closed without a button answers Cancel.
#include "guiConfirm.h"
#include "vkMessageBox.h"
#include "vkModal.h"
#include "vkOverrideCursor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// What the answer callback recorded about a box before acting on it. hasParent starts true, so a
// false value can only come from a box that was really seen without a parent.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons; // left to right
    QStringList defaults;
    bool hasParent = true;
    std::optional<Qt::CursorShape> cursor;
};

// The list from buttons() is re-sorted by each button's global x, so the result reads as the user
// sees it: Cancel at x 10 and Yes at x 90 give Cancel, Yes.
QList<QAbstractButton*> buttonsLeftToRight(QMessageBox& box) {
    QList<QAbstractButton*> buttons = box.buttons();
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    return buttons;
}

// Reads the box and then acts on it like the user would.
int askWith(IConfirm& confirm, int kind, int flags, SeenBox& seen, const std::function<void(QMessageBox&)>& act,
            const std::string& text = "Really?", const std::string& caption = "Tarvex") {
    // Everything is recorded before act runs, because act presses or closes the box.
    vkModal::ScopedAnswer answer([&](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.hasParent = box->parentWidget() != nullptr;
        // This is the override cursor in force while the box is up, not the caller's.
        if (const QCursor* cursor = QApplication::overrideCursor())
            seen.cursor = cursor->shape();
        for (QAbstractButton* button : buttonsLeftToRight(*box)) {
            seen.buttons << button->text();
            if (auto* push = qobject_cast<QPushButton*>(button); push != nullptr && push->isDefault())
                seen.defaults << push->text();
        }
        act(*box);
    });
    return confirm.doConfirmation(text, caption, kind, flags);
}

// Clicks the first button whose text matches exactly, & mnemonic included. With no match it
// records a failure and closes the box, so the modal call returns instead of waiting.
std::function<void(QMessageBox&)> press(const QString& text) {
    return [text](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons())
            if (button->text() == text) {
                button->click();
                return;
            }
        ADD_FAILURE() << "no button " << text.toStdString();
        box.close();
    };
}

TEST(Confirmation, buttonsFollowTheFlagsInFixedOrderAtMostFour) {
    struct Case {
        int flags;
        QStringList buttons;
    };
    // Flags map to OK 0x1, Cancel 0x2, Yes 0x4, No 0x8, Skip 0x10, Skip All 0x20, Retry 0x100 and
    // Abort 0x200. Buttons follow that order however the flags are OR-ed, and only the first four
    // set flags get a button, so the six-flag case drops Retry and Abort.
    const Case cases[] = {
        {0x1, {"&OK"}},
        {0x2 | 0x4 | 0x8, {"&Cancel", "&Yes", "&No"}},
        {0x8 | 0x4 | 0x2, {"&Cancel", "&Yes", "&No"}},
        {0x4 | 0x8 | 0x100 | 0x200, {"&Yes", "&No", "&Retry", "Abort"}},
        {0x100 | 0x200, {"&Retry", "Abort"}},
        {0x1 | 0x2 | 0x4 | 0x8 | 0x100 | 0x200, {"&OK", "&Cancel", "&Yes", "&No"}},
        {0x2 | 0x10 | 0x20 | 0x100, {"&Cancel", "&Skip", "Skip &All", "&Retry"}},
    };
    guiConfirm confirm;
    for (const Case& c : cases) {
        SeenBox seen;
        const int result = askWith(confirm, 1, c.flags, seen, [](QMessageBox& box) { box.close(); });
        EXPECT_EQ(seen.buttons, c.buttons) << "flags " << c.flags;
        // No default is chosen: the box opens with the focus on its first button, which
        // Qt marks as the default, so Return presses the answer the user sees marked.
        EXPECT_EQ(seen.defaults, QStringList{c.buttons.front()}) << "flags " << c.flags;
        // Closing the box without a button answers Cancel, 0x2, even when the box shows no Cancel
        // button.
        EXPECT_EQ(result, 0x2);
    }
}

TEST(Confirmation, eachButtonAnswersItsOwnFlag) {
    struct Case {
        int flags;
        const char* pressed;
        int answer;
    };
    // A pressed button returns its own flag: No in a Cancel/Yes/No box gives 0x8.
    const Case cases[] = {
        {0x1, "&OK", 0x1},
        {0x2 | 0x4 | 0x8, "&Cancel", 0x2},
        {0x2 | 0x4 | 0x8, "&Yes", 0x4},
        {0x2 | 0x4 | 0x8, "&No", 0x8},
        {0x100 | 0x200, "&Retry", 0x100},
        {0x100 | 0x200, "Abort", 0x200},
    };
    guiConfirm confirm;
    for (const Case& c : cases) {
        SeenBox seen;
        EXPECT_EQ(askWith(confirm, 2, c.flags, seen, press(QString::fromLatin1(c.pressed))), c.answer) << c.pressed;
    }
}

TEST(Confirmation, escapeOrTheCloseButtonAnswerCancelEvenWithoutACancelButton) {
    const std::pair<const char*, std::function<void(QMessageBox&)>> ways[] = {
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }},
        {"close", [](QMessageBox& box) { box.close(); }},
    };
    guiConfirm confirm;
    for (const auto& [name, way] : ways) {
        // None of these flag sets contains Cancel (OK alone, Yes/No, Yes/No/Retry), yet the answer
        // is still 0x2.
        for (int flags : {0x1, 0x4 | 0x8, 0x4 | 0x8 | 0x100}) {
            SeenBox seen;
            EXPECT_EQ(askWith(confirm, 4, flags, seen, way), 0x2) << name << " with flags " << flags;
        }
    }
}

TEST(Confirmation, kindChoosesTheIcon) {
    struct Case {
        int kind;
        QMessageBox::Icon icon;
    };
    // Kind is matched as an exact value: 1 and 8 give Information, 2 gives Warning and 4 gives
    // Critical. Zero, and a combination such as 3, give no icon.
    const Case cases[] = {
        {1, QMessageBox::Information}, {2, QMessageBox::Warning}, {4, QMessageBox::Critical},
        {8, QMessageBox::Information}, {0, QMessageBox::NoIcon},  {3, QMessageBox::NoIcon},
    };
    guiConfirm confirm;
    for (const Case& c : cases) {
        SeenBox seen;
        askWith(confirm, c.kind, 0x1, seen, press("&OK"));
        EXPECT_EQ(seen.icon, c.icon) << "kind " << c.kind;
    }
}

TEST(Confirmation, showsUtf8TextsUnderAnArrowWithoutParentAndRestoresTheCursor) {
    guiConfirm confirm;
    SeenBox seen;
    {
        // A wait cursor is on while the question is asked. The box must show an arrow, and after
        // it closes the wait cursor must be back.
        vkOverrideCursor wait(Qt::WaitCursor);
        askWith(confirm, 1, 0x1, seen, press("&OK"), "Grüße aus Köln", "Übung");
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(seen.text, QString::fromUtf8("Grüße aus Köln"));
    EXPECT_EQ(seen.title, QString::fromUtf8("Übung"));
    // seen.cursor holds the override cursor as it was while the box was open.
    EXPECT_EQ(seen.cursor, Qt::ArrowCursor);
    EXPECT_FALSE(seen.hasParent);
}

// The four shortcuts pass their kind through the implementation.
class recordingConfirm : public IConfirm {
public:
    // Records all four arguments in one string and answers Yes, 0x4, so the value the shortcut
    // passes back is checked too.
    int doConfirmation(std::string message, std::string caption, int kind, int buttons) override {
        calls.push_back(message + "|" + caption + "|" + std::to_string(kind) + "|" + std::to_string(buttons));
        return 0x4;
    }
    std::vector<std::string> calls;
};

TEST(Confirmation, shortcutsAskWithKindsCriticalWarningInformationQuestion) {
    recordingConfirm confirm;
    IConfirm& asked = confirm;
    EXPECT_EQ(asked.confirmCritical("m", "c", 0x1), 0x4);
    asked.confirmWarning("m", "c", 0x2);
    asked.confirmInformation("m", "c", 0x4);
    asked.confirmQuestion("m", "c", 0x8);
    // Kinds per shortcut: Critical 4, Warning 2, Information 1, Question 8. The buttons argument
    // passes through unchanged.
    EXPECT_EQ(confirm.calls, (std::vector<std::string>{"m|c|4|1", "m|c|2|2", "m|c|1|4", "m|c|8|8"}));
}

TEST(MessageBox, informHasOneOkButtonAndReturnsWhenPressed) {
    SeenBox seen;
    int shown = 0;
    vkModal::ScopedAnswer answer([&](QDialog& dialog) {
        ++shown;
        auto& box = static_cast<QMessageBox&>(dialog);
        for (QAbstractButton* button : box.buttons())
            seen.buttons << button->text();
        seen.title = box.windowTitle();
        // An inform box has one button, so front() is that OK button.
        box.buttons().front()->click();
    });
    vkMessageBox::inform(nullptr, QMessageBox::Warning, "Tarvex Security Message", "The password expired");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(seen.buttons, QStringList{"&OK"});
    EXPECT_EQ(seen.title, "Tarvex Security Message");
}

// A box with one button tells the user something: Return and Enter press that
// button, the keys a person reaches for first, and Escape still closes the box.
TEST(MessageBox, returnOrEnterPressTheOnlyButtonAndEscapeStillCloses) {
    struct Case {
        const char* name;
        Qt::Key key;
        int confirmAnswer;
    };
    const Case cases[] = {
        {"Return", Qt::Key_Return, 0x1},
        {"Enter", Qt::Key_Enter, 0x1},
        {"Escape", Qt::Key_Escape, 0x2},
    };
    for (const Case& c : cases) {
        // Counts the boxes that the key alone closed. The inform box and the confirmation must
        // both close for Return, Enter and Escape; with Escape the confirmation answers Cancel.
        int closedByKey = 0;
        vkModal::ScopedAnswer answer([&](QDialog& dialog) {
            // A typed key lands on the box's focused child, or on the box.
            QWidget* target = dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog;
            QTest::keyClick(target, c.key);
            if (dialog.isVisible())
                dialog.done(-1); // the key left it open: closed without a button, so the test goes on
            else
                ++closedByKey;
        });
        vkMessageBox::inform(nullptr, QMessageBox::Critical, "Tarvex Map Error", "The directory cannot be mapped");
        guiConfirm confirm;
        const int answered = confirm.doConfirmation("You have 0 grace logins left", "Tarvex", 8, 0x1);
        EXPECT_EQ(closedByKey, 2) << c.name;
        EXPECT_EQ(answered, c.confirmAnswer) << c.name;
    }
}

// A question that names a path longer than the screen can hold, even broken into lines:
// its text scrolls, the box stays on the screen with its buttons, the focused default
// still takes Return, and the whole text is there to scroll to. A question that fits
// does not scroll.
TEST(MessageBox, aTextTallerThanTheScreenScrollsAndTheButtonsStayOnTheScreen) {
    // Repeats a folder name until the path reaches 8399 characters, then cuts the last repetition
    // short. The second name is short enough to fit on screen.
    std::string path = "\\\\FS1\\DATA:home";
    while (path.size() < 8399)
        path += "\\Quarterly_reports_of_the_northern_region";
    path.resize(8399);
    for (const QString& name : {QString::fromStdString(path), QStringLiteral("\\\\FS1\\DATA:home\\alice")}) {
        // Only the long name is over 1000 characters, which separates the scrolling expectations
        // from the non-scrolling ones.
        const bool tall = name.size() > 1000;
        SCOPED_TRACE(tall ? "a very long path" : "a short path");
        const QString text =
            "H: is already connected to " + name + ".\nDo you want to connect H: to DATA:public instead?";
        bool scrolls = false;
        vkModal::ScopedAnswer answer([&](QDialog& dialog) {
            const QRect screen = dialog.screen()->availableGeometry();
            EXPECT_TRUE(screen.contains(dialog.frameGeometry())) << dialog.frameGeometry().height() << " high";
            auto& box = static_cast<QMessageBox&>(dialog);
            for (QAbstractButton* button : box.buttons())
                EXPECT_TRUE(screen.contains(QRect(button->mapToGlobal(QPoint()), button->size())))
                    << button->text().toStdString();
            auto* label = dialog.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            EXPECT_EQ(label->text(), text);
            // The label sits in the viewport of a scroll area only when the text needs scrolling.
            // The chain is label, then viewport, then scroll area, hence two parentWidget calls.
            if (auto* scroll = qobject_cast<QScrollArea*>(label->parentWidget()->parentWidget())) {
                scrolls = true;
                // Scrolling must not shrink the box needlessly: it keeps at least half the
                // screen's height. The label stays tall enough for its wrapped text, and the
                // scroll range reaches the label's last line.
                EXPECT_GE(dialog.frameGeometry().height(), screen.height() / 2) << "more lines fit";
                EXPECT_GE(label->height(), label->heightForWidth(label->width()));
                EXPECT_EQ(scroll->verticalScrollBar()->maximum(), label->height() - scroll->viewport()->height());
            }
            auto* focus = qobject_cast<QPushButton*>(dialog.focusWidget());
            ASSERT_NE(focus, nullptr) << "no button has the focus";
            // No was made the default, so it holds the focus, not the first button Yes.
            EXPECT_EQ(focus->text(), "&No");
            QTest::keyClick(focus, Qt::Key_Return);
        });
        vkMessageBox box(QMessageBox::Question, "Tarvex Services", text);
        box.addAnswer("&Yes", 0);
        box.setDefaultButton(static_cast<QPushButton*>(box.addAnswer("&No", 1)));
        // The answer is the code given to the pressed button: 1 for No.
        EXPECT_EQ(box.ask(-1), 1);
        EXPECT_EQ(scrolls, tall);
    }
}

} // namespace
