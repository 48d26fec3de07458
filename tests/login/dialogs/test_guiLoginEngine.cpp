// The GUI login engine and the per-tree administration engine: what a new
// engine holds, how it shows its dialogs, and what the login dialog does with
// its siblings (variables, change of password after a grace login).
#include "loginDialogTestSupport.h"

#include "frmAllConnections.h"
#include "frmChangePassImpl.h"
#include "frmContextImpl.h"
#include "frmLogoutImpl.h"
#include "frmScriptEditImpl.h"
#include "frmSelectContextImpl.h"
#include "frmSelectTreeToChangePassword.h"
#include "frmServersImpl.h"
#include "frmTreesImpl.h"
#include "frmVariablesImpl.h"
#include "guiAdminUtilsEngine.h"
#include "krnLoginEngine.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using tvctest::LoginDialogFixture;

namespace {

// The engine, the login dialog, the modal watch, the station and the widget and text helpers used
// below all come from LoginDialogFixture, so each test starts from a new engine and dialog.
class GuiLoginEngineTest : public ::testing::Test, public LoginDialogFixture {};

// A fresh fixture engine already has its login kernel attached, and that kernel has its
// confirmation attached.
TEST_F(GuiLoginEngineTest, newEngineHoldsEveryDialogHidden) {
    EXPECT_TRUE(engine.iskrnLoginEngineAttached());
    EXPECT_TRUE(engine.getkrnLoginEngine()->isConfirmAttached());
    // Every dialog must start hidden and have no parent widget, so each one opens as a top-level
    // window of its own rather than inside another dialog.
    const std::vector<QWidget*> dialogs{
        engine.getfrmLoginImpl(),     engine.getfrmLogoutImpl(),     engine.getfrmServersImpl(),
        engine.getfrmContextImpl(),   engine.getfrmTreesImpl(),      engine.getfrmSelectContextImpl(),
        engine.getfrmVariablesImpl(), engine.getfrmAllConnections(), engine.getfrmSelectTreeToChangePassword(),
        engine.getfrmChangePassImpl()};
    for (QWidget* dialog : dialogs) {
        EXPECT_FALSE(dialog->isVisible()) << dialog->metaObject()->className();
        EXPECT_EQ(dialog->parentWidget(), nullptr) << dialog->metaObject()->className();
    }

    // A default-constructed engine with no options engine set still has its Change Password form,
    // but asking it for the options engine throws bcpException carrying the assertion text instead
    // of returning null.
    guiLoginEngine bare;
    EXPECT_TRUE(bare.isfrmChangePassImplAttached());
    EXPECT_FALSE(bare.iskrnOptionsEngineAttached());
    try {
        // ADD_FAILURE is reached only if this call returns normally.
        bare.getkrnOptionsEngine();
        ADD_FAILURE() << "no options engine is attached";
    } catch (const bcpException& e) {
        EXPECT_EQ(e.getCode(), -777);
        EXPECT_EQ(e.getDescription(), "Assertion: this->m_pkrnOptionsEngine != __null");
    }
}

TEST_F(GuiLoginEngineTest, showingAVisibleDialogRefillsIt) {
    // Calling showLoginForm again on a dialog that is visible but minimized restores it and clears
    // the tree typed in the meantime, so it does more than raise the window.
    engine.showLoginForm();
    EXPECT_TRUE(dialog->isVisible());
    widget<QComboBox>("ComboBox_Tree")->setEditText("typed but not logged in");
    dialog->showMinimized();

    engine.showLoginForm();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isMinimized());
    EXPECT_EQ(text("ComboBox_Tree"), "");
}

TEST_F(GuiLoginEngineTest, twoEnginesHaveTheirOwnDialogs) {
    // The second engine gets its own options engine so it is set up like the fixture's; it still
    // shares neither the dialog nor the login kernel.
    guiLoginEngine other;
    other.setkrnOptionsEngine(&options);
    EXPECT_NE(other.getfrmLoginImpl(), engine.getfrmLoginImpl());
    EXPECT_NE(other.getkrnLoginEngine(), engine.getkrnLoginEngine());
}

// Only the dialogs a program asks for are made, each once, and they go with
// the engine; none is left behind and none is made while the others go.
TEST(GuiLoginEngineLife, theDialogsAskedForAreMadeOnceAndGoWithTheEngine) {
    tvctest::LoginWorkstation station;
    // Counts the application's top-level widgets, so the difference from the starting count is the
    // windows this engine made.
    const auto windows = [] { return QApplication::topLevelWidgets().size(); };
    const auto before = windows();
    auto engine = std::make_unique<guiLoginEngine>();
    // QPointer turns null when its widget is deleted, which is how the checks after the reset see
    // that the dialogs went with the engine.
    const QPointer<QWidget> connections = engine->getfrmAllConnections();
    const QPointer<QWidget> login = engine->getfrmLoginImpl();
    EXPECT_EQ(engine->getfrmAllConnections(), connections.data());
    EXPECT_EQ(engine->getfrmLoginImpl(), login.data());
    EXPECT_GT(windows(), before);

    // Destroying the engine must delete both dialogs and bring the window count back to the
    // starting figure exactly.
    engine.reset();
    EXPECT_TRUE(connections.isNull());
    EXPECT_TRUE(login.isNull());
    EXPECT_EQ(windows(), before);
}

TEST_F(GuiLoginEngineTest, variablesButtonOpensTheVariablesWithTheDialogsValues) {
    // Options stored in the login dialog under keys "3" and "5" must show up among the variables
    // dialog's line edits; only their presence is checked, not which edit holds them.
    dialog->setLoginOption("3", "third");
    dialog->setLoginOption("5", "fifth");
    dialog->show();
    widget<QPushButton>("PushButton_Variables")->click();

    frmVariablesImpl* variables = engine.getfrmVariablesImpl();
    EXPECT_TRUE(variables->isVisible());
    QStringList texts;
    for (QLineEdit* edit : variables->findChildren<QLineEdit*>())
        texts << edit->text();
    EXPECT_TRUE(texts.contains("third")) << texts.join(",").toStdString();
    EXPECT_TRUE(texts.contains("fifth")) << texts.join(",").toStdString();
    variables->hide();
}

TEST_F(GuiLoginEngineTest, graceLoginThatAsksForANewPasswordOpensTheChangeForThatTree) {
    // olga is logged in to OTHER first, so two trees are connected and the Change Password form
    // has to pick ACME rather than just the only tree.
    loginElsewhere("olga", "Other", "olga-pw", "OTHER", "");
    // bob's password has expired; he has grace logins left and agrees to change it now.
    modal.pressNext("&Yes");
    dialog->show();
    widget<QCheckBox>("CheckBox_RunScripts")->setChecked(false);
    type("bob", "bob-pw", "ACME", "Sales.Acme", "");
    // The first modal window is the grace-login question answered with Yes, and the second is the
    // Change Password form. That form holds bob's tree and his full name, and the login dialog is
    // hidden.
    pressOk();

    EXPECT_EQ(station.loggedName("ACME"), "bob.Sales.Acme");
    ASSERT_EQ(modal.shown().size(), 2u);
    EXPECT_EQ(modal.shown()[1].kind, "frmChangePassImpl");
    EXPECT_EQ(dialog->getChangePassForm()->getTree().getTreeName(), "ACME");
    EXPECT_EQ(dialog->getChangePassForm()->getTree().getLoggedName(), "bob.Sales.Acme");
    EXPECT_FALSE(dialog->isVisible());
}

TEST(AdminUtilsEngine, oneEditorPerEngineKeepingItsTree) {
    tvctest::LoginWorkstation station;
    // Each admin engine is bound to the tree name given at construction. Repeated calls return the
    // same editor, that editor carries the engine's tree, and it is not shown when it is made.
    guiAdminUtilsEngine acme("ACME");
    guiAdminUtilsEngine other("OTHER");
    frmScriptEditImpl* editor = acme.getfrmScriptEditImpl();
    EXPECT_EQ(acme.getfrmScriptEditImpl(), editor);
    EXPECT_EQ(editor->getTreeName(), "ACME");
    EXPECT_NE(other.getfrmScriptEditImpl(), editor);
    EXPECT_EQ(other.getfrmScriptEditImpl()->getTreeName(), "OTHER");
    EXPECT_FALSE(editor->isVisible());

    // An engine whose editor is never requested still reports its tree name.
    guiAdminUtilsEngine unused("ACME");
    EXPECT_EQ(unused.getTreeName(), "ACME");
}

} // namespace
