// The console against real /bin/sh children: what the user sees and what the
// command receives on its standard input.
#include "SimpleConsole.h"

#include "tvcTestSupport.h"
#include "vkMessageBox.h"
#include "vkModal.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

using tvctest::ScopedEnv;

namespace {

// Polls the visible text for up to 5000 ms and returns false on a timeout, which the callers turn
// into a failed expectation.
bool waitForText(SimpleConsole& console, const QString& text) {
    return QTest::qWaitFor([&] { return console.toPlainText().contains(text); }, 5000);
}

// A console whose command echoes each line it reads back as "got:<line>".
struct EchoConsole : ::testing::Test {
    // Members are built in declaration order, so the console exists before both spies connect to
    // its signals.
    SimpleConsole console{nullptr, "simpleConsole"};
    QSignalSpy ended{&console, &SimpleConsole::consoleDestroyedSignal};
    QSignalSpy keys{&console, &SimpleConsole::keyPressedSignal};

    void SetUp() override {
        console.show();
        // The shell prints "ready" once it runs, and SetUp waits for it so typed keys reach a
        // running command. The brackets show surrounding spaces: "abc d" comes back as got:[abc
        // d].
        console.runCommand("echo ready; while read line; do printf 'got:[%s]\\n' \"$line\"; done");
        ASSERT_TRUE(waitForText(console, "ready"));
    }
    void TearDown() override {
        // Closing standard input ends the command.
        console.findChild<QProcess*>()->closeWriteChannel();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended.count() == 1; }, 5000));
    }
};

TEST_F(EchoConsole, aTypedLineReachesTheCommandOnReturn) {
    QTest::keyClicks(&console, "abc d");
    QTest::keyClick(&console, Qt::Key_Return);
    EXPECT_TRUE(waitForText(console, "got:[abc d]"));
    // The typed line stays visible in the console, followed by a newline, as well as being sent.
    EXPECT_TRUE(console.toPlainText().contains("abc d\n"));
}

TEST_F(EchoConsole, hiddenInputShowsStarsAndSendsTheRealCharactersUntilReturn) {
    console.setHiddenInput(true);
    QTest::keyClicks(&console, "s3cr");
    // Four hidden characters show as four stars and never as themselves; the command still
    // receives "s3cr".
    EXPECT_TRUE(console.toPlainText().endsWith("****"));
    EXPECT_FALSE(console.toPlainText().contains("s3cr"));
    QTest::keyClick(&console, Qt::Key_Return);
    EXPECT_TRUE(waitForText(console, "got:[s3cr]"));
    EXPECT_FALSE(console.isHiddenInput()) << "Return ends hidden input";

    QTest::keyClicks(&console, "vis");
    EXPECT_TRUE(console.toPlainText().endsWith("vis"));
}

// Backspace with nothing typed leaves the output alone. Three backspaces after "xy" remove both
// letters and the third does nothing, so "z" alone is sent.
TEST_F(EchoConsole, backspaceErasesOnlyWhatWasTyped) {
    const QString before = console.toPlainText();
    QTest::keyClick(&console, Qt::Key_Backspace);
    EXPECT_EQ(console.toPlainText(), before) << "output already shown stays";

    QTest::keyClicks(&console, "xy");
    QTest::keyClick(&console, Qt::Key_Backspace);
    QTest::keyClick(&console, Qt::Key_Backspace);
    QTest::keyClick(&console, Qt::Key_Backspace);
    EXPECT_EQ(console.toPlainText(), before);
    QTest::keyClicks(&console, "z");
    QTest::keyClick(&console, Qt::Key_Return);
    EXPECT_TRUE(waitForText(console, "got:[z]"));
}

// Switching hidden input on drops "ab". Setting it on again is no switch, so "c" stays and the
// command receives "cd".
TEST_F(EchoConsole, switchingHiddenInputDropsTheTypedPartOfTheLine) {
    QTest::keyClicks(&console, "ab");
    console.setHiddenInput(true);
    QTest::keyClicks(&console, "c");
    console.setHiddenInput(true); // no change, nothing dropped
    QTest::keyClicks(&console, "d");
    QTest::keyClick(&console, Qt::Key_Return);
    EXPECT_TRUE(waitForText(console, "got:[cd]"));
}

// Control+C, Control+A and a bare Shift emit no keyPressedSignal. Control+B and Control+V each
// emit it once and change no text.
TEST_F(EchoConsole, controlKeysOtherThanCopyAndSelectAllGoThroughTheSignalOnly) {
    const QString before = console.toPlainText();
    keys.clear();
    QTest::keyClick(&console, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&console, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&console, Qt::Key_Shift);
    EXPECT_EQ(keys.count(), 0);
    EXPECT_TRUE(console.textCursor().hasSelection()) << "Control+A selects all";

    QTest::keyClick(&console, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(&console, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(keys.count(), 2);
    EXPECT_EQ(console.toPlainText(), before);
    EXPECT_FALSE(console.textCursor().hasSelection()) << "a handled key moves the cursor to the end";
}

// The cursor is put at the start of the output, yet "q" still lands after the output.
TEST_F(EchoConsole, aKeyTypedElsewhereGoesToTheEndAfterTheOutput) {
    QTextCursor start = console.textCursor();
    start.movePosition(QTextCursor::Start);
    console.setTextCursor(start);
    QTest::keyClicks(&console, "q");
    EXPECT_TRUE(console.toPlainText().endsWith("q"));
    EXPECT_TRUE(console.toPlainText().startsWith("ready"));
    QTest::keyClick(&console, Qt::Key_Return);
    EXPECT_TRUE(waitForText(console, "got:[q]"));
}

TEST(SimpleConsole, showsUtf8OutputAndReportsTheEnd) {
    SimpleConsole console;
    QSignalSpy ended(&console, &SimpleConsole::consoleDestroyedSignal);
    // printf writes the UTF-8 bytes the test expects as "Grüße". The text written to standard
    // error and the exit status of 3 must still end in one end signal.
    console.runCommand("printf 'Gr\\303\\274\\303\\237e\\n'; echo oops >&2; exit 3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 1; }, 5000));
    EXPECT_TRUE(console.toPlainText().contains(QString::fromUtf8("Grüße\n")));
    EXPECT_TRUE(console.toPlainText().contains("oops")) << "standard error shows too";
    EXPECT_TRUE(console.isUndoRedoEnabled() == false);
    EXPECT_FALSE(console.acceptRichText());
}

TEST(SimpleConsole, extraEnvironmentReachesTheChildOnly) {
    ScopedEnv none("BRPassword", nullptr);
    SimpleConsole console;
    QSignalSpy ended(&console, &SimpleConsole::consoleDestroyedSignal);
    // The extra pair is given to this command only; HOME comes from the inherited environment. The
    // value's quotes arrive unchanged.
    console.runCommand("printf '[%s][%s]' \"$BRPassword\" \"$HOME\"", {{"BRPassword", "pw with 'quotes'"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 1; }, 5000));
    EXPECT_EQ(console.toPlainText(), QString("[pw with 'quotes'][") + std::getenv("HOME") + "]");
    // The variable is neither set in this process afterwards nor in its start-up environment as
    // /proc/self/environ shows it.
    EXPECT_EQ(std::getenv("BRPassword"), nullptr);
    EXPECT_EQ(tvctest::readFile("/proc/self/environ").find("pw with"), std::string::npos);
}

TEST(SimpleConsole, aCommandThatCannotStartIsReportedAndTheProgramGoesOn) {
    SimpleConsole console;
    QSignalSpy ended(&console, &SimpleConsole::consoleDestroyedSignal);
    // A working directory that does not exist makes the start itself fail.
    console.findChild<QProcess*>()->setWorkingDirectory("/nonexistent/tvc/console");
    QString caption, text, buttons;
    // Plays the user: records the caption, the text and the concatenated button texts, then clicks
    // the first button.
    vkModal::ScopedAnswer answer([&](QDialog& dialog) {
        auto& box = dynamic_cast<QMessageBox&>(dialog);
        caption = box.windowTitle();
        text = box.text();
        for (QAbstractButton* button : box.buttons())
            buttons += button->text();
        box.buttons().first()->click();
    });

    console.runCommand("echo never");

    // A command that never started still ends with one end signal, and its output never appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 1; }, 5000));
    EXPECT_EQ(caption, "Fatal error");
    EXPECT_EQ(text, "Could not start the command.");
    EXPECT_EQ(buttons, "Quit");
    EXPECT_FALSE(console.toPlainText().contains("never"));
}

// Even with text on the clipboard, a paste adds nothing to the console.
TEST(SimpleConsole, pastingAddsNothing) {
    SimpleConsole console;
    QGuiApplication::clipboard()->setText("pasted");
    console.paste();
    EXPECT_EQ(console.toPlainText(), "");
}

} // namespace
