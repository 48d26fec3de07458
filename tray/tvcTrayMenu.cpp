/*
 * Builds the whole tray menu once, in the constructor, and never reacts to a choice itself. Every
 * action is a child of the menu and gets a translated text, an object name and an empty shortcut
 * from makeAction. Entries that must be found again get an integer id from remember, which stores
 * the QAction in m_Items under a counter that starts at 1 and only grows. insertItem, removeItem,
 * indexOf, itemAction and the visibility methods all go through that map, so an unknown or removed
 * id is quietly ignored or reported as absent.
 */
#include "tvcTrayMenu.h"

#include "tvcTr.h"
#include "tvcTrayPictures.h"

#include <QAction>
#include <QKeySequence>

// The actions and both submenus are children of the menu, so they go with it.
tvcTrayMenu::tvcTrayMenu() : QMenu(nullptr) {
    TVC_TRACE_METHOD();
    // Each picture becomes a QIcon once here and is shared by every action that shows it; the
    // default-constructed none gives entries no picture at all.
    const QIcon workstation(tvcTrayPictures::workstation());
    const QIcon tree(tvcTrayPictures::tree());
    const QIcon padlock(tvcTrayPictures::padlock());
    const QIcon drive(tvcTrayPictures::networkDrive());
    const QIcon envelope(tvcTrayPictures::envelope());
    const QIcon stop(tvcTrayPictures::stopSign());
    const QIcon none;

    // Created early but titled, disabled and inserted only after the utilities separator, so it
    // lands below the utilities submenu.
    m_pUserAdminMenu = new QMenu(this);

    m_pLoginAction = makeAction("Tarvex &Login", workstation, "tarvex_login");
    addAction(m_pLoginAction);
    m_pLogoutAction = makeAction("Tarvex Logout", workstation, "tarvex_logout");
    addAction(m_pLogoutAction);
    m_pConnectionsAction = makeAction("Tarvex &Connections", tree, "tarvex_connections");
    addAction(m_pConnectionsAction);
    addSeparator();
    m_pChangePasswordAction = makeAction("Change &Password", padlock, "tarvex_change_pass");
    addAction(m_pChangePasswordAction);
    m_pMapDirectoryAction = makeAction("Tarvex Map Directory", drive, "tarvex_mount");
    addAction(m_pMapDirectoryAction);
    m_pDisconnectMappedAction = makeAction("Disconnect Tarvex Mapped Directory", drive, "brannic_umount");
    addAction(m_pDisconnectMappedAction);
    addSeparator();

    m_pUtilitiesMenu = new QMenu(this);
    m_pTrusteeRightsAction = makeAction("Trustee Rights", none, "Tarvex_Trustee_Rights ");
    m_pUtilitiesMenu->addAction(m_pTrusteeRightsAction);
    m_pInheritedRightsAction = makeAction("Inherited Rights and Filters", none, "Tarvex_Inherited_Rights ");
    m_pUtilitiesMenu->addAction(m_pInheritedRightsAction);
    m_pObjectPropertiesAction = makeAction("Object Properties", none, "Tarvex_Object_Properties ");
    m_pUtilitiesMenu->addAction(m_pObjectPropertiesAction);
    m_pUtilitiesMenu->addSeparator();
    m_pSalvageAction = makeAction("Salvage Deleted Files", none, "Tarvex_Salvage ");
    m_pUtilitiesMenu->addAction(m_pSalvageAction);
    m_pPurgeAction = makeAction("Purge Deleted Files", none, "Tarvex_Purge ");
    m_pUtilitiesMenu->addAction(m_pPurgeAction);
    m_pUtilitiesMenu->addSeparator();
    m_pMessageToUserAction = makeAction("Send Message to User", envelope, "tarvex_message_to_user");
    m_pUtilitiesMenu->addAction(m_pMessageToUserAction);
    m_pMessageToConsoleAction =
        makeAction("Send Message to System Console", envelope, "tarvex_message_to_system_console");
    m_pUtilitiesMenu->addAction(m_pMessageToConsoleAction);
    m_pUtilitiesMenu->setTitle(tvcTr("Tarvex Utilities"));
    addMenu(m_pUtilitiesMenu);
    // The separator after the utilities submenu is the first remembered item, so it gets id 1 in a
    // freshly built menu.
    m_UtilitiesSeparatorId = remember(addSeparator());

    // Both the submenu and its entry start disabled; insertItem is given the current entry count
    // as index, which is past the end, so the submenu is appended and remembered as id 2.
    setSubmenuEnabled(m_pUserAdminMenu, false);
    m_UserAdminItemId = insertItem(tvcTr("User Administration for"), m_pUserAdminMenu, int(actions().size()));
    addSeparator();
    m_pClientPropertiesAction = makeAction("Tarvex Client Properties...", none, "tarvex_client_properties");
    addAction(m_pClientPropertiesAction);
    addSeparator();
    m_pSystemSettingsAction = makeAction("System Settings", none, "tarvex_client_system_settings");
    addAction(m_pSystemSettingsAction);
    addSeparator();
    m_pDocumentationAction = makeAction("Tarvex Client for Linux Documentation", none, "tarvex_client_help");
    addAction(m_pDocumentationAction);
    m_pAboutAction = makeAction("About", none, "tarvex_about");
    addAction(m_pAboutAction);
    addSeparator();
    m_pQuitAction = makeAction("Quit", stop, "tarvex_quit");
    addAction(m_pQuitAction);
}

tvcTrayMenu::~tvcTrayMenu() = default;

// tvcTr translates the text, and an empty QKeySequence leaves the action without a keyboard
// shortcut, while an ampersand such as in "Tarvex &Login" still marks the menu mnemonic.
QAction* tvcTrayMenu::makeAction(const char* text, const QIcon& icon, const char* name) {
    auto* action = new QAction(icon, tvcTr(text), this);
    action->setObjectName(QString::fromUtf8(name));
    action->setShortcut(QKeySequence());
    return action;
}

// Ids are handed out in order and never given twice, even after removeItem: the first call returns
// 1, the next 2.
int tvcTrayMenu::remember(QAction* item) {
    const int id = m_NextItemId++;
    m_Items[id] = item;
    return id;
}

// Titles the submenu, then inserts its entry before the one now at index; a negative index or one
// at or past the entry count gives a null before, which appends. With 5 entries, index 2 puts it
// third, and 5 or -1 puts it last.
int tvcTrayMenu::insertItem(const QString& text, QMenu* submenu, int index) {
    submenu->setTitle(text);
    const QList<QAction*> entries = actions();
    QAction* before = index >= 0 && index < entries.size() ? entries.at(index) : nullptr;
    return remember(insertMenu(before, submenu));
}

// Unknown ids are ignored; the action is only taken off the menu and nothing is deleted here, and
// the freed id is not handed out again.
void tvcTrayMenu::removeItem(int id) {
    const auto found = m_Items.find(id);
    if (found == m_Items.end())
        return;
    removeAction(found->second);
    m_Items.erase(found);
}

// Counts every current entry, separators included; an action taken off the menu some other way
// also yields -1.
int tvcTrayMenu::indexOf(int id) const {
    QAction* item = itemAction(id);
    return item == nullptr ? -1 : int(actions().indexOf(item));
}

void tvcTrayMenu::setItemVisible(int id, bool visible) {
    if (QAction* item = itemAction(id))
        item->setVisible(visible);
}

// False both for an unknown id and for a hidden entry.
bool tvcTrayMenu::isItemVisible(int id) const {
    QAction* item = itemAction(id);
    return item != nullptr && item->isVisible();
}

QAction* tvcTrayMenu::itemAction(int id) const {
    const auto found = m_Items.find(id);
    return found == m_Items.end() ? nullptr : found->second;
}

// The submenu widget and the action that opens it carry separate enabled flags, so both are set to
// keep the entry and its popup in step.
void tvcTrayMenu::setSubmenuEnabled(QMenu* submenu, bool enabled) {
    submenu->setEnabled(enabled);
    submenu->menuAction()->setEnabled(enabled);
}
