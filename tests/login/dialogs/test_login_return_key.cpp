// Return on a focused button of the login-script editor and of the boxes the
// login dialogs ask: the focus reaches the button by Tab, and Return does what
// the button says, never what the default would do. In the script itself
// Return is a new line.
#include "loginDialogTestSupport.h"

#include "absLoginObject.h"
#include "frmScriptEditImpl.h"
#include "returnKey.h"
#include "tvcTestSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

using tvctest::KeyedBoxes;
using tvctest::LoginDialogFixture;
using tvctest::returnOn;

namespace {

const char* const kScript = "WRITE \"Hello\"\r\n";

// In the script Tab is a character: Shift+Tab leaves it, to the buttons.
constexpr bool Backwards = true;

class ScriptEditorScene : public LoginDialogFixture {
public:
    ScriptEditorScene() {
        editor.setTreeName("ACME");
        simnet::Store& store = station.net().store();
        store.exec("DELETE FROM attributes WHERE name = 'Login Script' AND object_id = (SELECT id FROM objects "
                   "WHERE full_name = 'alice.Sales.Acme')",
                   {});
        store.exec("INSERT INTO attributes (object_id, name, seq, value) SELECT id, 'Login Script', 0, ?1 FROM "
                   "objects WHERE full_name = 'alice.Sales.Acme'",
                   {std::string(kScript)});
        loginElsewhere("alice", "Sales.Acme", "alice-pw", "ACME", "");
    }
    std::optional<std::string> stored() {
        const auto row =
            station.net().store().queryOne("SELECT a.value FROM attributes a JOIN objects o ON o.id = a.object_id "
                                           "WHERE o.full_name = 'alice.Sales.Acme' AND a.name = 'Login Script'",
                                           {});
        if (!row)
            return std::nullopt;
        return row->text(0);
    }
    QTextEdit* script() { return editor.findChild<QTextEdit*>("textEdit_Script"); }
    QPushButton* button(const char* name) { return editor.findChild<QPushButton*>(name); }
    // The editor with a change typed at the end of the script, so that OK, its default, is enabled.
    void showChanged() {
        editor.show();
        ASSERT_TRUE(tvctest::activate(editor));
        script()->setFocus();
        script()->moveCursor(QTextCursor::End);
        QTest::keyClicks(script(), "X");
        ASSERT_TRUE(button("pushButton_OK")->isEnabled());
        ASSERT_TRUE(button("pushButton_OK")->isDefault());
    }

    frmScriptEditImpl editor;
};

struct EditorCase {
    const char* name;
    std::function<void(ScriptEditorScene&)> test;
};

class ScriptEditorReturnKey : public ::testing::TestWithParam<EditorCase> {};

TEST_P(ScriptEditorReturnKey, returnDoesWhatTheFocusSays) {
    ScriptEditorScene scene;
    ASSERT_NO_FATAL_FAILURE(scene.showChanged());
    GetParam().test(scene);
}

const EditorCase editorCases[] = {
    {"cancel",
     [](ScriptEditorScene& s) {
         KeyedBoxes boxes({"&No"});
         EXPECT_EQ(returnOn(s.button("pushButton_Cancel"), Backwards), QStringList{"pushButton_Cancel"});
         EXPECT_TRUE(boxes.texts.isEmpty()) << "no question about saving";
         EXPECT_FALSE(s.editor.isVisible());
         EXPECT_EQ(s.stored(), kScript);
     }},
    {"loginScriptCommands",
     [](ScriptEditorScene& s) {
         tvctest::TempDir bin;
         tvctest::ScopedEnv path("PATH", (bin.path() + ":/usr/bin:/bin").c_str());
         // The box's own Cancel, focused: no web page is opened.
         KeyedBoxes boxes({"&Cancel"});
         EXPECT_EQ(returnOn(s.button("pushButton_LSCommands"), Backwards), QStringList{"pushButton_LSCommands"});
         ASSERT_EQ(boxes.texts.size(), 1);
         EXPECT_TRUE(boxes.texts[0].startsWith("You will now be connected"));
         EXPECT_EQ(boxes.defaults, QStringList{"&OK"});
         EXPECT_EQ(boxes.clicked, QStringList{"&Cancel"});
         EXPECT_TRUE(s.editor.isVisible());
         EXPECT_EQ(s.stored(), kScript);
     }},
    // "Save changes to Login Script?": Yes is its default.
    {"saveQuestionNo",
     [](ScriptEditorScene& s) {
         KeyedBoxes boxes({"&No"});
         EXPECT_EQ(returnOn(s.button("pushButton_OK"), Backwards), QStringList{"pushButton_OK"});
         EXPECT_EQ(boxes.texts, QStringList{"Save changes to Login Script?"});
         EXPECT_EQ(boxes.defaults, QStringList{"&Yes"});
         EXPECT_EQ(boxes.clicked, QStringList{"&No"});
         EXPECT_FALSE(s.editor.isVisible());
         EXPECT_EQ(s.stored(), kScript);
     }},
    {"saveQuestionCancel",
     [](ScriptEditorScene& s) {
         KeyedBoxes boxes({"Cancel"});
         EXPECT_EQ(returnOn(s.button("pushButton_OK"), Backwards), QStringList{"pushButton_OK"});
         EXPECT_EQ(boxes.clicked, QStringList{"Cancel"});
         EXPECT_TRUE(s.editor.isVisible());
         EXPECT_EQ(s.stored(), kScript);
     }},
    // In the script Return is a new line; it presses nothing.
    {"returnInTheScript",
     [](ScriptEditorScene& s) {
         KeyedBoxes boxes({"&No"});
         tvctest::ClickedButtons clicked(s.editor);
         QTest::keyClick(s.script(), Qt::Key_Return);
         EXPECT_TRUE(clicked.names().isEmpty());
         EXPECT_TRUE(boxes.texts.isEmpty());
         EXPECT_EQ(s.script()->toPlainText(), "WRITE \"Hello\"\nX\n");
         EXPECT_TRUE(s.editor.isVisible());
     }},
};

INSTANTIATE_TEST_SUITE_P(LoginScriptEditor, ScriptEditorReturnKey, ::testing::ValuesIn(editorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Left with Cancel (or Escape) after a change, the editor shown again is as the first
// showing was: the stored script without the change and nothing to undo back to it, OK
// disabled, the focus and the cursor where they were then, so Return does not cancel again.
TEST(LoginScriptEditorShownAgain, afterCancelItStartsAsTheFirstShowingDid) {
    struct Way {
        const char* name;
        void (*leave)(ScriptEditorScene&);
    };
    const Way ways[] = {
        {"Return on Cancel",
         [](ScriptEditorScene& scene) {
             EXPECT_EQ(returnOn(scene.button("pushButton_Cancel"), Backwards), QStringList{"pushButton_Cancel"});
         }},
        {"Escape", [](ScriptEditorScene& scene) { QTest::keyClick(scene.script(), Qt::Key_Escape); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ScriptEditorScene scene;
        frmScriptEditImpl& editor = scene.editor;
        editor.show();
        ASSERT_TRUE(tvctest::activate(editor));
        QWidget* firstFocus = QApplication::focusWidget();
        ASSERT_NE(firstFocus, nullptr);
        const int firstCursor = scene.script()->textCursor().position();

        scene.script()->setFocus(Qt::MouseFocusReason);
        scene.script()->moveCursor(QTextCursor::End);
        QTest::keyClicks(scene.script(), "X");
        ASSERT_TRUE(scene.button("pushButton_OK")->isEnabled());
        way.leave(scene);
        ASSERT_FALSE(editor.isVisible());

        editor.show();
        ASSERT_TRUE(tvctest::activate(editor));
        EXPECT_EQ(scene.script()->toPlainText(), "WRITE \"Hello\"\n");
        EXPECT_FALSE(scene.script()->document()->isUndoAvailable());
        EXPECT_FALSE(scene.button("pushButton_OK")->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), firstFocus)
            << "the focus is on " << QApplication::focusWidget()->objectName().toStdString();
        EXPECT_EQ(scene.script()->textCursor().position(), firstCursor);
        EXPECT_EQ(scene.stored(), kScript);
    }
}

} // namespace
