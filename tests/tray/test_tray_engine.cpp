// The tray engine on a simulated workstation: what it makes and takes down, the
// menu-status check over logins, trees, the kernel module and the
// administrator's switches, and the actions of the entries it serves.
#include "frmExceptionImpl.h"
#include "guiOptionsEngine.h"
#include "krnLoginEngine.h"
#include "loginTestSupport.h"
#include "trayTestSupport.h"
#include "tvcGNOMELauncher.h"
#include "tvcTrayEngine.h"
#include "tvcUtilsMenuAction.h"
#include "vkModal.h"

#include "QDS.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using tvctest::readFile;
using tvctest::ScopedEnv;
using tvctest::writeFile;

namespace {

struct Login {
    std::string user, context, password, tree;
};
const Login alice{"alice", "Sales.Acme", "alice-pw", "ACME"};
const Login admin{"admin", "Acme", "admin-pw", "ACME"};
const Login olga{"olga", "Other", "olga-pw", "OTHER"};

void login(const Login& who) {
    absLoginObject object;
    object.setUserName(who.user);
    object.setContext(who.context);
    object.setPassword(who.password);
    object.setTree(who.tree);
    krnLoginEngine engine;
    engine.doLoginOperation(&object);
}

void logout(const std::string& tree) {
    krnLoginEngine engine;
    engine.doLogoutOperation(absTree(tree), false);
}

void writeProgram(const std::string& path, const std::string& script) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeFile(path, "#!/bin/sh\n" + script);
    ::chmod(path.c_str(), 0755);
}

class TrayEngineTest : public ::testing::Test {
protected:
    TrayEngineTest() {
        moduleVersion("1.2.0-11");
        std::filesystem::create_directories(station.net().path("/etc/opt/tarvex/tvc"));
    }

    void moduleVersion(const std::string& version) {
        std::filesystem::create_directories(station.net().path("/proc/tvxfs"));
        writeFile(station.net().path("/proc/tvxfs/Version"),
                  "Tvxfs Version=" + version + "\nTvxfsd Version=" + version + "\n");
    }
    void switches(const std::string& text) { writeFile(station.net().path("/etc/opt/tarvex/tvc/tray_app.conf"), text); }

    tvcTrayEngine& engine() {
        if (!m_engine)
            m_engine = std::make_unique<tvcTrayEngine>();
        return *m_engine;
    }
    tvcTrayMenu& menu() { return *engine().gettvcTrayMenu(); }
    // Opens the menu as the user does: the check runs before it shows.
    void openMenu() { emit menu().aboutToShow(); }
    // The titles of the per-tree submenus, top to bottom.
    std::vector<std::string> adminMenus() {
        std::vector<std::string> titles;
        for (QAction* action : menu().actions())
            if (action->menu() != nullptr && action->menu() != menu().m_pUserAdminMenu &&
                action->text().startsWith("User Administration for "))
                titles.push_back(action->text().toStdString());
        return titles;
    }

    tvctest::LoginWorkstation station;
    std::unique_ptr<tvcTrayEngine> m_engine;
};

TEST_F(TrayEngineTest, constructionMakesOneOfEachShowsNothingAndResetsTheUsersTraceSettings) {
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
    EXPECT_EQ(icon->dockWindow(), nullptr) << "the icon docks only when the entry point shows it";
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible()) << widget->metaObject()->className();
}

TEST_F(TrayEngineTest, initialisingAgainFailsOnTheOptionsEngineBeforeMakingAnything) {
    tvcTrayEngine& tray = engine();
    tvcTrayMenu* menuBefore = tray.gettvcTrayMenu();
    guiOptionsEngine* optionsBefore = tray.getguiOptionsEngine();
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

TEST_F(TrayEngineTest, takingTheEngineDownDeletesTheIconBeforeTheMenuItPopsUp) {
    std::vector<std::string> order;
    QObject::connect(engine().gettvcTrayIcon(), &QObject::destroyed, [&] { order.push_back("icon"); });
    QObject::connect(engine().gettvcTrayMenu(), &QObject::destroyed, [&] { order.push_back("menu"); });
    login(alice);
    openMenu();
    QPointer<QMenu> treeMenu = engine().getUserAdminMenu("ACME");
    ASSERT_FALSE(treeMenu.isNull());
    m_engine.reset();
    EXPECT_EQ(order, (std::vector<std::string>{"icon", "menu"}));
    EXPECT_TRUE(treeMenu.isNull());
}

// Whether each entry is enabled after the check, as the administrator's switches,
// the logins and the kernel module decide. An entry whose tool is not part of the
// program stays disabled whatever they decide.
TEST_F(TrayEngineTest, theMenuStatusFollowsConnectionsTreesTheModuleAndTheSwitches) {
    struct Case {
        const char* name;
        std::vector<Login> logins;
        const char* module;
        const char* switches;
        bool placeholder;               // "User Administration for" without a tree
        std::vector<std::string> trees; // their submenus, top to bottom
        bool adminMenusEnabled;
        bool utilities, systemSettings, documentation, login, mapDirectory, logout, connections, changePassword;
    };
    const Case cases[] = {
        {"idle workstation", {}, "1.2.0-11", "", true, {}, true, true, true, true, true, true, false, false, false},
        {"one tree", {alice}, "1.2.0-11", "", false, {"ACME"}, true, true, true, true, true, true, true, true, true},
        {"two trees, the later one above",
         {alice, olga},
         "1.2.0-11",
         "",
         false,
         {"OTHER", "ACME"},
         true,
         true,
         true,
         true,
         true,
         true,
         true,
         true,
         true},
        {"a newer module",
         {olga},
         "1.10.0-1",
         "",
         false,
         {"OTHER"},
         true,
         true,
         true,
         true,
         true,
         true,
         true,
         true,
         true},
        {"a module too old for trees",
         {alice},
         "1.2.0-10",
         "",
         true,
         {},
         true,
         true,
         true,
         true,
         true,
         true,
         true,
         true,
         true},
        {"switches off, connected",
         {alice},
         "1.2.0-11",
         "Tarvex_Login=no\nTarvex_Logout=no\nTarvex_Connections=no\nChange_Password=no\nTarvex_Map_Directory=no\n"
         "Tarvex_Utilities=no\nSystem_Settings=no\nTarvex_Client_Documentation=no\nUser_Administration=no\n",
         false,
         {"ACME"},
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         false},
        {"switches the tray ignores",
         {},
         "1.2.0-11",
         "Enable_Tray_App=no\nTray_App_Tray_Icon=no\nUser_Preferences=no\n",
         true,
         {},
         true,
         true,
         true,
         true,
         true,
         true,
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Login& who : c.logins)
            login(who);
        moduleVersion(c.module);
        switches(c.switches);
        m_engine.reset();
        openMenu();
        tvcTrayEngine& tray = engine();
        tvcTrayMenu& m = menu();
        auto expect = [&](QAction* entry, bool wanted, const char* what) {
            EXPECT_EQ(entry->isEnabled(), wanted && tray.isServed(entry)) << what;
        };

        EXPECT_EQ(m.isItemVisible(m.m_UserAdminItemId), c.placeholder);
        // Submenus of trees added by one check are inserted in turn right below the separator.
        std::vector<std::string> expectedTrees;
        for (const std::string& tree : c.trees)
            expectedTrees.push_back("User Administration for " + tree);
        if (c.trees.size() == 2) {
            const absTreeList listed = QDS::getConnectedTrees();
            ASSERT_EQ(listed.size(), 2u);
            if (listed.front().getTreeName() != "ACME")
                std::swap(expectedTrees[0], expectedTrees[1]);
        }
        EXPECT_EQ(adminMenus(), expectedTrees);
        if (!c.trees.empty()) {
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
        const bool connected = !c.logins.empty();
        expect(m.m_pMessageToUserAction, connected, "message to user");
        expect(m.m_pMessageToConsoleAction, connected, "message to console");
        // Whether anything is mapped is the mapping engine's to tell; without it the entry stays off.
        expect(m.m_pDisconnectMappedAction, false, "disconnect");
        for (QAction* always : {m.m_pClientPropertiesAction, m.m_pAboutAction, m.m_pQuitAction})
            EXPECT_TRUE(always->isEnabled()) << always->text().toStdString();

        for (const Login& who : c.logins)
            logout(who.tree);
    }
}

TEST_F(TrayEngineTest, treeSubmenusComeAndGoWithTheTreesAndStayUntouchedInBetween) {
    login(alice);
    login(olga);
    openMenu();
    QPointer<QMenu> acme = engine().getUserAdminMenu("ACME");
    QPointer<QMenu> other = engine().getUserAdminMenu("OTHER");
    ASSERT_FALSE(acme.isNull());
    ASSERT_FALSE(other.isNull());
    ASSERT_EQ(other->actions().size(), 1);
    QPointer<QAction> otherEdit = other->actions().front();
    EXPECT_EQ(otherEdit->text(), "Edit Login Script...");
    EXPECT_EQ(otherEdit->objectName(), "tarvex_edit_login_script_OTHER");
    EXPECT_EQ(static_cast<tvcUtilsMenuAction*>(otherEdit.data())->getTreeName(), "OTHER");
    EXPECT_FALSE(otherEdit->isEnabled()) << "the login-script editor is not part of the program yet";
    const std::vector<std::string> before = adminMenus();

    openMenu();
    EXPECT_EQ(engine().getUserAdminMenu("ACME"), acme.data());
    EXPECT_EQ(engine().getUserAdminMenu("OTHER"), other.data());
    EXPECT_EQ(adminMenus(), before) << "nothing is rebuilt or moved";

    logout("OTHER");
    openMenu();
    EXPECT_TRUE(other.isNull());
    EXPECT_TRUE(otherEdit.isNull());
    EXPECT_EQ(engine().getUserAdminMenu("ACME"), acme.data());
    EXPECT_EQ(adminMenus(), std::vector<std::string>{"User Administration for ACME"});
    EXPECT_FALSE(menu().isItemVisible(menu().m_UserAdminItemId));

    // Logged in again as somebody else between two openings: the tree keeps one working submenu.
    logout("ACME");
    login(admin);
    openMenu();
    EXPECT_EQ(adminMenus(), std::vector<std::string>{"User Administration for ACME"});
    EXPECT_EQ(engine().getUserAdminMenu("ACME"), acme.data());

    logout("ACME");
    openMenu();
    EXPECT_TRUE(acme.isNull());
    EXPECT_TRUE(adminMenus().empty());
    EXPECT_TRUE(menu().isItemVisible(menu().m_UserAdminItemId));
}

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

// Reads a question box and presses the button with the text.
vkModal::Answer press(const QString& buttonText, QString& caption, QString& text, QStringList& buttons) {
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
    for (const QString& answer : {QStringLiteral("&No"), QStringLiteral("(closed)")}) {
        vkModal::ScopedAnswer scoped(press(answer, caption, text, buttons));
        engine().tarvex_quit();
        EXPECT_EQ(caption, "Tarvex Services");
        EXPECT_EQ(text, "Are you sure, you want to quit?");
        EXPECT_EQ(buttons, (QStringList{"&Yes", "&No"}));
    }
    EXPECT_TRUE(engine().istvcTrayMenuAttached());
}

void quitWithYes(tvcTrayEngine& tray) {
    QString caption, text;
    QStringList buttons;
    vkModal::ScopedAnswer scoped(press(QStringLiteral("&Yes"), caption, text, buttons));
    tray.tarvex_quit();
    std::_Exit(3); // not reached when the answer ended the process
}

TEST_F(TrayEngineTest, quitAnsweredYesEndsTheProcessAtOnceWithStatusZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(quitWithYes(engine()), ::testing::ExitedWithCode(0), "");
}

TEST_F(TrayEngineTest, systemSettingsStartsTheConfigurationToolThroughTheFirstLauncherThereIs) {
    tvctest::TempDir bin;
    const std::string tool = station.net().path("/sbin/qonf2");
    writeProgram(tool, "printf '%s\\n' \"$0\" \"$@\" > \"" + bin.file("tool.args") + "\"\n");

    {
        // No privileged launcher on PATH: the tool is started directly, with its module as its argument.
        ScopedEnv path("PATH", "/usr/bin:/bin");
        engine().tarvex_client_system_settings();
        ASSERT_TRUE(
            tvctest::waitFor([&] { return !readFile(bin.file("tool.args")).empty(); }, std::chrono::seconds(3)));
        EXPECT_EQ(readFile(bin.file("tool.args")), tool + "\ntarvex-client\n");
    }
    {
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
    writeProgram(bin.file("gnome-open"), "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/opener.args\"\n");
    ScopedEnv path("PATH", (bin.path() + ":/usr/bin:/bin").c_str());
    ScopedEnv gnome("GNOME_DESKTOP_SESSION_ID", "this-is-deprecated");
    engine().gettvcTrayMenu()->m_pDocumentationAction->trigger();
    ASSERT_TRUE(tvctest::waitFor([&] { return !readFile(bin.file("opener.args")).empty(); }, std::chrono::seconds(3)));
    EXPECT_EQ(readFile(bin.file("opener.args")), std::string(tvcTrayEngine::documentationAddress()) + "\n");
}

TEST_F(TrayEngineTest, aboutAndClientPropertiesOpenTheirDialogsThroughAFocusLauncher) {
    struct Case {
        QAction* tvcTrayMenu::*entry;
        QWidget* dialog;
    };
    const Case cases[] = {
        {&tvcTrayMenu::m_pAboutAction, &engine().getAboutForm()},
        {&tvcTrayMenu::m_pClientPropertiesAction, &engine().getConfigurationForm()},
    };
    for (const Case& c : cases) {
        (menu().*c.entry)->trigger();
        EXPECT_TRUE(c.dialog->isVisible()) << c.dialog->metaObject()->className();
        QPointer<tvcGNOMELauncher> launcher;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* found = qobject_cast<tvcGNOMELauncher*>(widget); found && found->getTarget() == c.dialog)
                launcher = found;
        ASSERT_FALSE(launcher.isNull()) << c.dialog->metaObject()->className();
        if (c.dialog == &engine().getAboutForm()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return launcher.isNull(); }, 3000)) << "it deletes itself";
        }
        // Chosen again, the same dialog shows again.
        (menu().*c.entry)->trigger();
        EXPECT_TRUE(c.dialog->isVisible());
        c.dialog->hide();
    }
}

} // namespace
