// The tray engine on a simulated workstation: what it makes and takes down, the
// menu-status check over logins, trees, mappings, the kernel module and the
// administrator's switches, the per-tree script editors, and quit, the
// documentation page and the system settings.
#include "frmExceptionImpl.h"
#include "frmPurge.h"
#include "frmSalvage.h"
#include "frmScriptEditImpl.h"
#include "guiAdminUtilsEngine.h"
#include "guiOptionsEngine.h"
#include "krnMountEngine.h"
#include "krnPurgeSalvageThread.h"
#include "simnetStore.h"
#include "trayEngineFixture.h"
#include "trayTestSupport.h"
#include "tvcGNOMELauncher.h"
#include "tvcUtilsMenuAction.h"
#include "vkModal.h"

#include "QDS.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using traytest::Login;
using traytest::login;
using traytest::logout;
using tvctest::readFile;
using tvctest::ScopedEnv;
using tvctest::writeFile;

namespace {

// Test logins, each given as user, context, password and tree. alice and frank share a context in
// tree ACME, admin sits in a context above them in the same tree, and olga alone is on tree OTHER,
// so two trees can be connected at once.
const Login alice{"alice", "Sales.Acme", "alice-pw", "ACME"};
const Login admin{"admin", "Acme", "admin-pw", "ACME"};
const Login olga{"olga", "Other", "olga-pw", "OTHER"};
const Login frank{"frank", "Sales.Acme", "frank-pw", "ACME"};

// Writes an executable shell script at path and creates its parent folders first, so a stub can be
// put where no folder exists yet. Mode 0755 lets the code under test start it directly through its
// "#!/bin/sh" line.
void writeProgram(const std::string& path, const std::string& script) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeFile(path, "#!/bin/sh\n" + script);
    ::chmod(path.c_str(), 0755);
}

using TrayEngineTest = traytest::TrayEngineFixture<tvctest::LoginWorkstation>;

// Building the tray must remove an existing Trace folder of the user, leave a trace.ini in its
// place, attach the options engine, menu and icon, and show no top-level window at all.
TEST_F(TrayEngineTest, constructionMakesOneOfEachShowsNothingAndResetsTheUsersTraceSettings) {
    // The per-user settings folder under the simulated home; a stale log is put in Trace so that
    // its removal can be seen.
    const std::string userDirectory = station.home() + "/.tarvex/tvc";
    std::filesystem::create_directories(userDirectory + "/Trace");
    writeFile(userDirectory + "/Trace/old.log", "old");

    tvcTrayEngine& tray = engine();

    EXPECT_FALSE(tvctest::pathExists(userDirectory + "/Trace"));
    EXPECT_TRUE(tvctest::pathExists(userDirectory + "/trace.ini"));
    ASSERT_TRUE(tray.isguiOptionsEngineAttached());
    EXPECT_TRUE(tray.getguiOptionsEngine()->iskrnOptionsEngineAttached());
    EXPECT_EQ(tray.getguiOptionsEngine()->gettvcTrayEngine(), &tray);
    ASSERT_TRUE(tray.istvcTrayMenuAttached());
    ASSERT_TRUE(tray.istvcTrayIconAttached());
    tvcTrayIcon* icon = tray.gettvcTrayIcon();
    EXPECT_EQ(icon->popupMenu(), tray.gettvcTrayMenu());
    EXPECT_EQ(icon->toolTip(), "Tarvex Client");
    EXPECT_EQ(icon->icon().size(), QSize(16, 16));
    // The icon has no dock window after construction; only the entry point docks it.
    EXPECT_EQ(icon->dockWindow(), nullptr) << "the icon docks only when the entry point shows it";
    // Every top-level widget the constructor made, its kept dialogs included, has to stay hidden.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible()) << widget->metaObject()->className();

    // The login family works on the tray's one options engine.
    EXPECT_EQ(tray.getLoginEngine().getkrnOptionsEngine(), tray.getguiOptionsEngine()->getkrnOptionsEngine());

    // One worker per purge/salvage engine, one dialog per worker.
    ASSERT_NE(tray.getPurgeThread(), nullptr);
    // Purge and salvage each get their own worker, and each worker is bound to its own engine, so
    // a purge never runs through the salvage engine or the other way round.
    ASSERT_NE(tray.getSalvageThread(), nullptr);
    EXPECT_NE(tray.getPurgeThread(), tray.getSalvageThread());
    EXPECT_EQ(tray.getPurgeThread()->getkrnPurgeSalvageEngine(), &tray.getPurgeEngine());
    EXPECT_EQ(tray.getSalvageThread()->getkrnPurgeSalvageEngine(), &tray.getSalvageEngine());
    // A file that cannot be purged or salvaged is asked about, never skipped in silence.
    EXPECT_TRUE(tray.getPurgeEngine().isConfirmAttached());
    // Both engines must have a confirmation attached at construction, as the comment above
    // requires.
    EXPECT_TRUE(tray.getSalvageEngine().isConfirmAttached());
    // Each dialog is tied to the worker of its own engine, not to the other one.
    ASSERT_NE(tray.getPurgeForm(), nullptr);
    ASSERT_NE(tray.getSalvageForm(), nullptr);
    EXPECT_EQ(tray.getPurgeForm()->getkrnPurgeSalvageThread(), tray.getPurgeThread());
    EXPECT_EQ(tray.getSalvageForm()->getkrnPurgeSalvageThread(), tray.getSalvageThread());

    // Pairs each folder chooser with the title it must carry; all five share the base type
    // frmSelectBRDirBaseImpl, so the title is what tells them apart.
    struct Chooser {
        frmSelectBRDirBaseImpl* form;
        const char* caption;
    };
    const Chooser choosers[] = {
        {&tray.getPurgePathForm(), "Select folder to purge"},
        {&tray.getSalvagePathForm(), "Select folder to salvage"},
        {&tray.getInheritedRightsPathForm(), "Select a folder to set inherited rights and filters"},
        {&tray.getTrusteeRightsPathForm(), "Select a file or folder to set trustees"},
        {&tray.getObjectPropertiesPathForm(), "Select object to view properties"},
    };
    for (const Chooser& c : choosers)
        EXPECT_EQ(c.form->windowTitle(), c.caption);

    // The three property tools are separate, each with its own business engine.
    guiTEPropertyEngine* tools[] = {&tray.getObjectPropertiesEngine(), &tray.getTrusteeRightsEngine(),
                                    &tray.getInheritedRightsEngine()};
    // Compares every ordered pair of the three tools; the a != b test skips a tool against itself,
    // giving 3 × 2 = 6 checks, each of which requires two different business engines.
    for (guiTEPropertyEngine* a : tools) {
        for (guiTEPropertyEngine* b : tools) {
            if (a != b) {
                EXPECT_NE(a->getkrnTEPropertyEngine(), b->getkrnTEPropertyEngine());
            }
        }
    }

    // No tree is known before the first menu check, and the broadcast spy timer already runs at
    // 2000 ms from construction.
    EXPECT_TRUE(tray.getKnownTrees().empty());
    EXPECT_EQ(tray.getMessangerEngine().spyTimer()->interval(), 2000);
    EXPECT_TRUE(tray.getMessangerEngine().spyTimer()->isActive()) << "broadcast messages are polled from the start";
}

// Calling Init a second time must throw before building anything: the exception carries the code
// -777 and the text of the failed assertion, and the menu and options engine stay the very same
// objects afterwards.
TEST_F(TrayEngineTest, initialisingAgainFailsOnTheOptionsEngineBeforeMakingAnything) {
    tvcTrayEngine& tray = engine();
    tvcTrayMenu* menuBefore = tray.gettvcTrayMenu();
    guiOptionsEngine* optionsBefore = tray.getguiOptionsEngine();
    // FAIL reports a call that returned without throwing; the catch takes only the engine's own
    // exception type, so any other type escapes and fails the test as an uncaught error.
    try {
        tray.Init();
        FAIL() << "no exception";
    } catch (const tvcTrayEngine::Exception& e) {
        EXPECT_EQ(e.getCode(), -777);
        EXPECT_EQ(e.getDescription(), "Assertion: !this->isguiOptionsEngineAttached()");
        EXPECT_EQ(e.getRepositoryVersion(), "$Revision: 2181 $");
    }
    EXPECT_EQ(tray.gettvcTrayMenu(), menuBefore);
    EXPECT_EQ(tray.getguiOptionsEngine(), optionsBefore);
}

// The order of destruction is recorded through destroyed signals connected before the engine goes;
// the expected order is icon, menu, salvage form, purge form.
TEST_F(TrayEngineTest, takingTheEngineDownDeletesTheIconBeforeTheMenuAndEachDialogInOrder) {
    std::vector<std::string> order;
    QObject::connect(engine().gettvcTrayIcon(), &QObject::destroyed, [&] { order.push_back("icon"); });
    QObject::connect(engine().gettvcTrayMenu(), &QObject::destroyed, [&] { order.push_back("menu"); });
    QObject::connect(engine().getSalvageForm(), &QObject::destroyed, [&] { order.push_back("salvage"); });
    QObject::connect(engine().getPurgeForm(), &QObject::destroyed, [&] { order.push_back("purge"); });
    // Logging in and opening the menu make the ACME submenu, and tarvexscriptedit makes the tree's
    // admin utilities engine with its editor, so both exist when the engine is taken down.
    login(alice);
    openMenu();
    QPointer<QMenu> treeMenu = engine().getUserAdminMenu("ACME");
    ASSERT_FALSE(treeMenu.isNull());
    engine().tarvexscriptedit("ACME");
    ASSERT_NE(engine().getAdminUtilsEngine("ACME"), nullptr);
    // QPointer sets itself to null when its object is deleted, which is how the checks below see
    // that the submenu and the editor went with the engine.
    QPointer<frmScriptEditImpl> editor = engine().getAdminUtilsEngine("ACME")->getfrmScriptEditImpl();
    // Resetting the fixture's pointer destroys the engine here, while the lambdas above still
    // refer to the live order vector.
    m_engine.reset();
    EXPECT_EQ(order, (std::vector<std::string>{"icon", "menu", "salvage", "purge"}));
    EXPECT_TRUE(treeMenu.isNull());
    EXPECT_TRUE(editor.isNull()) << "the script editors go with the engine";
    // The simulated login is ended so that no connection is left for the next test.
    logout("ACME");
}

// Whether each entry is enabled after the check, as the administrator's switches,
// the logins, the mappings and the kernel module decide.
TEST_F(TrayEngineTest, theMenuStatusFollowsConnectionsMappingsTreesTheModuleAndTheSwitches) {
    // One row per workstation state: the logins to make, whether FS1 is mapped, the kernel module
    // version, the switches file, whether the placeholder item shows, the tree submenus expected,
    // whether those are enabled, and then the expected state of ten entries in the order of the
    // last ten fields.
    struct Case {
        const char* name;
        std::vector<Login> logins;
        bool mapped; // a directory of FS1 is mapped while the menu opens
        const char* module;
        const char* switches;
        bool placeholder;               // "User Administration for" without a tree
        std::vector<std::string> trees; // their submenus, top to bottom
        bool adminMenusEnabled;
        bool utilities, systemSettings, documentation, login, mapDirectory, logout, connections, changePassword,
            disconnect;
    };
    // Every switch the tray reads, each on its own line and each set to no; the row using it
    // expects all the controlled entries grey although the user is connected and mapped.
    const char* const allOff =
        "Tarvex_Login=no\nTarvex_Logout=no\nTarvex_Connections=no\nChange_Password=no\nTarvex_Map_Directory=no\n"
        "Disconnect_Tarvex_Mapped_Directory=no\nTarvex_Utilities=no\nSystem_Settings=no\n"
        "Tarvex_Client_Documentation=no\nUser_Administration=no\n";
    // clang-format off
    const Case cases[] = {
        {"idle workstation", {}, false, "1.2.0-11", "", true, {}, true,
         true, true, true, true, true, false, false, false, false},
        {"one tree, nothing mapped", {alice}, false, "1.2.0-11", "", false, {"ACME"}, true,
         true, true, true, true, true, true, true, true, false},
        {"one tree and a mapping", {alice}, true, "1.2.0-11", "", false, {"ACME"}, true,
         true, true, true, true, true, true, true, true, true},
        {"a mapping, its switch off", {alice}, true, "1.2.0-11", "Disconnect_Tarvex_Mapped_Directory=no\n",
         false, {"ACME"}, true,
         true, true, true, true, true, true, true, true, false},
        {"logout switched off", {alice}, false, "1.2.0-11", "Tarvex_Logout=no\n", false, {"ACME"}, true,
         true, true, true, true, true, false, true, true, false},
        {"two trees, the later one above", {alice, olga}, false, "1.2.0-11", "", false, {"OTHER", "ACME"}, true,
         true, true, true, true, true, true, true, true, false},
        {"a newer module", {olga}, false, "1.10.0-1", "", false, {"OTHER"}, true,
         true, true, true, true, true, true, true, true, false},
        {"a module too old for trees", {alice}, false, "1.2.0-10", "", true, {}, true,
         true, true, true, true, true, true, true, true, false},
        {"switches off, connected and mapped", {alice}, true, "1.2.0-11", allOff, false, {"ACME"}, false,
         false, false, false, false, false, false, false, false, false},
        {"switches the tray ignores", {}, false, "1.2.0-11",
         "Enable_Tray_App=no\nTray_App_Tray_Icon=no\nUser_Preferences=no\n", true, {}, true,
         true, true, true, true, true, false, false, false, false},
    };
    // clang-format on
    tvctest::TempDir places;
    // Rows run in order, each undoing its own logins and mapping at the end. The "a newer module"
    // row uses 1.10.0-1, which as plain text would sort below 1.2.0-11 yet must count as newer,
    // since its tree submenu is expected; 1.2.0-10, one build below 1.2.0-11, shows only the
    // placeholder although alice is logged in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Login& who : c.logins)
            login(who);
        moduleVersion(c.module);
        switches(c.switches);
        // Drops the previous row's tray, so the menu below is checked on one built after this
        // row's module version and switches are in place.
        m_engine.reset();
        // The mapping is made through the mount engine of the rebuilt tray, after the reset, and
        // removed again at the end of the row.
        if (c.mapped)
            engine().getMountEngine().getkrnMountEngine()->Mount("FS1", places.file("H"), "DATA:home/alice");
        openMenu();
        tvcTrayEngine& tray = engine();
        tvcTrayMenu& m = menu();
        // Reports which entry differs, since all the entries share one check.
        auto expect = [&](QAction* entry, bool wanted, const char* what) {
            EXPECT_EQ(entry->isEnabled(), wanted) << what;
        };

        // The bare "User Administration for" item is visible in exactly the rows that expect no
        // tree submenu.
        EXPECT_EQ(m.isItemVisible(m.m_UserAdminItemId), c.placeholder);
        // Submenus of trees added by one check are inserted in turn right below the separator.
        std::vector<std::string> expectedTrees;
        for (const std::string& tree : c.trees)
            expectedTrees.push_back("User Administration for " + tree);
        // Each tree checked is inserted right below the separator, so the first tree listed ends
        // lowest. With the list [ACME, OTHER], ACME goes in, then OTHER above it: OTHER, ACME, as
        // the row is written. With [OTHER, ACME] the row's order is swapped to ACME, OTHER.
        if (c.trees.size() == 2) {
            const absTreeList listed = QDS::getConnectedTrees();
            ASSERT_EQ(listed.size(), 2u);
            if (listed.front().getTreeName() != "ACME")
                std::swap(expectedTrees[0], expectedTrees[1]);
        }
        EXPECT_EQ(adminMenus(), expectedTrees);
        if (!c.trees.empty()) {
            // The topmost tree submenu must sit directly below the utilities separator: its index
            // among the menu's actions is the separator's index plus one.
            EXPECT_EQ(m.indexOf(m.m_UtilitiesSeparatorId) + 1,
                      m.actions().indexOf(tray.getUserAdminMenu(c.trees.front())->menuAction()));
        }
        for (const std::string& tree : c.trees)
            EXPECT_EQ(tray.getUserAdminMenu(tree)->menuAction()->isEnabled(), c.adminMenusEnabled) << tree;

        EXPECT_EQ(m.m_pUtilitiesMenu->menuAction()->isEnabled(), c.utilities);
        expect(m.m_pSystemSettingsAction, c.systemSettings, "system settings");
        expect(m.m_pDocumentationAction, c.documentation, "documentation");
        expect(m.m_pLoginAction, c.login, "login");
        expect(m.m_pMapDirectoryAction, c.mapDirectory, "map directory");
        expect(m.m_pLogoutAction, c.logout, "logout");
        expect(m.m_pConnectionsAction, c.connections, "connections");
        expect(m.m_pChangePasswordAction, c.changePassword, "change password");
        expect(m.m_pDisconnectMappedAction, c.disconnect, "disconnect");
        // The messaging entries depend only on whether any login exists, so their expected state
        // is derived from the row's logins rather than kept as a field.
        const bool connected = !c.logins.empty();
        expect(m.m_pMessageToUserAction, connected, "message to user");
        expect(m.m_pMessageToConsoleAction, connected, "message to console");
        // These eight entries stay enabled in every row, whatever the switches, logins or module
        // say.
        for (QAction* always :
             {m.m_pClientPropertiesAction, m.m_pAboutAction, m.m_pQuitAction, m.m_pPurgeAction, m.m_pSalvageAction,
              m.m_pTrusteeRightsAction, m.m_pInheritedRightsAction, m.m_pObjectPropertiesAction})
            EXPECT_TRUE(always->isEnabled()) << always->text().toStdString();

        // The row leaves the workstation unmapped and with no login, so the next row starts from
        // its own logins alone.
        if (c.mapped)
            tray.getMountEngine().getkrnMountEngine()->Unmount(places.file("H"));
        for (const Login& who : c.logins)
            logout(who.tree);
    }
}

// Each switch of "tray_app.conf" turned off alone, on a workstation where every
// entry it could touch is otherwise enabled: exactly its own entry goes grey.
TEST_F(TrayEngineTest, eachSwitchTurnsOffExactlyItsOwnEntry) {
    // Starts with a login and a mapping so that each of the ten entries is enabled before any
    // switch is touched.
    login(alice);
    tvctest::TempDir places;
    engine().getMountEngine().getkrnMountEngine()->Mount("FS1", places.file("H"), "DATA:home/alice");
    tvcTrayMenu& m = menu();
    openMenu();
    // Names each entry so a failure lists names rather than pointers; the ACME submenu exists
    // because the menu was opened after the login.
    const std::vector<std::pair<std::string, QAction*>> entries = {
        {"login", m.m_pLoginAction},
        {"logout", m.m_pLogoutAction},
        {"connections", m.m_pConnectionsAction},
        {"change password", m.m_pChangePasswordAction},
        {"map directory", m.m_pMapDirectoryAction},
        {"disconnect", m.m_pDisconnectMappedAction},
        {"utilities", m.m_pUtilitiesMenu->menuAction()},
        {"system settings", m.m_pSystemSettingsAction},
        {"documentation", m.m_pDocumentationAction},
        {"user administration", engine().getUserAdminMenu("ACME")->menuAction()},
    };
    // Each switch key paired with the one entry it must turn grey.
    const std::pair<const char*, const char*> rows[] = {
        {"Tarvex_Login", "login"},
        {"Tarvex_Logout", "logout"},
        {"Tarvex_Connections", "connections"},
        {"Change_Password", "change password"},
        {"Tarvex_Map_Directory", "map directory"},
        {"Disconnect_Tarvex_Mapped_Directory", "disconnect"},
        {"Tarvex_Utilities", "utilities"},
        {"System_Settings", "system settings"},
        {"Tarvex_Client_Documentation", "documentation"},
        {"User_Administration", "user administration"},
    };
    // Each pass writes a switches file with only this key off and reopens the menu so the check
    // reads it again; for Tarvex_Logout the grey entries must be exactly {"logout"}. The expected
    // list has one name, so a switch still off from an earlier pass would fail it.
    for (const auto& [key, entry] : rows) {
        SCOPED_TRACE(key);
        switches(std::string(key) + "=no\n");
        openMenu();
        std::vector<std::string> disabled;
        for (const auto& [name, action] : entries)
            if (!action->isEnabled())
                disabled.push_back(name);
        EXPECT_EQ(disabled, std::vector<std::string>{entry});
    }
    // Removes the mapping and the login so the test leaves a plain workstation.
    engine().getMountEngine().getkrnMountEngine()->Unmount(places.file("H"));
    logout("ACME");
}

// Submenus of trees are made when a tree appears, kept as the same objects while it stays, and
// deleted at the first menu opening after it is gone.
TEST_F(TrayEngineTest, treeSubmenusComeAndGoWithTheTreesAndStayUntouchedInBetween) {
    login(alice);
    login(olga);
    openMenu();
    QPointer<QMenu> acme = engine().getUserAdminMenu("ACME");
    QPointer<QMenu> other = engine().getUserAdminMenu("OTHER");
    ASSERT_FALSE(acme.isNull());
    ASSERT_FALSE(other.isNull());
    // OTHER's submenu holds a single action, the editor entry, whose object name and tree name
    // both carry the tree, so triggering it knows which tree to edit.
    ASSERT_EQ(other->actions().size(), 1);
    QPointer<QAction> otherEdit = other->actions().front();
    EXPECT_EQ(otherEdit->text(), "Edit Login Script...");
    EXPECT_EQ(otherEdit->objectName(), "tarvex_edit_login_script_OTHER");
    EXPECT_EQ(static_cast<tvcUtilsMenuAction*>(otherEdit.data())->getTreeName(), "OTHER");
    EXPECT_TRUE(otherEdit->isEnabled());
    // The titles top to bottom, kept so the next opening can be checked for an unchanged order.
    const std::vector<std::string> before = adminMenus();
    otherEdit->trigger();
    ASSERT_NE(engine().getAdminUtilsEngine("OTHER"), nullptr);
    QPointer<frmScriptEditImpl> otherEditor = engine().getAdminUtilsEngine("OTHER")->getfrmScriptEditImpl();
    EXPECT_TRUE(otherEditor->isVisible());

    // Opening again with the same trees must hand back the same QMenu objects and the same editor.
    openMenu();
    EXPECT_EQ(engine().getUserAdminMenu("ACME"), acme.data());
    EXPECT_EQ(engine().getUserAdminMenu("OTHER"), other.data());
    EXPECT_EQ(adminMenus(), before) << "nothing is rebuilt or moved";

    EXPECT_EQ(engine().getAdminUtilsEngine("OTHER")->getfrmScriptEditImpl(), otherEditor.data());

    // After OTHER's logout the next opening deletes its submenu, its action, its utilities engine
    // and its editor, even though the editor is visible; ACME's submenu stays and the placeholder
    // stays hidden because one tree remains.
    logout("OTHER");
    openMenu();
    EXPECT_TRUE(other.isNull());
    EXPECT_TRUE(otherEdit.isNull());
    EXPECT_EQ(engine().getAdminUtilsEngine("OTHER"), nullptr);
    EXPECT_TRUE(otherEditor.isNull()) << "the editor of a tree no longer connected goes, open or not";
    EXPECT_EQ(engine().getUserAdminMenu("ACME"), acme.data());
    EXPECT_EQ(adminMenus(), std::vector<std::string>{"User Administration for ACME"});
    EXPECT_FALSE(menu().isItemVisible(menu().m_UserAdminItemId));

    // Logged in again as somebody else between two openings: the tree keeps one working submenu.
    logout("ACME");
    // ACME goes and comes back, with another user, between two openings; the check never sees it
    // missing, so the same submenu object serves the new login.
    login(admin);
    openMenu();
    EXPECT_EQ(adminMenus(), std::vector<std::string>{"User Administration for ACME"});
    EXPECT_EQ(engine().getUserAdminMenu("ACME"), acme.data());

    // With the last tree gone, its submenu is deleted, no tree submenu remains and the placeholder
    // shows again.
    logout("ACME");
    openMenu();
    EXPECT_TRUE(acme.isNull());
    EXPECT_TRUE(adminMenus().empty());
    EXPECT_TRUE(menu().isItemVisible(menu().m_UserAdminItemId));
}

// "Edit Login Script..." of a tree: one editor engine per tree, made on the first
// choice; each further choice shows the same editor with the script read anew.
TEST_F(TrayEngineTest, editLoginScriptMakesOneEditorPerTreeAndRereadsTheScriptEachTime) {
    login(alice);
    login(olga);
    openMenu();
    // Triggers the first action of the tree's submenu, its editor entry; when the submenu is
    // missing the failure names the tree and nothing is triggered.
    auto edit = [&](const std::string& tree) {
        QMenu* submenu = engine().getUserAdminMenu(tree);
        EXPECT_NE(submenu, nullptr) << tree;
        if (submenu != nullptr)
            submenu->actions().front()->trigger();
    };
    // Reads the whole script text out of the editor's text field.
    auto scriptOf = [](frmScriptEditImpl* editor) {
        return editor->findChild<QTextEdit*>("textEdit_Script")->toPlainText().toStdString();
    };

    // The first choice for ACME makes the ACME engine only; OTHER gets none until it is chosen.
    edit("ACME");
    guiAdminUtilsEngine* acme = engine().getAdminUtilsEngine("ACME");
    ASSERT_NE(acme, nullptr);
    frmScriptEditImpl* editor = acme->getfrmScriptEditImpl();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->getTreeName(), "ACME");
    EXPECT_NE(scriptOf(editor).find("Hello %LOGIN_NAME"), std::string::npos) << scriptOf(editor);
    EXPECT_EQ(engine().getAdminUtilsEngine("OTHER"), nullptr) << "made on first use only";

    // Choosing the entry again while edits are unsaved brings the same editor
    // back with what was typed.
    QTextEdit* text = editor->findChild<QTextEdit*>("textEdit_Script");
    // Typing at the end and choosing the entry again while the editor is still open keeps both the
    // stored script and the typed word.
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, "scribbled");
    edit("ACME");
    EXPECT_EQ(engine().getAdminUtilsEngine("ACME"), acme);
    EXPECT_EQ(acme->getfrmScriptEditImpl(), editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_NE(scriptOf(editor).find("Hello %LOGIN_NAME"), std::string::npos) << scriptOf(editor);
    EXPECT_NE(scriptOf(editor).find("scribbled"), std::string::npos) << scriptOf(editor);

    // Once the editor was closed without saving, the next choice reads the script anew.
    QTest::mouseClick(editor->findChild<QPushButton*>("pushButton_Cancel"), Qt::LeftButton);
    edit("ACME");
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(scriptOf(editor).find("scribbled"), std::string::npos) << scriptOf(editor);

    // Another tree has an editor of its own, open at the same time.
    edit("OTHER");
    ASSERT_NE(engine().getAdminUtilsEngine("OTHER"), nullptr);
    frmScriptEditImpl* otherEditor = engine().getAdminUtilsEngine("OTHER")->getfrmScriptEditImpl();
    EXPECT_NE(otherEditor, editor);
    EXPECT_EQ(otherEditor->getTreeName(), "OTHER");
    EXPECT_TRUE(otherEditor->isVisible());
    EXPECT_TRUE(editor->isVisible());

    logout("OTHER");
    logout("ACME");
}

// An editor holding unsaved changes outlives its tree's login until the user
// closes it; nothing typed is thrown away by a menu opening.
TEST_F(TrayEngineTest, anEditorWithUnsavedChangesStaysAfterItsTreeIsGoneUntilClosed) {
    // olga's editor on OTHER gets unsaved text, and then the login ends.
    login(olga);
    openMenu();
    engine().getUserAdminMenu("OTHER")->actions().front()->trigger();
    ASSERT_NE(engine().getAdminUtilsEngine("OTHER"), nullptr);
    QPointer<frmScriptEditImpl> editor = engine().getAdminUtilsEngine("OTHER")->getfrmScriptEditImpl();
    ASSERT_TRUE(editor->isVisible());
    QTextEdit* text = editor->findChild<QTextEdit*>("textEdit_Script");
    QTest::keyClicks(text, "unsaved line");

    logout("OTHER");
    // Two openings after the logout: neither deletes the editor holding unsaved text, though
    // OTHER's submenu is already gone.
    openMenu();
    openMenu();

    ASSERT_FALSE(editor.isNull());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_NE(text->toPlainText().indexOf("unsaved line"), -1);
    EXPECT_EQ(engine().getUserAdminMenu("OTHER"), nullptr);

    // Once the editor is closed with Cancel, the next opening deletes both the editor and its
    // engine.
    QTest::mouseClick(editor->findChild<QPushButton*>("pushButton_Cancel"), Qt::LeftButton);
    openMenu();
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(engine().getAdminUtilsEngine("OTHER"), nullptr);
}

// An editor kept open with unsaved edits after its login ended stays its user's:
// the next user's "Edit Login Script..." opens an editor of their own, and the kept
// one saves nothing through the next user's login, not even through one that may
// write every script.
TEST_F(TrayEngineTest, anEditorKeptAfterItsLoginEndedSavesNothingThroughTheNextLogin) {
    // The simulated directory is a SQL store; setStored replaces a user's Login Script attribute
    // by deleting it and inserting one row at seq 0, so stored finds a single value.
    simnet::Store& store = station.net().store();
    auto setStored = [&](const std::string& user, const std::string& script) {
        store.exec("DELETE FROM attributes WHERE name = 'Login Script' AND object_id = (SELECT id FROM objects "
                   "WHERE full_name = ?1)",
                   {user});
        store.exec("INSERT INTO attributes (object_id, name, seq, value) SELECT id, 'Login Script', 0, ?2 FROM "
                   "objects WHERE full_name = ?1",
                   {user, script});
    };
    auto stored = [&](const std::string& user) {
        return store
            .scalar("SELECT a.value FROM attributes a JOIN objects o ON o.id = a.object_id WHERE o.full_name = ?1 "
                    "AND a.name = 'Login Script'",
                    {user})
            .text();
    };
    // Opens the menu first so the submenu follows the current login, then picks the entry with
    // Down and Return on the popped-up submenu, the way a person would, instead of calling
    // trigger.
    auto edit = [&] {
        openMenu();
        QMenu* submenu = engine().getUserAdminMenu("ACME");
        ASSERT_NE(submenu, nullptr);
        ASSERT_TRUE(submenu->actions().front()->isEnabled());
        // Chosen by keys, as a person picks "Edit Login Script..." from the opened menu.
        submenu->popup(QPoint(0, 0));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(submenu));
        QTest::keyClick(submenu, Qt::Key_Down);
        QTest::keyClick(submenu, Qt::Key_Return);
    };
    auto textOf = [](frmScriptEditImpl* editor) { return editor->findChild<QTextEdit*>("textEdit_Script"); };
    // The user an editor belongs to, as shown in its label.
    auto userOf = [](frmScriptEditImpl* editor) {
        return editor->findChild<QLabel*>("textLabel_User")->text().toStdString();
    };
    auto press = [](frmScriptEditImpl* editor, const char* button) {
        QTest::mouseClick(editor->findChild<QPushButton*>(button), Qt::LeftButton);
    };
    // The save question is answered Yes, the warning after it OK.
    QStringList boxes;
    // Answers each modal box: its text is recorded, then Yes is clicked, or the only button when
    // there is one; any dialog that is not a QMessageBox fails the assertion.
    vkModal::ScopedAnswer answer([&](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        ASSERT_NE(box, nullptr) << dialog.metaObject()->className();
        boxes << box->text();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == "&Yes" || box->buttons().size() == 1)
                return button->click();
    });

    const std::string aliceName = "alice.Sales.Acme";
    // Runs twice: with frank, who shares alice's context, and with admin, whose context is above;
    // each pass rewrites both stored scripts so it starts from known contents.
    for (const auto& [next, nextName] :
         {std::pair{frank, std::string("frank.Sales.Acme")}, std::pair{admin, std::string("admin.Acme")}}) {
        SCOPED_TRACE(nextName);
        setStored(aliceName, "WRITE \"alice\"");
        setStored(nextName, "WRITE \"next\"");
        login(alice);
        edit();
        QPointer<frmScriptEditImpl> alices = engine().getAdminUtilsEngine("ACME")->getfrmScriptEditImpl();
        ASSERT_TRUE(alices->isVisible());
        textOf(alices)->moveCursor(QTextCursor::End);
        QTest::keyClicks(textOf(alices), " unsaved");
        // alice's editor keeps unsaved text through the logout and the following check, and then
        // the next user logs in to the same tree.
        logout("ACME");
        openMenu();
        login(next);

        edit();
        QPointer<frmScriptEditImpl> nexts = engine().getAdminUtilsEngine("ACME")->getfrmScriptEditImpl();
        // The next user must get a new editor showing their own name and stored script, while
        // alice's stays open with her text.
        ASSERT_NE(nexts.data(), alices.data()) << "the next user got alice's editor";
        EXPECT_TRUE(nexts->isVisible());
        EXPECT_EQ(userOf(nexts), nextName);
        EXPECT_EQ(textOf(nexts)->toPlainText(), "WRITE \"next\"");
        ASSERT_FALSE(alices.isNull());
        EXPECT_TRUE(alices->isVisible());
        EXPECT_EQ(userOf(alices), aliceName);
        EXPECT_EQ(textOf(alices)->toPlainText(), "WRITE \"alice\" unsaved");

        // OK in alice's kept editor asks to save, then warns it cannot; the text stays, and
        // neither user's stored script changes.
        boxes.clear();
        press(alices, "pushButton_OK");
        EXPECT_EQ(boxes, (QStringList{"Save changes to Login Script?", "Unable to save Login Script"}));
        EXPECT_TRUE(alices->isVisible());
        EXPECT_EQ(textOf(alices)->toPlainText(), "WRITE \"alice\" unsaved");
        EXPECT_EQ(stored(aliceName), "WRITE \"alice\"");
        EXPECT_EQ(stored(nextName), "WRITE \"next\"");

        // The next user's own editor saves the next user's script.
        QTest::keyClicks(textOf(nexts), "X");
        boxes.clear();
        press(nexts, "pushButton_OK");
        EXPECT_EQ(boxes, QStringList{"Save changes to Login Script?"});
        EXPECT_EQ(stored(nextName), "XWRITE \"next\"");
        EXPECT_EQ(stored(aliceName), "WRITE \"alice\"");

        // Closed, the kept editor goes at the next check.
        press(alices, "pushButton_Cancel");
        openMenu();
        EXPECT_TRUE(alices.isNull());
        logout("ACME");
        openMenu();
    }
}

// Without a login to ACME the script cannot be read: one warning box titled Info with a single OK
// button appears, yet the tree's engine is made and kept with its editor hidden.
TEST_F(TrayEngineTest, anEditorThatCannotOpenSaysSoAndKeepsItsEngine) {
    QString caption, text;
    QStringList buttons;
    int boxes = 0;
    vkModal::ScopedAnswer answer([&](QDialog& dialog) {
        ++boxes;
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        ASSERT_NE(box, nullptr) << dialog.metaObject()->className();
        caption = box->windowTitle();
        text = box->text();
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        box->accept();
    });
    // Not logged in to the tree: its user's script cannot be read.
    engine().tarvexscriptedit("ACME");
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(caption, "Info");
    EXPECT_EQ(text, "Unable to open user Login Script.");
    EXPECT_EQ(buttons, QStringList{"&OK"});
    guiAdminUtilsEngine* kept = engine().getAdminUtilsEngine("ACME");
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->getfrmScriptEditImpl()->isVisible());

    // Once logged in, the same engine opens the editor.
    login(alice);
    engine().tarvexscriptedit("ACME");
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(engine().getAdminUtilsEngine("ACME"), kept);
    EXPECT_TRUE(kept->getfrmScriptEditImpl()->isVisible());
    logout("ACME");
}

// Removing the version file makes the menu check fail: exactly one error dialog with a description
// appears, and the ACME submenu made by the earlier check is still there.
TEST_F(TrayEngineTest, aFailingCheckShowsTheErrorDialogAndLeavesTheEntriesAsTheyWere) {
    login(alice);
    openMenu();
    ASSERT_NE(engine().getUserAdminMenu("ACME"), nullptr);

    // Without the kernel module's version lines the tray cannot tell which trees it may show.
    std::filesystem::remove(station.net().path("/proc/tvxfs/Version"));
    int dialogs = 0;
    QString shown;
    vkModal::ScopedAnswer answer([&](QDialog& dialog) {
        ++dialogs;
        if (auto* error = qobject_cast<frmExceptionImpl*>(&dialog))
            shown = QString::fromStdString(error->getException().getDescription());
        dialog.reject();
    });
    openMenu();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_NE(engine().getUserAdminMenu("ACME"), nullptr);
    logout("ACME");
}

// The mappings are counted before they are read: a count that fails is said as a failing
// read is, and Disconnect stays as the switches leave it rather than going grey as if
// nothing were mapped.
TEST_F(TrayEngineTest, aFailingCountOfTheMappingsIsSaidAndKeepsDisconnect) {
    // The mapping is made once; the first pass checks with it in place, the second after removing
    // it.
    login(alice);
    tvctest::TempDir places;
    engine().getMountEngine().getkrnMountEngine()->Mount("FS1", places.file("H"), "DATA:home/alice");
    for (const bool mapped : {true, false}) {
        SCOPED_TRACE(mapped ? "a mapping" : "no mapping");
        if (!mapped)
            engine().getMountEngine().getkrnMountEngine()->Unmount(places.file("H"));
        // Arms a fault on the call that counts the mappings, with code 0x8801; the single error
        // dialog must show this call and code, and Disconnect stays enabled whether or not
        // something is mapped.
        station.net().store().addFault("BRGetMappedDrives", 0x8801);
        std::vector<bcpException> shown;
        vkModal::ScopedAnswer answer([&](QDialog& dialog) {
            if (auto* error = qobject_cast<frmExceptionImpl*>(&dialog))
                shown.push_back(error->getException());
            dialog.reject();
        });
        openMenu();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].getDescription(), "Error at the function BRGetMappedDrives");
        EXPECT_EQ(shown[0].getCode(), 0x8801);
        EXPECT_TRUE(menu().m_pDisconnectMappedAction->isEnabled());
    }
    logout("ACME");
}

// Reads a question box and presses the button with the text.
vkModal::Answer press(const QString& buttonText, QString& caption, QString& text, QStringList& buttons) {
    // The returned answer keeps references to the caller's caption, text and buttons, so those
    // must outlive the modal; a text no button has, such as "(closed)", ends in reject, as closing
    // the box would.
    return [&, buttonText](QDialog& dialog) {
        auto& box = static_cast<QMessageBox&>(dialog);
        caption = box.windowTitle();
        text = box.text();
        buttons.clear();
        for (QAbstractButton* button : box.buttons())
            buttons << button->text();
        for (QAbstractButton* button : box.buttons())
            if (button->text() == buttonText) {
                button->click();
                return;
            }
        box.reject();
    };
}

TEST_F(TrayEngineTest, quitAnsweredNoOrClosedChangesNothing) {
    QString caption, text;
    QStringList buttons;
    // Both No and a closed box must leave the tray running with its menu still attached.
    for (const QString& answer : {QStringLiteral("&No"), QStringLiteral("(closed)")}) {
        vkModal::ScopedAnswer scoped(press(answer, caption, text, buttons));
        engine().tarvex_quit();
        EXPECT_EQ(caption, "Tarvex Services");
        EXPECT_EQ(text, "Are you sure, you want to quit?");
        EXPECT_EQ(buttons, (QStringList{"&Yes", "&No"}));
    }
    EXPECT_TRUE(engine().istvcTrayMenuAttached());
}

// Yes should end the process inside tarvex_quit; reaching _Exit(3) means it returned instead,
// which the exit check reads as a wrong status. _Exit skips destructors and atexit handlers.
void quitWithYes(tvcTrayEngine& tray) {
    QString caption, text;
    QStringList buttons;
    vkModal::ScopedAnswer scoped(press(QStringLiteral("&Yes"), caption, text, buttons));
    tray.tarvex_quit();
    std::_Exit(3); // not reached when the answer ended the process
}

TEST_F(TrayEngineTest, quitAnsweredYesEndsTheProcessAtOnceWithStatusZero) {
    // The threadsafe style runs the exit check in a fresh process that runs the test binary again,
    // and the child must exit with status 0.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(quitWithYes(engine()), ::testing::ExitedWithCode(0), "");
}

// Answers the quit question with one key pressed on the box; status 3 when the
// tray is still there afterwards, 4 when the key left the question open.
void quitByKey(tvcTrayEngine& tray, Qt::Key key) {
    // The key is sent to the question box itself; a box still visible afterwards exits with 4, so
    // "the key left the question open" differs from "the tray stayed" (3).
    vkModal::ScopedAnswer scoped([key](QDialog& dialog) {
        QTest::keyClick(&dialog, key);
        if (dialog.isVisible())
            std::_Exit(4);
    });
    tray.tarvex_quit();
    std::_Exit(3);
}

// Enter takes the default answer, No; Escape closes the question: the tray stays either way.
TEST_F(TrayEngineTest, enterOrEscapeOnTheQuitQuestionKeepsTheTray) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Return, Enter and Escape must each close the question without quitting, so every child
    // reaches _Exit(3).
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(static_cast<int>(key));
        EXPECT_EXIT(quitByKey(engine(), key), ::testing::ExitedWithCode(3), "");
    }
}

TEST_F(TrayEngineTest, systemSettingsStartsTheConfigurationToolThroughTheFirstLauncherThereIs) {
    // The stub stands in for the configuration tool in the simulated root; it writes its own path
    // and each argument on separate lines, so tool.args shows exactly how it was called.
    tvctest::TempDir bin;
    const std::string tool = station.net().path("/sbin/qonf2");
    writeProgram(tool, "printf '%s\\n' \"$0\" \"$@\" > \"" + bin.file("tool.args") + "\"\n");

    {
        // No privileged launcher on PATH: the tool is started directly, with its module as its argument.
        ScopedEnv path("PATH", "/usr/bin:/bin");
        engine().tarvex_client_system_settings();
        // The tool starts apart from the call, so the file is polled for up to three seconds;
        // started directly it records its path, then the module argument.
        ASSERT_TRUE(
            tvctest::waitFor([&] { return !readFile(bin.file("tool.args")).empty(); }, std::chrono::seconds(3)));
        EXPECT_EQ(readFile(bin.file("tool.args")), tool + "\ntarvex-client\n");
    }
    {
        // With a stub kdesu first on PATH, kdesu gets "-n" and the tool with its module as one
        // argument joined by a space, so the file has two lines.
        writeProgram(bin.file("kdesu"), "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/kdesu.args\"\n");
        ScopedEnv path("PATH", (bin.path() + ":/usr/bin:/bin").c_str());
        engine().tarvex_client_system_settings();
        ASSERT_TRUE(
            tvctest::waitFor([&] { return !readFile(bin.file("kdesu.args")).empty(); }, std::chrono::seconds(3)));
        EXPECT_EQ(readFile(bin.file("kdesu.args")), "-n\n" + tool + " tarvex-client\n");
    }
    {
        // Nothing can start it: the error dialog says why.
        std::filesystem::remove(tool);
        ScopedEnv path("PATH", "/usr/bin:/bin");
        int dialogs = 0;
        vkModal::ScopedAnswer answer([&](QDialog& dialog) {
            dialogs += qobject_cast<frmExceptionImpl*>(&dialog) != nullptr;
            dialog.reject();
        });
        engine().tarvex_client_system_settings();
        EXPECT_EQ(dialogs, 1);
    }
}

TEST_F(TrayEngineTest, theDocumentationEntryOpensTheDocumentationPage) {
    tvctest::TempDir bin;
    // A stub gnome-open first on PATH, with the GNOME session variable set, must receive the
    // documentation address as its only argument.
    writeProgram(bin.file("gnome-open"), "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/opener.args\"\n");
    ScopedEnv path("PATH", (bin.path() + ":/usr/bin:/bin").c_str());
    ScopedEnv gnome("GNOME_DESKTOP_SESSION_ID", "this-is-deprecated");
    engine().gettvcTrayMenu()->m_pDocumentationAction->trigger();
    ASSERT_TRUE(tvctest::waitFor([&] { return !readFile(bin.file("opener.args")).empty(); }, std::chrono::seconds(3)));
    EXPECT_EQ(readFile(bin.file("opener.args")), std::string(tvcTrayEngine::documentationAddress()) + "\n");
}

} // namespace
