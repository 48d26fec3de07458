// The login-script editor against the simulated network: what it reads from
// and writes to the "Login Script" value of the logged-in user, driven through
// its widgets, with the question boxes answered by the modal watcher.
#include "loginDialogTestSupport.h"

#include "frmScriptEditImpl.h"
#include "qdsContext.h"
#include "tvcTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sys/stat.h>

using tvctest::LoginDialogFixture;

namespace {

// The full name of the test user. It is the default key for the stored-value helpers and also the
// text the user label is expected to show.
const char* const kAlice = "alice.Sales.Acme";

// The stored form of a script the text edit shows with line feeds.
std::string withCrLf(const std::string& text) {
    // Each '\n' becomes "\r\n" and every other byte is copied, so "A\nB" (3 bytes) becomes
    // "A\r\nB" (4 bytes). Tests compare the stored value with this form of the text the edit
    // shows.
    std::string stored;
    for (char c : text)
        stored += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return stored;
}

// The station, the modal watcher and loginElsewhere come from LoginDialogFixture. The editor
// member is built after both bases and destroyed before them.
class ScriptEditor : public ::testing::Test, public LoginDialogFixture {
protected:
    // Every test uses the ACME tree, and the same tree is named where the login is ended by hand.
    ScriptEditor() { editor.setTreeName("ACME"); }

    simnet::Store& store() { return station.net().store(); }
    // Returns nullopt when the user has no Login Script row, so a missing value can be told apart
    // from an empty one.
    std::optional<std::string> stored(const std::string& user = kAlice) {
        const auto row = store().queryOne("SELECT a.value FROM attributes a JOIN objects o ON o.id = a.object_id "
                                          "WHERE o.full_name = ?1 AND a.name = 'Login Script'",
                                          {user});
        if (!row)
            return std::nullopt;
        return row->text(0);
    }
    // Deleting first leaves exactly one row at seq 0 whatever was stored before. If the full name
    // matches no object, nothing is inserted.
    void setStored(const std::string& bytes, const std::string& user = kAlice) {
        store().exec("DELETE FROM attributes WHERE name = 'Login Script' AND object_id = (SELECT id FROM objects "
                     "WHERE full_name = ?1)",
                     {user});
        store().exec("INSERT INTO attributes (object_id, name, seq, value) SELECT id, 'Login Script', 0, ?2 FROM "
                     "objects WHERE full_name = ?1",
                     {user, bytes});
    }
    void removeStored(const std::string& user = kAlice) {
        store().exec("DELETE FROM attributes WHERE name = 'Login Script' AND object_id = (SELECT id FROM objects "
                     "WHERE full_name = ?1)",
                     {user});
    }
    // Adds a row to the faults table. The tests then expect the named operation to fail with this
    // code.
    void injectFault(const std::string& operation, int code) {
        store().exec("INSERT INTO faults (operation, code) VALUES (?1, ?2)", {operation, code});
    }
    // The login is made outside the editor, and the editor picks it up when shown.
    void loginAlice() { loginElsewhere("alice", "Sales.Acme", "alice-pw", "ACME", ""); }

    QTextEdit* script() { return editor.findChild<QTextEdit*>("textEdit_Script"); }
    QPushButton* button(const char* name) { return editor.findChild<QPushButton*>(name); }
    QString userLabel() { return editor.findChild<QLabel*>("textLabel_User")->text(); }
    // Moves the cursor to the end first so the typed keys follow the existing text.
    void typeAtEnd(const QString& text) {
        script()->moveCursor(QTextCursor::End);
        QTest::keyClicks(script(), text);
    }
    // OK, answering the question with the button of that text.
    void pressOk(const char* answer) {
        // The answer is queued before the click because the question box is modal: the click
        // returns only after the watcher has closed it.
        modal.pressNext(QString::fromUtf8(answer));
        QTest::mouseClick(button("pushButton_OK"), Qt::LeftButton);
    }
    // Joins each shown box as "caption|text", so a whole sequence of boxes can be checked with one
    // comparison.
    std::vector<std::string> captions() {
        std::vector<std::string> result;
        for (const tvctest::ShownDialog& shown : modal.shown())
            result.push_back(shown.caption + "|" + shown.text);
        return result;
    }

    frmScriptEditImpl editor;
};

// The CRLF lines are shown as LF lines. OK stays disabled until the text changes, and a single
// typed key enables it.
TEST_F(ScriptEditor, showReadsTheUsersScriptWithLineFeedsAndDisablesOk) {
    setStored("WRITE \"Hello\"\r\nMAP ROOT H:=FS1/DATA:home/alice\r\n");
    loginAlice();
    editor.show();

    ASSERT_TRUE(editor.isVisible());
    EXPECT_EQ(userLabel(), QString::fromLatin1(kAlice));
    EXPECT_EQ(script()->toPlainText(), QStringLiteral("WRITE \"Hello\"\nMAP ROOT H:=FS1/DATA:home/alice\n"));
    EXPECT_FALSE(button("pushButton_OK")->isEnabled());
    typeAtEnd(QStringLiteral("E"));
    EXPECT_TRUE(button("pushButton_OK")->isEnabled());
}

TEST_F(ScriptEditor, savedScriptsComeBackUnchanged) {
    std::string longScript;
    // Lines are added until the script holds at least 1700 bytes. Its ü, – and 東京 are several
    // bytes each in UTF-8, so the byte and character counts differ.
    for (int line = 0; longScript.size() < 1700; ++line)
        longScript += "WRITE \"Zeile " + std::to_string(line) + " für Jürgen – 東京\"\n";
    // The first script has no final line feed, which checks that saving appends nothing.
    const std::vector<std::string> scripts = {
        "MAP ROOT H:=FS1/DATA:home/alice\nWRITE \"Hi\"",
        "WRITE \"Grüße aus Zürich, 東京 und Kraków\"\n",
        longScript,
    };
    loginAlice();
    for (const std::string& text : scripts) {
        SCOPED_TRACE(text.substr(0, 40));
        editor.show();
        script()->setPlainText(QString::fromStdString(text));
        pressOk("&Yes");

        EXPECT_FALSE(editor.isVisible());
        // One save turns every LF into CRLF in the stored value.
        EXPECT_EQ(stored(), withCrLf(text));
        // A second cycle must not add carriage returns or lose anything.
        editor.show();
        EXPECT_EQ(script()->toPlainText().toStdString(), text);
        pressOk("&Yes");
        EXPECT_EQ(stored(), withCrLf(text));
    }
}

// The 1308-byte stored value (1300 'x', then CRLF, EXIT, CRLF) is replaced by the 5-byte "PAUSE".
// The exact comparison fails if any tail of the old bytes remains.
TEST_F(ScriptEditor, aShorterScriptLeavesNothingOfTheLongerOneBehind) {
    setStored(std::string(1300, 'x') + "\r\nEXIT\r\n");
    loginAlice();
    editor.show();
    script()->setPlainText(QStringLiteral("PAUSE"));
    pressOk("&Yes");
    EXPECT_EQ(stored(), "PAUSE");
}

// With no row stored, the editor opens empty. Saving then creates the row, and the only box shown
// is the save question.
TEST_F(ScriptEditor, aUserWithoutScriptStartsEmptyAndSavingCreatesTheValue) {
    removeStored();
    loginAlice();
    editor.show();
    ASSERT_TRUE(editor.isVisible());
    EXPECT_EQ(script()->toPlainText(), QString());
    EXPECT_FALSE(button("pushButton_OK")->isEnabled());

    typeAtEnd(QStringLiteral("WRITE \"new\""));
    EXPECT_TRUE(button("pushButton_OK")->isEnabled());
    pressOk("&Yes");
    EXPECT_EQ(stored(), "WRITE \"new\"");
    EXPECT_TRUE(modal.shown().size() == 1) << "only the question, no warning";
}

// No login is made here, so show throws an exception with code 0 and the fixed message, and the
// window never appears.
TEST_F(ScriptEditor, notLoggedInTheEditorStaysHiddenAndTheCallerGetsCodeZero) {
    try {
        editor.show();
        FAIL() << "show must throw";
    } catch (const frmScriptEditImpl::Exception& e) {
        EXPECT_EQ(e.getCode(), 0);
        EXPECT_EQ(e.getDescription(), "No connections are established yet. Please login first.");
    }
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(ScriptEditor, savingAfterTheLoginEndedWarnsAndKeepsTheTextAndTheStoredScript) {
    setStored("WRITE \"old\"");
    loginAlice();
    editor.show();
    // Ending the tree login after the editor has read the script makes the following save fail.
    QDS::qdsContext context(0);
    context.setTree("ACME");
    context.Logout();

    script()->setPlainText(QStringLiteral("WRITE \"new\""));
    pressOk("&Yes");
    EXPECT_EQ(captions(), (std::vector<std::string>{"Tarvex Services|Save changes to Login Script?",
                                                    "Tarvex Services|Unable to save Login Script"}));
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(script()->toPlainText(), QStringLiteral("WRITE \"new\""));
    EXPECT_EQ(stored(), "WRITE \"old\"");
}

TEST_F(ScriptEditor, aFailedWriteKeepsTheStoredScriptWholeAndTheEditorOpen) {
    // The old value is 708 bytes (700 'o', CRLF, EXIT, CRLF) and the new text is 1100 bytes. Any
    // partly applied write would therefore change the stored value.
    const std::string old = withCrLf(std::string(700, 'o') + "\nEXIT\n");
    struct Case {
        const char* operation;
        int code;
    };
    for (const Case& c : {Case{"WriteFile", 0x89FF}, Case{"SetFileSize", 0x8801}, Case{"ModifyObject", 0xFFC2}}) {
        SCOPED_TRACE(c.operation);
        modal.clear();
        // ModifyObject is failed with no value stored, so it is the creation of the value that
        // fails. In the other cases an existing value is overwritten.
        if (std::string(c.operation) == "ModifyObject")
            removeStored();
        else
            setStored(old);
        // Captured after the setup of this case, so each case compares against its own starting
        // value.
        const std::optional<std::string> before = stored();
        loginAlice();
        editor.show();
        const QString text = QString::fromStdString(std::string(1100, 'n'));
        script()->setPlainText(text);
        injectFault(c.operation, c.code);
        pressOk("&Yes");

        ASSERT_EQ(modal.shown().size(), 2u);
        EXPECT_EQ(modal.shown()[1].text, "Unable to save Login Script");
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(script()->toPlainText(), text);
        // When nothing was stored before, an absent value and an empty one are both accepted.
        if (before)
            EXPECT_EQ(stored(), before);
        else
            EXPECT_EQ(stored().value_or(""), "");
    }
}

TEST_F(ScriptEditor, readFailures) {
    const std::string text = std::string(600, 'r');
    struct Case {
        int code;
        bool shows; // 0x89FF ends the reading, keeping what was read
    };
    for (const Case& c : {Case{0x89FF, true}, Case{0x89A8, false}}) {
        SCOPED_TRACE(c.code);
        setStored(text);
        loginAlice();
        // Hidden first so the next show reads the script again with the fault in place.
        editor.hide();
        injectFault("ReadFile", c.code);
        if (c.shows) {
            editor.show();
            EXPECT_TRUE(editor.isVisible());
            // The fault hits the first read, so nothing has been read and the editor opens empty.
            EXPECT_EQ(script()->toPlainText(), QString());
        } else {
            try {
                editor.show();
                FAIL() << "show must throw";
            } catch (const bcpException& e) {
                EXPECT_EQ(e.getCode(), c.code);
            }
            EXPECT_FALSE(editor.isVisible());
        }
        // The stream was closed: the next show reads the whole script.
        editor.hide();
        // The fault is consumed by then, so this read returns all 600 bytes.
        editor.show();
        EXPECT_EQ(script()->toPlainText().toStdString(), text);
    }
}

TEST_F(ScriptEditor, answersToTheSaveQuestion) {
    struct Case {
        const char* answer; // "" closes the box with Escape
        bool saved;
        bool open;
    };
    for (const Case& c :
         {Case{"&No", false, false}, Case{"Cancel", false, true}, Case{"", false, true}, Case{"&Yes", true, false}}) {
        SCOPED_TRACE(c.answer);
        setStored("WRITE \"before\"");
        loginAlice();
        editor.show();
        script()->setPlainText(QStringLiteral("WRITE \"after\""));
        // Cleared so that shown()[0] is this case's question and not one left over from earlier.
        modal.clear();
        if (*c.answer == '\0') {
            // The watcher answers a box whose queue entry names no button by closing it.
            modal.pressNext(QStringLiteral("<escape>"));
            QTest::mouseClick(button("pushButton_OK"), Qt::LeftButton);
        } else {
            pressOk(c.answer);
        }
        ASSERT_EQ(modal.shown().size(), 1u);
        // The question offers exactly these three buttons in this order.
        EXPECT_EQ(modal.shown()[0].buttons, (std::vector<std::string>{"&Yes", "&No", "Cancel"}));
        EXPECT_EQ(stored(), c.saved ? "WRITE \"after\"" : "WRITE \"before\"");
        EXPECT_EQ(editor.isVisible(), c.open);
        // Hidden so the next case starts from a fresh show.
        editor.hide();
    }
}

TEST_F(ScriptEditor, cancelClosesWithoutAsking) {
    loginAlice();
    editor.show();
    script()->setPlainText(QStringLiteral("unsaved"));
    // The Cancel button closes the editor with no question box. value_or lets the check pass
    // whether or not a row exists.
    QTest::mouseClick(button("pushButton_Cancel"), Qt::LeftButton);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(modal.shown().empty());
    EXPECT_NE(stored().value_or(""), "unsaved");
}

// The editor saves only through the login it read the script through. Another
// user logged in meanwhile (here the administrator, who may write every script)
// saves nothing: neither the text under the old user's name with the new user's
// login, nor over the new user's script. The text stays for its user, and saves
// once that user is logged in again.
TEST_F(ScriptEditor, savesOnlyThroughTheLoginTheScriptWasReadThrough) {
    setStored("WRITE \"alice\"");
    setStored("WRITE \"admin\"", "admin.Acme");
    loginAlice();
    editor.show();
    // Another program logs the workstation in as someone else meanwhile.
    loginElsewhere("admin", "Acme", "admin-pw", "ACME", "");
    script()->setPlainText(QStringLiteral("WRITE \"changed\""));
    pressOk("&Yes");
    EXPECT_EQ(captions(), (std::vector<std::string>{"Tarvex Services|Save changes to Login Script?",
                                                    "Tarvex Services|Unable to save Login Script"}));
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(script()->toPlainText(), QStringLiteral("WRITE \"changed\""));
    // The label still names the user whose script was read, not the one now logged in.
    EXPECT_EQ(userLabel(), QString::fromLatin1(kAlice));
    EXPECT_EQ(stored(), "WRITE \"alice\"");
    EXPECT_EQ(stored("admin.Acme"), "WRITE \"admin\"");

    // Alice is logged in again while the editor stays open, and a second OK saves the same text
    // without showing the editor again.
    modal.clear();
    loginAlice();
    pressOk("&Yes");
    EXPECT_EQ(stored(), "WRITE \"changed\"");
    EXPECT_FALSE(editor.isVisible());
}

class LoginScriptCommands : public ScriptEditor {
protected:
    LoginScriptCommands() {
        const std::string opener = bin.path() + "/gnome-open";
        // The fake opener writes its arguments, one per line, to opened.tmp and then renames it to
        // opened. The reader therefore never sees a half-written file.
        tvctest::writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + bin.path() + "/opened.tmp\"\nmv \"" +
                                       bin.path() + "/opened.tmp\" \"" + bin.path() + "/opened\"\n");
        ::chmod(opener.c_str(), 0755);
    }
    std::string opened() {
        std::ifstream in(bin.path() + "/opened");
        // Returns "" while the file does not exist yet, because the failed stream gives an empty
        // range.
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    tvctest::TempDir bin;
    // Set for the lifetime of each test. The tests rely on the editor then starting gnome-open
    // from PATH.
    tvctest::ScopedEnv desktop{"GNOME_DESKTOP_SESSION_ID", "this-is-deprecated"};
};

TEST_F(LoginScriptCommands, okOpensTheCommandsPageInTheBrowser) {
    // The temp folder comes first in PATH, so its gnome-open is found before any system one.
    tvctest::ScopedEnv path("PATH", (bin.path() + ":/usr/bin:/bin").c_str());
    modal.pressNext(QStringLiteral("&OK"));
    QTest::mouseClick(button("pushButton_LSCommands"), Qt::LeftButton);
    // The opener runs as a separate process, so the test waits up to 5 s for the renamed file to
    // appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened().empty(); }, 5000));
    // The opener receives one argument, the commands address, which it writes on one line.
    EXPECT_EQ(opened(), std::string(frmScriptEditImpl::LoginScriptCommandsAddress) + "\n");
    ASSERT_EQ(modal.shown().size(), 1u);
    EXPECT_EQ(modal.shown()[0].buttons, (std::vector<std::string>{"&OK", "&Cancel"}));
}

TEST_F(LoginScriptCommands, cancelOpensNothing) {
    tvctest::ScopedEnv path("PATH", (bin.path() + ":/usr/bin:/bin").c_str());
    modal.pressNext(QStringLiteral("&Cancel"));
    QTest::mouseClick(button("pushButton_LSCommands"), Qt::LeftButton);
    // A fixed wait gives a wrongly started opener time to write before the check.
    QTest::qWait(300);
    EXPECT_EQ(opened(), "");
}

TEST_F(LoginScriptCommands, aMissingOpenerIsReported) {
    tvctest::TempDir empty;
    // The empty folder is the whole PATH, so no opener can be found. The second box names the
    // address in its caption and starts its text with the failure message.
    tvctest::ScopedEnv path("PATH", empty.path().c_str());
    modal.pressNext(QStringLiteral("&OK"));
    QTest::mouseClick(button("pushButton_LSCommands"), Qt::LeftButton);
    ASSERT_EQ(modal.shown().size(), 2u);
    EXPECT_EQ(modal.shown()[1].caption,
              std::string("CANNOT OPEN URL ADDRESS : ") + frmScriptEditImpl::LoginScriptCommandsAddress);
    EXPECT_EQ(modal.shown()[1].text.rfind(
                  std::string("Unable to open web-site: [") + frmScriptEditImpl::LoginScriptCommandsAddress + "]\n", 0),
              0u);
}

} // namespace
