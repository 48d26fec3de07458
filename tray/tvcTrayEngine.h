#pragma once

#include "frmAboutImpl.h"
#include "frmConfigurationImpl.h"
#include "frmSelectBRDirBaseImpl.h"
#include "guiConfirm.h"
#include "guiExceptionProcessor.h"
#include "guiLoginEngine.h"
#include "guiMessangerEngine.h"
#include "guiMountEngine.h"
#include "guiOptionsEngineHolder.h"
#include "guiTEPropertyEngine.h"
#include "krnPurgeSalvageEngine.h"
#include "tvcConventions.h"
#include "tvcTrayIcon.h"
#include "tvcTrayMenu.h"

#include "absTreeList.h"

#include <QWidget>

#include <list>
#include <map>
#include <memory>
#include <string>

class QAction;
class QMenu;
class frmPurge;
class frmSalvage;
class guiAdminUtilsEngine;
class krnPurgeSalvageThread;
class tvcUtilsMenuAction;

// The controller of the tray program: a hidden widget that holds one instance
// of every tool the tray menu opens and keeps it for its whole life, makes the
// options engine, the tray menu and the tray icon, turns menu entries into
// actions and brings the menu up to date each time it is about to show.
//
// A tool joins the tray in three steps: its engine or dialog becomes a member,
// its slot opens it through openThroughLauncher, and connectMenu routes its
// entry to that slot.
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

    // The tools, for whoever looks at what an entry opened.
    guiMessangerEngine& getMessangerEngine() { return m_MessangerEngine; }
    guiLoginEngine& getLoginEngine() { return m_LoginEngine; }
    guiMountEngine& getMountEngine() { return m_MountEngine; }
    frmAboutImpl& getAboutForm() { return m_AboutForm; }
    frmConfigurationImpl& getConfigurationForm() { return m_ConfigurationForm; }
    frmSelectBRDirBaseImpl& getPurgePathForm() { return m_PurgePathForm; }
    frmSelectBRDirBaseImpl& getSalvagePathForm() { return m_SalvagePathForm; }
    frmSelectBRDirBaseImpl& getInheritedRightsPathForm() { return m_InheritedRightsPathForm; }
    frmSelectBRDirBaseImpl& getTrusteeRightsPathForm() { return m_TrusteeRightsPathForm; }
    frmSelectBRDirBaseImpl& getObjectPropertiesPathForm() { return m_ObjectPropertiesPathForm; }
    krnPurgeSalvageEngine& getPurgeEngine() { return m_PurgeEngine; }
    krnPurgeSalvageEngine& getSalvageEngine() { return m_SalvageEngine; }
    krnPurgeSalvageThread* getPurgeThread() const { return m_pPurgeThread.get(); }
    krnPurgeSalvageThread* getSalvageThread() const { return m_pSalvageThread.get(); }
    frmPurge* getPurgeForm() const { return m_pPurgeForm.get(); }
    frmSalvage* getSalvageForm() const { return m_pSalvageForm.get(); }
    guiTEPropertyEngine& getObjectPropertiesEngine() { return m_ObjectPropertiesEngine; }
    guiTEPropertyEngine& getTrusteeRightsEngine() { return m_TrusteeRightsEngine; }
    guiTEPropertyEngine& getInheritedRightsEngine() { return m_InheritedRightsEngine; }
    // The trees that have a "User Administration for" submenu, as the last check found them.
    const absTreeList& getKnownTrees() const { return m_KnownTrees; }
    // The "User Administration for" submenu of a tree, null when it has none.
    QMenu* getUserAdminMenu(const std::string& treeName) const;
    // The login-script editor engine of a tree, null until its "Edit Login Script..." was chosen.
    guiAdminUtilsEngine* getAdminUtilsEngine(const std::string& treeName) const;

    // The address of the client documentation page.
    static const char* documentationAddress();

public slots:
    void tarvex_login();
    void tarvex_logout();
    void tarvex_connections();
    void tarvex_change_pass();
    void tarvex_mount();
    void tarvex_unmount();
    void message_to_user();
    void message_to_system_console();
    void tarvex_client_options();
    void tarvex_client_properties();
    void tarvex_client_system_settings();
    void tarvex_about();
    void tarvex_quit();
    void tarvex_help();
    void tarvex_purge();
    void tarvex_salvage();
    void tarvex_trustee_rights();
    void tarvex_inherited_rights();
    void tarvex_object_properties();
    void onPurgePathSelected(std::string aServer, std::string aPath);
    void onSalvagePathSelected(std::string aServer, std::string aPath);
    void onTrusteeRightsPathSelected(std::string aServer, std::string aPath);
    void onInheritedRightsPathSelected(std::string aServer, std::string aPath);
    void onObjectPropertiesPathSelected(std::string aServer, std::string aPath);
    void tarvexscriptedit(std::string aTreeName);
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
    // The property dialog of the engine for the chosen entry, rights page only when asked.
    void openPropertyForm(guiTEPropertyEngine& engine, const std::string& aServer, const std::string& aPath,
                          bool rightsOnly);
    void removeUserAdminMenu(const std::string& treeName);
    void deleteUserAdminActions(const std::string& treeName);
    // Deletes the editor engines of trees no longer connected, except those
    // whose editor still holds unsaved changes: these stay until closed (so do
    // those set aside for an ended login).
    void deleteAdminUtilsEngines(const absTreeList& connected);

    guiMessangerEngine m_MessangerEngine;
    guiLoginEngine m_LoginEngine;
    guiMountEngine m_MountEngine;
    frmAboutImpl m_AboutForm;
    frmConfigurationImpl m_ConfigurationForm;
    frmSelectBRDirBaseImpl m_PurgePathForm;
    frmSelectBRDirBaseImpl m_SalvagePathForm;
    frmSelectBRDirBaseImpl m_InheritedRightsPathForm;
    frmSelectBRDirBaseImpl m_TrusteeRightsPathForm;
    frmSelectBRDirBaseImpl m_ObjectPropertiesPathForm;
    // Asks the user about a file that cannot be purged or salvaged, so that a
    // failure is never passed over silently.
    guiConfirm m_PurgeSalvageConfirm;
    krnPurgeSalvageEngine m_PurgeEngine;
    krnPurgeSalvageEngine m_SalvageEngine;
    // Made by Init on the engines above; Terminate deletes each dialog before its worker.
    std::unique_ptr<krnPurgeSalvageThread> m_pPurgeThread;
    std::unique_ptr<krnPurgeSalvageThread> m_pSalvageThread;
    std::unique_ptr<frmPurge> m_pPurgeForm;
    std::unique_ptr<frmSalvage> m_pSalvageForm;
    guiTEPropertyEngine m_ObjectPropertiesEngine;
    guiTEPropertyEngine m_TrusteeRightsEngine;
    guiTEPropertyEngine m_InheritedRightsEngine;
    absTreeList m_KnownTrees;
    // Keyed by the upper-cased tree name, since tree names are the same in any letter case.
    std::map<std::string, UserAdminMenu> m_UserAdminMenus;
    std::list<tvcUtilsMenuAction*> m_UserAdminActions; // children of the engine, deleted when their tree goes
    // Keyed by the tree name the entry carries; made on first use, deleted when the tree goes.
    std::map<std::string, std::unique_ptr<guiAdminUtilsEngine>> m_AdminUtilsEngines;
    // Editors holding unsaved edits of a login that has ended, set aside when another login
    // of their tree asked for its own editor; deleted once closed.
    std::list<std::unique_ptr<guiAdminUtilsEngine>> m_EndedLoginAdminUtilsEngines;
};
