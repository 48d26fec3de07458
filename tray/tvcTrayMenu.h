#pragma once

#include "tvcConventions.h"

#include <QMenu>

#include <map>

class QAction;

// The context menu of the tray icon, built once and complete. It does nothing
// when an entry is chosen: the tray engine reads the public members, connects
// the actions and decides which entries are enabled.
//
// Entries that the engine finds again later (the utilities separator, the
// placeholder of the per-tree administration submenus and the submenus the
// engine inserts) are known by an item id.
class tvcTrayMenu : public QMenu {
public:
    tvcTrayMenu();
    ~tvcTrayMenu() override;
    tvcTrayMenu(const tvcTrayMenu&) = delete;
    tvcTrayMenu& operator=(const tvcTrayMenu&) = delete;

    // Item ids.
    // Inserts the submenu under the text at the index (appends when the index is
    // past the end); the submenu stays owned by the caller.
    int insertItem(const QString& text, QMenu* submenu, int index);
    void removeItem(int id);
    // The index of the item among the menu's entries, -1 when there is none.
    int indexOf(int id) const;
    void setItemVisible(int id, bool visible);
    bool isItemVisible(int id) const;
    QAction* itemAction(int id) const;

    // Enables or disables a submenu together with the entry that opens it.
    static void setSubmenuEnabled(QMenu* submenu, bool enabled);

    QMenu* m_pUtilitiesMenu;
    QMenu* m_pUserAdminMenu;
    int m_UserAdminItemId;
    int m_UtilitiesSeparatorId;
    QAction* m_pLoginAction;
    QAction* m_pLogoutAction;
    QAction* m_pConnectionsAction;
    QAction* m_pChangePasswordAction;
    QAction* m_pMapDirectoryAction;
    QAction* m_pDisconnectMappedAction;
    QAction* m_pMessageToConsoleAction;
    QAction* m_pMessageToUserAction;
    QAction* m_pClientPropertiesAction;
    QAction* m_pSystemSettingsAction;
    QAction* m_pAboutAction;
    QAction* m_pQuitAction;
    QAction* m_pPurgeAction;
    QAction* m_pSalvageAction;
    QAction* m_pTrusteeRightsAction;
    QAction* m_pInheritedRightsAction;
    QAction* m_pObjectPropertiesAction;
    QAction* m_pDocumentationAction;

private:
    QAction* makeAction(const char* text, const QIcon& icon, const char* name);
    int remember(QAction* item);

    std::map<int, QAction*> m_Items;
    int m_NextItemId = 1;
};

// Reaches the tray menu; the tray engine deletes it.
TVC_HOLDER(tvcTrayMenu);
