// Shows the login-script editor with a coloured script on a real X server and
// keeps a picture of it for a person to look at.
#include "frmScriptEditImpl.h"
#include "loginDialogTestSupport.h"
#include "tvcScreenshot.h"

#include <QGuiApplication>
#include <QTextEdit>
#include <gtest/gtest.h>

#ifndef TVC_SCREENSHOT_DIR
#error "TVC_SCREENSHOT_DIR must name the folder for the pictures"
#endif

namespace {

class ScriptEditorScreenshot : public ::testing::Test, public tvctest::LoginDialogFixture {};

TEST_F(ScriptEditorScreenshot, editorWithAScript) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    station.net().store().exec(
        "UPDATE attributes SET value = ?1 WHERE name = 'Login Script' AND object_id = (SELECT id FROM objects "
        "WHERE full_name = 'alice.Sales.Acme')",
        {std::string("; Alice's login script\r\nMAP ROOT H:=FS1/DATA:home/alice\r\nIF DAY_OF_WEEK = \"Monday\" "
                     "THEN\r\n   WRITE \"Week 1.5 starts\"\r\nEND\r\nREM the rest\r\nEXIT\r\n")});
    loginElsewhere("alice", "Sales.Acme", "alice-pw", "ACME", "");
    frmScriptEditImpl editor;
    editor.setTreeName("ACME");
    editor.show();
    ASSERT_TRUE(editor.isVisible());
    ASSERT_FALSE(editor.findChild<QTextEdit*>("textEdit_Script")->toPlainText().isEmpty());
    tvctest::captureWindow(editor, TVC_SCREENSHOT_DIR, "frmScriptEdit");
}

} // namespace
