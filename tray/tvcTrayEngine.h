#pragma once

#include "frmAboutImpl.h"
#include "frmConfigurationImpl.h"
#include "guiExceptionProcessor.h"
#include "guiOptionsEngineHolder.h"
#include "tvcConventions.h"
#include "tvcTrayIcon.h"
#include "tvcTrayMenu.h"

#include "absTreeList.h"

#include <QWidget>

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

class QAction;
class QMenu;
class tvcGNOMELauncher;
class tvcUtilsMenuAction;

// The controller of the tray program: a hidden widget that holds one instance
// of every tool the tray menu opens and keeps it for its whole life, makes the
// options engine, the tray menu and the tray icon, turns menu entries into
// actions and brings the menu up to date each time it is about to show.
//
// A tool joins the tray in three steps: its engine or dialog becomes a member,
// its slot opens it through openThroughLauncher, and connectMenu routes its
// entry to that slot. Until then its entry stays disabled.
class tvcTrayEngine : public QWidget,
                      public tvcTrayIconHolder,
                      public tvcTrayMenuHolder,
                      public guiOptionsEngineHolder,
                      public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    // Resets the per-user trace settings, then runs Init and connectMenu.
    tvcTrayEngine();
    ~tvcTrayEngine() override;
    tvcTrayEngine(const tvcTrayEngine&) = delete;
    tvcTrayEngine& operator=(const tvcTrayEngine&) = delete;

    // Makes the options engine, the tray menu and the tray icon (not shown yet).
    void Init();
    // Deletes what Init made: the icon before the menu it pops up.
    void Terminate();
    // Shows the tray icon: it docks into the desktop's system tray.
    void showTrayForm();

    frmAboutImpl& getAboutForm() { return m_AboutForm; }
    frmConfigurationImpl& getConfigurationForm() { return m_ConfigurationForm; }
    // The trees that have a "User Administration for" submenu, as the last check found them.
    const absTreeList& getKnownTrees() const { return m_KnownTrees; }
    // The "User Administration for" submenu of a tree, null when it has none.
    QMenu* getUserAdminMenu(const std::string& treeName) const;
    // True when the entry's tool is part of this program.
    bool isServed(const QAction* action) const;

    // The address of the client documentation page.
    static const char* documentationAddress();

public slots:
    void tarvex_client_options();
    void tarvex_client_properties();
    void tarvex_client_system_settings();
    void tarvex_about();
    void tarvex_quit();
    void tarvex_help();
    void check_menu_status();

protected:
    void connectMenu();
    void absent_connection();
    void applyMenuOptions();
    void updateUserAdminMenus();

private:
    struct UserAdminMenu {
        int itemId = 0;
        std::unique_ptr<QMenu> menu;
    };

    // Runs the showing steps, then starts a focus launcher for the dialog; a
    // failure of the steps leaves no launcher behind.
    template <class Steps> void openThroughLauncher(QWidget* dialog, Steps&& steps);
    // Sets an entry's state; an entry without its tool stays disabled.
    void setEntryEnabled(QAction* action, bool enabled);
    void removeUserAdminMenu(const std::string& treeName);
    void deleteUserAdminActions(const std::string& treeName);

    frmAboutImpl m_AboutForm;
    frmConfigurationImpl m_ConfigurationForm;
    absTreeList m_KnownTrees;
    // Keyed by the upper-cased tree name, since tree names are the same in any letter case.
    std::map<std::string, UserAdminMenu> m_UserAdminMenus;
    std::list<tvcUtilsMenuAction*> m_UserAdminActions; // children of the engine, deleted when their tree goes
    std::set<const QAction*> m_UnservedActions;
};
