// The error dialog and the exception processor: what the user sees of an
// exception, and that reporting it leaves the program usable.
#include "frmExceptionImpl.h"
#include "guiExceptionProcessor.h"
#include "tvcTestSupport.h"
#include "vkModal.h"
#include "vkOverrideCursor.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace {

// What the user could read in an error dialog while it was open.
struct SeenDialog {
    QString title;
    QString label;
    Qt::TextFormat labelFormat = Qt::AutoText;
    QString details; // the rich-text view as the user reads it
    // Starts true so that a dialog the answer never reaches cannot pass the check that the details
    // begin hidden.
    bool detailsVisibleAtFirst = true;
    QWidget* parent = nullptr;
    bool modal = false;
    // Left empty when no override cursor is set while the dialog is open, so the cursor checks
    // against Qt::ArrowCursor fail in that case.
    std::optional<Qt::CursorShape> cursor;
};

// Finds a widget by object name. A missing widget records a failure naming it without stopping the
// test, and the null pointer is still returned to the caller.
template <class T> T* child(QWidget& dialog, const char* name) {
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Reads the open dialog, opens the details, then presses Ok.
vkModal::Answer readAndPressOk(SeenDialog& seen, int& dialogsShown) {
    // Captures seen and dialogsShown by reference, so both must outlive every dialog this answer
    // handles; each test declares them before its ScopedAnswer.
    return [&seen, &dialogsShown](QDialog& dialog) {
        ++dialogsShown;
        seen.title = dialog.windowTitle();
        seen.parent = dialog.parentWidget();
        seen.modal = dialog.isModal();
        // Read while the dialog is open, so the cursor tests see what the dialog shows over a wait
        // cursor.
        if (const QCursor* cursor = QApplication::overrideCursor())
            seen.cursor = cursor->shape();
        auto* label = child<QLabel>(dialog, "textErrorLabel");
        auto* browser = child<QTextBrowser>(dialog, "textErrorBrowser");
        seen.label = label->text();
        seen.labelFormat = label->textFormat();
        // Read before the Advanced click, so it records whether the details view started hidden.
        seen.detailsVisibleAtFirst = browser->isVisible();
        child<QPushButton>(dialog, "PushButton_Advanced")->click();
        // Read after the click, so it is the opened details as the user reads them. toPlainText
        // gives the text as shown, not its markup source.
        seen.details = browser->toPlainText();
        // Pressing Ok ends the modal dialog, so ProcessException can return to the test.
        child<QPushButton>(dialog, "PushButton_Ok")->click();
    };
}

// The code -777 appears as -309 in the dialog, because 777 is 0x309. The trace shows its unsigned
// 32-bit form: 0x100000000 - 0x309 = 0xFFFFFCF7.
TEST(ErrorDialog, assertionShowsDescriptionAndNegativeHexCodeWhileTraceShowsUnsigned) {
    tvctest::TraceCapture trace;
    SeenDialog seen;
    int shown = 0;
    vkModal::ScopedAnswer answer(readAndPressOk(seen, shown));

    const bcpException assertion("Assertion: this->m_pkrnLoginEngine != __null", -777, "krnX.cpp", 42,
                                 "$Revision: 2181 $");
    guiExceptionProcessor processor(nullptr);
    processor.ProcessException(assertion);

    EXPECT_EQ(shown, 1);
    EXPECT_EQ(seen.title, "Exception");
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.label, "Assertion: this->m_pkrnLoginEngine != __null");
    EXPECT_FALSE(seen.detailsVisibleAtFirst);
    // The details are six lines in a fixed order. Build comes from the exception itself, so the
    // test does not depend on what getBuild returns.
    EXPECT_EQ(seen.details.toStdString(), std::string("Description : Assertion: this->m_pkrnLoginEngine != __null\n"
                                                      "Code : -309\n"
                                                      "Build : ") +
                                              assertion.getBuild() +
                                              "\n"
                                              "File : krnX.cpp\n"
                                              "Line : 42\n"
                                              "Repository Version : $Revision: 2181 $\n");
    // Exactly one trace line may carry this prefix, so one report is traced once.
    const auto errors = trace.matching("Exception: Code: ");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Exception: Code: FFFFFCF7 Description: Assertion: this->m_pkrnLoginEngine != __null "
                         "File: krnX.cpp Line: 42 RepositoryVersion: $Revision: 2181 $");
}

TEST(ErrorDialog, codeIsUpperCaseHexWithASignOnlyWhenNegative) {
    struct Case {
        int code;
        const char* shown;
    };
    // Covers zero, small and large positives, two negatives (223 is 0xDF) and both ends of int.
    // INT_MIN must show as -80000000, a magnitude that does not fit in int.
    const Case cases[] = {
        {0, "0"},
        {1, "1"},
        {0x89DF, "89DF"},
        {-223, "-DF"},
        {-777, "-309"},
        {INT_MIN, "-80000000"},
        {INT_MAX, "7FFFFFFF"},
    };
    for (const Case& c : cases) {
        SeenDialog seen;
        int shown = 0;
        vkModal::ScopedAnswer answer(readAndPressOk(seen, shown));
        // A new processor and a new ScopedAnswer for each pass of the loop, so no case sees
        // another case's dialog.
        guiExceptionProcessor(nullptr).ProcessException(bcpException("x", c.code, "f.cpp", 1, "Undefined"));
        // Looks for the whole line including its newline, so a longer code that starts with the
        // expected digits does not match.
        EXPECT_NE(seen.details.indexOf(QStringLiteral("Code : %1\n").arg(QLatin1String(c.shown))), -1)
            << c.code << " showed " << seen.details.toStdString();
    }
}

// The same markup goes into the description, file and revision, and each must come back character
// for character.
TEST(ErrorDialog, markupInEveryInsertedValueIsShownAsTextNotRendered) {
    // Launcher output and names from the network end up in descriptions.
    const std::string hostile = "<b>bold</b> & <a href=\"x\">link</a> <img src=\"/etc/passwd\">";
    SeenDialog seen;
    int shown = 0;
    vkModal::ScopedAnswer answer(readAndPressOk(seen, shown));
    guiExceptionProcessor(nullptr).ProcessException(bcpException(hostile, 5, "<i>file</i>.cpp", 7, "<u>rev</u>"));

    EXPECT_EQ(seen.label.toStdString(), hostile);
    // Plain-text format on the label is what keeps its tags from being rendered; with AutoText, Qt
    // would detect them as rich text.
    EXPECT_EQ(seen.labelFormat, Qt::PlainText);
    const std::string details = seen.details.toStdString();
    EXPECT_NE(details.find("Description : " + hostile + "\n"), std::string::npos) << details;
    EXPECT_NE(details.find("File : <i>file</i>.cpp\n"), std::string::npos) << details;
    EXPECT_NE(details.find("Repository Version : <u>rev</u>\n"), std::string::npos) << details;
}

// Drives frmExceptionImpl directly, without the processor, so the dialog stays open between
// clicks.
TEST(ErrorDialog, advancedButtonTogglesDetailsAndAlwaysNamesTheNextAction) {
    frmExceptionImpl dialog(nullptr);
    dialog.setException(bcpException("d", 1, "f", 2, "r"));
    dialog.show();
    auto* advanced = child<QPushButton>(dialog, "PushButton_Advanced");
    auto* browser = child<QTextBrowser>(dialog, "textErrorBrowser");
    EXPECT_FALSE(dialog.isDetailsShown());
    EXPECT_EQ(advanced->text(), "&Details >>");
    const int collapsedHeight = dialog.sizeHint().height();

    advanced->click();
    EXPECT_TRUE(dialog.isDetailsShown());
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(advanced->text(), "&Details <<");
    EXPECT_GT(dialog.sizeHint().height(), collapsedHeight + 100); // the view's 120 pixels at least

    advanced->click();
    EXPECT_FALSE(dialog.isDetailsShown());
    EXPECT_FALSE(browser->isVisible());
    EXPECT_EQ(advanced->text(), "&Details >>");
    // Toggling the details leaves the stored exception as setException left it.
    EXPECT_EQ(dialog.getException().getDescription(), "d");
}

// Reports inside a wait cursor's scope: the dialog must show an arrow, and the wait cursor must be
// back once the dialog has closed.
TEST(ErrorDialog, showsArrowOverAWaitCursorAndGivesTheWaitCursorBack) {
    SeenDialog seen;
    int shown = 0;
    vkModal::ScopedAnswer answer(readAndPressOk(seen, shown));
    {
        vkOverrideCursor wait(Qt::WaitCursor);
        guiExceptionProcessor(nullptr).ProcessException(bcpException("x", 1, "f", 1, "r"));
        // After ProcessException returns, the wait cursor is current again, so the arrow did not
        // stay stacked over it.
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(seen.cursor, Qt::ArrowCursor);
    // Once the vkOverrideCursor scope has ended no override remains, so the report left nothing of
    // its own on the cursor stack.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ErrorDialog, opensOverTheProcessorsParentOrAsATopLevelWindow) {
    QWidget owner;
    owner.show();
    // Once with no parent and once with a shown widget; the dialog's parent must be exactly the
    // one the processor was built with.
    for (QWidget* parent : {static_cast<QWidget*>(nullptr), &owner}) {
        SeenDialog seen;
        int shown = 0;
        vkModal::ScopedAnswer answer(readAndPressOk(seen, shown));
        guiExceptionProcessor(parent).ProcessException(bcpException("x", 1, "f", 1, "r"));
        EXPECT_EQ(seen.parent, parent);
    }
}

TEST(ErrorDialog, closingTheWindowEndsItLikeOk) {
    int shown = 0;
    // Closes the window instead of pressing Ok. If closing did not end the dialog,
    // ProcessException would not return and the test would not finish.
    vkModal::ScopedAnswer answer([&shown](QDialog& dialog) {
        ++shown;
        dialog.close();
    });
    guiExceptionProcessor(nullptr).ProcessException(bcpException("x", 1, "f", 1, "r")); // returns: closed
    EXPECT_EQ(shown, 1);
}

// A dialog with a slot that calls into an engine, written to the pattern.
class frmSampleImpl : public QWidget, public guiExceptionProcessor {
public:
    // Bases are built in declaration order, so the QWidget part already exists when this is passed
    // to guiExceptionProcessor as the dialog's parent.
    frmSampleImpl() : guiExceptionProcessor(this) {
        button.setParent(this);
        connect(&button, &QPushButton::clicked, this, [this] {
            // Guarded runs the body and reports what it throws; the test expects one dialog per
            // click and the widget still usable afterwards.
            Guarded([this] {
                // The wait cursor is set before the throw, so the failure unwinds through its
                // scope; the test then checks that no override cursor remains.
                vkOverrideCursor wait(Qt::WaitCursor); // a network operation
                ++stepsBeforeFailure;
                throw bcpException("server SRV1 is not reachable", 0x8847, "krnSample.cpp", 9, "Undefined");
            });
        });
    }
    // A member with the widget as its Qt parent; member destructors run before the QWidget base's,
    // so it leaves its parent before the base deletes its children.
    QPushButton button;
    // Counts the times the body reached the throw; 2 after two clicks shows that each click ran it
    // exactly once.
    int stepsBeforeFailure = 0;
};

TEST(ErrorDialog, aFailingSlotShowsOneDialogAndLeavesItsDialogOpenAndUsable) {
    SeenDialog seen;
    int shown = 0;
    vkModal::ScopedAnswer answer(readAndPressOk(seen, shown));
    frmSampleImpl sample;
    sample.show();

    sample.button.click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(seen.label, "server SRV1 is not reachable");
    EXPECT_EQ(seen.parent, &sample);
    EXPECT_EQ(seen.cursor, Qt::ArrowCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the failed operation's wait cursor stayed";
    EXPECT_TRUE(sample.isVisible());

    sample.button.click(); // not retried by itself, but works again when asked again
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(sample.stepsBeforeFailure, 2);
}

} // namespace

namespace {

// A path as long as a mapping of the workstation was seen to name: 8,399 characters.
std::string veryLongPath() {
    // Appends a path segment until the length reaches 8399, then cuts the last segment short so
    // the length is exact.
    std::string path = "USERS:home";
    while (path.size() < 8399)
        path += "\\Quarterly_reports_of_the_northern_region";
    path.resize(8399);
    return path;
}

} // namespace

// A description longer than the screen can hold scrolls inside the dialog: the dialog, with
// its details opened from the keyboard too, stays on the screen with its buttons, and
// the whole description is there to scroll to. A description that fits does not scroll.
TEST(ErrorDialog, aDescriptionTallerThanTheScreenScrollsAndTheButtonsStayOnTheScreen) {
    const std::string path = veryLongPath();
    for (const std::string& description :
         {"The path [" + path + "] leads out of its volume", std::string("Cannot reach [USERS:home\\alice]")}) {
        // Only the long path passes 1000 characters. The short one checks that a description that
        // fits gets no scroll area.
        const bool tall = description.size() > 1000;
        SCOPED_TRACE(tall ? "a very long path" : "a short path");
        frmExceptionImpl dialog(nullptr);
        dialog.setException(bcpException(description, 5, "f", 2, "r"));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* label = child<QLabel>(dialog, "textErrorLabel");
        EXPECT_EQ(label->text().toStdString(), description);
        const QRect screen = dialog.screen()->availableGeometry();
        // When the label is the scroll area's widget, its parent is the viewport and the
        // viewport's parent is the scroll area; otherwise the cast gives null.
        auto* scroll = qobject_cast<QScrollArea*>(label->parentWidget()->parentWidget());
        EXPECT_EQ(scroll != nullptr, tall);
        for (bool details : {false, true}) {
            SCOPED_TRACE(details ? "details shown" : "details hidden");
            if (details) {
                // The window must be active with a focus widget for Alt+D to reach the Details
                // button's mnemonic.
                dialog.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
                QWidget* focus = QApplication::focusWidget();
                ASSERT_NE(focus, nullptr);
                QTest::keyClick(focus, Qt::Key_D, Qt::AltModifier);
                // A mnemonic presses its button for a moment before it clicks.
                ASSERT_TRUE(QTest::qWaitFor([&dialog] { return dialog.isDetailsShown(); }));
                // Lets the relayout from opening the details finish before the geometry is
                // checked.
                QApplication::processEvents();
            }
            EXPECT_TRUE(screen.contains(dialog.frameGeometry()))
                << dialog.frameGeometry().height() << " high on " << screen.height();
            for (const char* button : {"PushButton_Ok", "PushButton_Advanced"}) {
                auto* pushButton = child<QPushButton>(dialog, button);
                // mapToGlobal(QPoint()) is the button's top-left corner in screen coordinates, so
                // the rectangle can be compared with the screen's.
                EXPECT_TRUE(screen.contains(QRect(pushButton->mapToGlobal(QPoint()), pushButton->size()))) << button;
            }
        }
        if (scroll != nullptr) {
            // The label is at least as tall as its text needs at its current width, so no line is
            // cut off.
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            // The scroll range equals the height by which the label overflows the viewport, so
            // scrolling reaches the last line and no further.
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(), label->height() - scroll->viewport()->height());
        }
    }
}
