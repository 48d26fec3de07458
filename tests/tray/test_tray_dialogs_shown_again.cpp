// The dialogs the tray keeps for its whole life, shown again: each showing starts
// with the focus its first showing had, however the user left the last one, so
// that Return does again what it did the first time.
#include "frmAllConnections.h"
#include "frmBREPropertyImpl.h"
#include "frmChangePassImpl.h"
#include "frmContextImpl.h"
#include "frmLoginImpl.h"
#include "frmLogoutImpl.h"
#include "frmMountImpl.h"
#include "frmMsgPopupImpl.h"
#include "frmMsgSendImpl.h"
#include "frmMsgSysConSendImpl.h"
#include "frmProcessListImpl.h"
#include "frmPurge.h"
#include "frmRightsFiltersImpl.h"
#include "frmSLPWarningImpl.h"
#include "frmSalvage.h"
#include "frmSelectDirectoryImpl.h"
#include "frmSelectSendToConsoleConnection.h"
#include "frmSelectSendToUserConnection.h"
#include "frmSelectTreeToChangePassword.h"
#include "frmServersImpl.h"
#include "frmTreesImpl.h"
#include "frmUnmountImpl.h"
#include "frmVariablesImpl.h"
#include "krnConnectionEngine.h"
#include "loginTestSupport.h"
#include "mappingTestSupport.h"
#include "returnKey.h"
#include "trayEngineFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

void press(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key);
}

bool activate(QWidget* dialog) {
    if (dialog == nullptr || !dialog->isVisible())
        return false;
    QApplication::setActiveWindow(dialog);
    return QTest::qWaitForWindowActive(dialog);
}

// The names of the dialog's own push buttons that were pressed since the spies were made.
class Presses {
public:
    explicit Presses(QWidget* dialog) {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->window() == dialog)
                m_spies.emplace_back(button->objectName().toStdString(),
                                     std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked));
    }
    std::vector<std::string> pressed() const {
        std::vector<std::string> names;
        for (const auto& spy : m_spies)
            if (spy.second->count() > 0)
                names.push_back(spy.first);
        return names;
    }

private:
    std::vector<std::pair<std::string, std::unique_ptr<QSignalSpy>>> m_spies;
};

struct Case {
    const char* name;
    // Opens the dialog the way the tray does and returns it.
    std::function<QWidget*()> open;
    // Where the first showing puts the focus.
    const char* focus;
    // The button Return presses from there; null where it presses none (the dialog
    // has no default button, or the focused list keeps Return).
    const char* returnPresses;
    // What the default's action leaves behind, checked after Return.
    std::function<bool()> done;
    // Keys that make the default's action possible on the second showing (a selection).
    std::vector<Qt::Key> before = {};
    // The key that leaves the first showing once Tab has moved the focus.
    Qt::Key leave = Qt::Key_Escape;
};

void hideAll() {
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
}

// Each dialog is opened, left with the focus moved by Tab and closed (Escape);
// opened again the same way, it starts where its first showing did, and Return
// does what it does there.
void showTwice(const Case& c) {
    SCOPED_TRACE(c.name);
    tvctest::ModalScript modals;
    QWidget* dialog = c.open();
    ASSERT_TRUE(activate(dialog));
    EXPECT_EQ(tvctest::focusName(), c.focus) << "the first showing";

    press(Qt::Key_Tab);
    EXPECT_NE(tvctest::focusName(), c.focus) << "Tab moves the focus";
    press(c.leave);
    ASSERT_FALSE(dialog->isVisible()) << "the first showing is left";

    ASSERT_EQ(c.open(), dialog) << "the same dialog again";
    ASSERT_TRUE(activate(dialog));
    EXPECT_EQ(tvctest::focusName(), c.focus) << "the second showing";

    for (Qt::Key key : c.before)
        press(key);
    const Presses presses(dialog);
    press(Qt::Key_Return);
    EXPECT_EQ(presses.pressed(),
              c.returnPresses ? std::vector<std::string>{c.returnPresses} : std::vector<std::string>{});
    if (c.done) {
        EXPECT_TRUE(c.done());
    }
    hideAll();
}

using Tray = traytest::TrayEngineFixture<tvctest::MappingWorkstation>;

// The dialogs of the tray's menu entries, and those of the folders chosen in its
// choosers.
TEST_F(Tray, eachShowingOfAKeptDialogStartsWithTheFocusOfTheFirst) {
    station.loginAlice();
    const std::string mapped = station.home() + "/public";
    station.mapDirectly(mapped, "DATA:public");
    ASSERT_EQ(station.mappedLinks(), std::vector<std::string>{mapped});

    tvcTrayEngine& tray = engine();
    const auto entry = [&](QAction* tvcTrayMenu::*action, std::function<QWidget*()> dialog) {
        return [this, action, dialog] {
            openMenu();
            (menu().*action)->trigger();
            return dialog();
        };
    };
    const auto chosen = [](frmSelectBRDirBaseImpl& chooser, const char* path, std::function<QWidget*()> dialog) {
        return [&chooser, path, dialog] {
            emit chooser.onPathSelected("FS1", path);
            return dialog();
        };
    };
    guiLoginEngine& logins = tray.getLoginEngine();
    guiMessangerEngine& messages = tray.getMessangerEngine();
    guiMountEngine& mounts = tray.getMountEngine();
    const auto closed = [](QWidget* dialog) { return [dialog] { return !dialog->isVisible(); }; };
    frmBREPropertyImpl* properties = tray.getObjectPropertiesEngine().getPropertyForm();
    frmBREPropertyImpl* trustees = tray.getTrusteeRightsEngine().getPropertyForm();

    const Case cases[] = {
        {"login", entry(&tvcTrayMenu::m_pLoginAction, [&] { return logins.getfrmLoginImpl(); }), "LineEdit_UserName",
         "PushButton_Ok", nullptr},
        {"connections", entry(&tvcTrayMenu::m_pConnectionsAction, [&] { return logins.getfrmAllConnections(); }),
         "TarvexConnection", nullptr, nullptr},
        {"change password", entry(&tvcTrayMenu::m_pChangePasswordAction, [&] { return logins.getfrmChangePassImpl(); }),
         "KPasswordEdit_OP", "PushButton_Ok", nullptr},
        {"map", entry(&tvcTrayMenu::m_pMapDirectoryAction, [&] { return mounts.getMountForm(); }), "LineEdit_Local",
         "PushButton_Mount", nullptr},
        {"message to user", entry(&tvcTrayMenu::m_pMessageToUserAction, [&] { return messages.getfrmMsgSendImpl(); }),
         "LineEdit_Message", nullptr, nullptr},
        {"message to console",
         entry(&tvcTrayMenu::m_pMessageToConsoleAction, [&] { return messages.getfrmMsgSysConSendImpl(); }), "MsgText",
         nullptr, nullptr},
        {"client configuration",
         entry(&tvcTrayMenu::m_pClientPropertiesAction, [&] { return &tray.getConfigurationForm(); }),
         "qt_tabwidget_tabbar", "pushButton_OK", closed(&tray.getConfigurationForm())},
        {"about", entry(&tvcTrayMenu::m_pAboutAction, [&] { return &tray.getAboutForm(); }), "qt_tabwidget_tabbar",
         "PushButton_Ok", closed(&tray.getAboutForm())},
        {"purge chooser", entry(&tvcTrayMenu::m_pPurgeAction, [&] { return &tray.getPurgePathForm(); }), "textBrowser3",
         "PushButton_Ok", nullptr},
        {"salvage chooser", entry(&tvcTrayMenu::m_pSalvageAction, [&] { return &tray.getSalvagePathForm(); }),
         "textBrowser3", "PushButton_Ok", nullptr},
        {"trustee rights chooser",
         entry(&tvcTrayMenu::m_pTrusteeRightsAction, [&] { return &tray.getTrusteeRightsPathForm(); }), "textBrowser3",
         "PushButton_Ok", nullptr},
        {"inherited rights chooser",
         entry(&tvcTrayMenu::m_pInheritedRightsAction, [&] { return &tray.getInheritedRightsPathForm(); }),
         "textBrowser3", "PushButton_Ok", nullptr},
        {"object properties chooser",
         entry(&tvcTrayMenu::m_pObjectPropertiesAction, [&] { return &tray.getObjectPropertiesPathForm(); }),
         "textBrowser3", "PushButton_Ok", nullptr},
        {"purge", chosen(tray.getPurgePathForm(), "DATA:sales", [&] { return tray.getPurgeForm(); }), "ItemslistView",
         nullptr, nullptr},
        {"salvage", chosen(tray.getSalvagePathForm(), "DATA:sales", [&] { return tray.getSalvageForm(); }),
         "ItemslistView", nullptr, nullptr},
        {"object properties",
         chosen(tray.getObjectPropertiesPathForm(), "DATA:public/readme.txt", [=] { return properties; }),
         "qt_tabwidget_tabbar", "PushButton_Ok", closed(properties)},
        {"trustee rights", chosen(tray.getTrusteeRightsPathForm(), "DATA:public/readme.txt", [=] { return trustees; }),
         "qt_tabwidget_tabbar", "PushButton_Ok", closed(trustees)},
        {"inherited rights",
         chosen(tray.getInheritedRightsPathForm(), "DATA:public",
                [&] { return tray.getInheritedRightsEngine().getRightsFiltersForm(); }),
         "vkTrusteeListView_Trustees", "PushButton_View", nullptr},
        {"disconnect",
         entry(&tvcTrayMenu::m_pDisconnectMappedAction, [&] { return mounts.getUnmountForm(); }),
         "ListView_Mounts",
         "PushButton_Unmount",
         [&] { return station.mappedLinks().empty() && !std::filesystem::is_symlink(mapped); },
         {Qt::Key_Space}},
        // Last: its default ends the connection the others need. Left as a user
        // leaves it: Tab to Cancel, Return.
        {"logout",
         entry(&tvcTrayMenu::m_pLogoutAction, [&] { return logins.getfrmLogoutImpl(); }),
         "PushButton_Logout",
         "PushButton_Logout",
         [] { return krnConnectionEngine().getConnectionList().empty(); },
         {},
         Qt::Key_Return},
    };
    for (const Case& c : cases)
        showTwice(c);
}

// The folder choosers of the map dialog, opened with a click on its buttons.
TEST_F(Tray, eachShowingOfAChooserTheMapDialogKeepsStartsWithTheFocusOfTheFirst) {
    station.loginAlice();
    frmMountImpl* map = engine().getMountEngine().getMountForm();
    const auto click = [this, map](const char* button, std::function<QWidget*()> dialog) {
        return [this, map, button, dialog] {
            if (!map->isVisible()) {
                openMenu();
                menu().m_pMapDirectoryAction->trigger();
            }
            QTest::mouseClick(map->findChild<QPushButton*>(button), Qt::LeftButton);
            return dialog();
        };
    };
    const Case cases[] = {
        {"local folder", click("PushButton_MoreLocal", [map] { return map->getSelectDirectory(); }),
         "LocalDirectoryView", "PushButton_Ok", nullptr},
        {"remote folder", click("PushButton_MoreBrannic", [map] { return map->getSelectBRDirectory(); }),
         "textBrowser3", "PushButton_Ok", nullptr},
    };
    for (const Case& c : cases)
        showTwice(c);
}

// The list of the processes that keep a mapping busy, opened by Disconnect on it:
// Return kills them all.
TEST_F(Tray, eachShowingOfTheListOfBusyProcessesStartsWithTheFocusOfTheFirst) {
    station.loginAlice();
    const std::string busy = station.home() + "/busy";
    station.mapDirectly(busy, "DATA:sales");
    tvctest::BusyChild child(busy);
    guiMountEngine& mounts = engine().getMountEngine();
    frmUnmountImpl* disconnect = mounts.getUnmountForm();
    const auto open = [&] {
        if (!disconnect->isVisible()) {
            openMenu();
            menu().m_pDisconnectMappedAction->trigger();
        }
        auto* list = disconnect->findChild<QTreeWidget*>("ListView_Mounts");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
        QTest::mouseClick(disconnect->findChild<QPushButton*>("PushButton_Unmount"), Qt::LeftButton);
        return static_cast<QWidget*>(mounts.getProcessListForm());
    };
    showTwice({"busy processes", open, "ListView_Processes", "PushButton_KillAll", [&] { return child.waitKilled(); }});
}

// The popup of received messages is shown by the arrival of a message. One that
// comes while the popup is open only brings it to the front: the user goes on
// where they were.
TEST_F(Tray, eachShowingOfTheMessagePopupStartsWithTheFocusOfTheFirst) {
    station.loginAlice();
    guiMessangerEngine& messages = engine().getMessangerEngine();
    QWidget* popup = messages.getfrmMsgPopupImpl();
    const auto arrives = [&] {
        ASSERT_EQ(station.net().runTool({"broadcast", "--to", "alice", "--from", "bob", "Lunch?"}).status, 0);
        messages.onTimeToSpy();
    };
    showTwice({"message popup",
               [&] {
                   arrives();
                   return popup;
               },
               "ListView_Messages", nullptr, nullptr});

    arrives();
    ASSERT_TRUE(activate(popup));
    press(Qt::Key_Tab);
    const std::string moved = tvctest::focusName();
    arrives();
    ASSERT_TRUE(activate(popup));
    EXPECT_EQ(tvctest::focusName(), moved);
}

// The pickers of the login dialog and the warning it shows in their place while
// service location is off, opened with a click on its buttons.
TEST_F(Tray, eachShowingOfAPickerTheLoginDialogKeepsStartsWithTheFocusOfTheFirst) {
    frmLoginImpl* login = engine().getLoginEngine().getfrmLoginImpl();
    guiLoginEngine& logins = engine().getLoginEngine();
    // The context picker lists the contexts of the tree in the dialog: ACME when none is typed.
    const auto click = [this, login](const char* button, std::function<QWidget*()> dialog) {
        return [this, login, button, dialog] {
            if (!login->isVisible()) {
                openMenu();
                menu().m_pLoginAction->trigger();
                auto* advanced = login->findChild<QPushButton*>("PushButton_Advanced");
                if (!login->findChild<QWidget*>("TabWidget_Options")->isVisible())
                    QTest::mouseClick(advanced, Qt::LeftButton);
            }
            auto* treeName = login->findChild<QComboBox*>("ComboBox_Tree");
            if (treeName->currentText().isEmpty())
                QTest::keyClicks(treeName, "ACME");
            QTest::mouseClick(login->findChild<QPushButton*>(button), Qt::LeftButton);
            return dialog();
        };
    };
    const auto slp = [this](const char* on) { ASSERT_EQ(station.net().runTool({"set", "slp", on}).status, 0); };
    slp("no");
    showTwice({"service location warning",
               click("PushButton_Trees", [login] { return login->findChild<frmSLPWarningImpl*>(); }),
               "PushButton_Close", "PushButton_Close", nullptr});
    slp("yes");
    const Case cases[] = {
        {"trees", click("PushButton_Trees", [&] { return logins.getfrmTreesImpl(); }), "ListView_Trees",
         "PushButton_Select", nullptr},
        {"servers", click("PushButton_Servers", [&] { return logins.getfrmServersImpl(); }), "BDAPTreeView", nullptr,
         nullptr},
        {"contexts", click("PushButton_Contexts", [&] { return logins.getfrmContextImpl(); }), "BDAPTreeView", nullptr,
         nullptr},
        {"variables", click("PushButton_Variables", [&] { return logins.getfrmVariablesImpl(); }), "LineEdit_variable2",
         "PushButton_Ok", nullptr},
    };
    for (const Case& c : cases)
        showTwice(c);
}

using TwoTrees = traytest::TrayEngineFixture<tvctest::LoginWorkstation>;

// With two trees or connections the tray first asks which one.
TEST_F(TwoTrees, eachShowingOfAKeptPickerStartsWithTheFocusOfTheFirst) {
    traytest::login({"alice", "Sales.Acme", "alice-pw", "ACME"});
    traytest::login({"olga", "Other", "olga-pw", "OTHER"});
    tvcTrayEngine& tray = engine();
    const auto entry = [&](QAction* tvcTrayMenu::*action, std::function<QWidget*()> dialog) {
        return [this, action, dialog] {
            openMenu();
            (menu().*action)->trigger();
            return dialog();
        };
    };
    guiMessangerEngine& messages = tray.getMessangerEngine();
    const Case cases[] = {
        {"tree to change the password of",
         entry(&tvcTrayMenu::m_pChangePasswordAction,
               [&] { return tray.getLoginEngine().getfrmSelectTreeToChangePassword(); }),
         "TarvexConnection", nullptr, nullptr},
        {"connection to message a user through",
         entry(&tvcTrayMenu::m_pMessageToUserAction, [&] { return messages.getfrmSelectSendToUserConnection(); }),
         "TarvexConnection", nullptr, nullptr},
        {"connection to message a console through",
         entry(&tvcTrayMenu::m_pMessageToConsoleAction, [&] { return messages.getfrmSelectSendToConsoleConnection(); }),
         "TarvexConnection", nullptr, nullptr},
    };
    for (const Case& c : cases)
        showTwice(c);
    traytest::logout("ACME");
    traytest::logout("OTHER");
}

} // namespace
