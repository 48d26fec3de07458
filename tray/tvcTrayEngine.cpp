#define TVC_REVISION "$Revision: 2181 $"
#include "tvcTrayEngine.h"

#include "guiOptionsEngine.h"
#include "krnConnectionEngine.h"
#include "krnOptionsEngine.h"
#include "traceSettings.h"
#include "tvcGNOMELauncher.h"
#include "tvcOpenUrl.h"
#include "tvcSystemPath.h"
#include "tvcTr.h"
#include "tvcTrayPictures.h"
#include "tvcUtilsMenuAction.h"
#include "vkMessageBox.h"
#include "vkPrivilegedLauncher.h"

#include "QDS.h"
#include "absRPMVersion.h"
#include "tvcStringUtils.h"
#include "tvcVersion.h"

#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The kernel module that first told the tray which trees are connected.
const char* const FirstModuleWithTrees = "1.2.0-11";

enum QuitAnswer { QuitYes = 0, QuitNo = 1 };

} // namespace

const char* tvcTrayEngine::documentationAddress() {
    return "https://www.tarvex.example/documentation/linux-client";
}

tvcTrayEngine::tvcTrayEngine() : QWidget(nullptr), guiExceptionProcessor(this) {
    TVC_TRACE_METHOD();
    traceSettings settings;
    settings.resetTrace();
    try {
        Init();
    } catch (...) {
        Terminate();
        throw;
    }
    connectMenu();
}

tvcTrayEngine::~tvcTrayEngine() {
    TVC_TRACE_METHOD();
    Terminate();
}

void tvcTrayEngine::Init() {
    TVC_TRACE_METHOD();
    TVC_ASSERT(!this->isguiOptionsEngineAttached());
    setguiOptionsEngine(std::make_unique<guiOptionsEngine>(this).release());

    TVC_ASSERT(!this->istvcTrayMenuAttached());
    settvcTrayMenu(std::make_unique<tvcTrayMenu>().release());

    TVC_ASSERT(!this->istvcTrayIconAttached());
    settvcTrayIcon(std::make_unique<tvcTrayIcon>(tvcTrayPictures::workstation(), tvcTr("Tarvex Client"),
                                                 gettvcTrayMenu(), nullptr, nullptr)
                       .release());
}

void tvcTrayEngine::Terminate() {
    TVC_TRACE_METHOD();
    if (istvcTrayIconAttached()) {
        delete gettvcTrayIcon();
        settvcTrayIcon(nullptr);
    }
    // The per-tree submenus sit in the tray menu; they go first.
    m_UserAdminMenus.clear();
    for (tvcUtilsMenuAction* action : m_UserAdminActions)
        delete action;
    m_UserAdminActions.clear();
    m_KnownTrees.clear();
    if (istvcTrayMenuAttached()) {
        delete gettvcTrayMenu();
        settvcTrayMenu(nullptr);
    }
    if (isguiOptionsEngineAttached()) {
        delete getguiOptionsEngine();
        setguiOptionsEngine(nullptr);
    }
}

void tvcTrayEngine::showTrayForm() {
    TVC_TRACE_METHOD();
    gettvcTrayIcon()->show();
}

void tvcTrayEngine::connectMenu() {
    TVC_TRACE_METHOD();
    tvcTrayMenu* menu = gettvcTrayMenu();
    using Slot = void (tvcTrayEngine::*)();
    struct Route {
        QAction* action;
        Slot slot; // null: the entry's tool is not part of this program yet
    };
    const Route routes[] = {
        {menu->m_pLoginAction, nullptr},            // login dialog
        {menu->m_pLogoutAction, nullptr},           // logout dialog
        {menu->m_pConnectionsAction, nullptr},      // connections dialog
        {menu->m_pChangePasswordAction, nullptr},   // change-password dialog
        {menu->m_pMapDirectoryAction, nullptr},     // map dialog
        {menu->m_pDisconnectMappedAction, nullptr}, // disconnect dialog
        {menu->m_pMessageToUserAction, nullptr},    // send dialogs
        {menu->m_pMessageToConsoleAction, nullptr},
        {menu->m_pClientPropertiesAction, &tvcTrayEngine::tarvex_client_properties},
        {menu->m_pSystemSettingsAction, &tvcTrayEngine::tarvex_client_system_settings},
        {menu->m_pAboutAction, &tvcTrayEngine::tarvex_about},
        {menu->m_pQuitAction, &tvcTrayEngine::tarvex_quit},
        {menu->m_pDocumentationAction, &tvcTrayEngine::tarvex_help},
        {menu->m_pPurgeAction, nullptr}, // directory choosers and the purge, salvage and property tools
        {menu->m_pSalvageAction, nullptr},
        {menu->m_pTrusteeRightsAction, nullptr},
        {menu->m_pInheritedRightsAction, nullptr},
        {menu->m_pObjectPropertiesAction, nullptr},
    };
    for (const Route& route : routes) {
        if (route.slot == nullptr) {
            m_UnservedActions.insert(route.action);
            route.action->setEnabled(false);
            continue;
        }
        connect(route.action, &QAction::triggered, this, route.slot);
    }
    connect(menu, &QMenu::aboutToShow, this, &tvcTrayEngine::check_menu_status);
}

bool tvcTrayEngine::isServed(const QAction* action) const {
    return m_UnservedActions.count(action) == 0;
}

void tvcTrayEngine::setEntryEnabled(QAction* action, bool enabled) {
    action->setEnabled(enabled && isServed(action));
}

template <class Steps> void tvcTrayEngine::openThroughLauncher(QWidget* dialog, Steps&& steps) {
    auto launcher = std::make_unique<tvcGNOMELauncher>(dialog, this);
    steps();
    launcher.release()->start();
}

void tvcTrayEngine::absent_connection() {
    TVC_TRACE_METHOD();
    vkMessageBox::inform(this, QMessageBox::Critical, tvcTr("Info"), tvcTr("NO CONNECTIONS AVAILABLE"));
}

void tvcTrayEngine::tarvex_client_options() {
    TVC_TRACE_METHOD();
}

void tvcTrayEngine::tarvex_client_properties() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        openThroughLauncher(&m_ConfigurationForm, [this] {
            m_ConfigurationForm.hide();
            m_ConfigurationForm.show();
        });
    });
}

void tvcTrayEngine::tarvex_about() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        openThroughLauncher(&m_AboutForm, [this] {
            m_AboutForm.hide();
            m_AboutForm.showNormal();
        });
    });
}

void tvcTrayEngine::tarvex_quit() {
    TVC_TRACE_METHOD();
    vkMessageBox box(QMessageBox::Question, tvcTr("Tarvex Services"), tvcTr("Are you sure, you want to quit?"));
    box.addAnswer(tvcTr("&Yes"), QuitYes);
    auto* no = static_cast<QPushButton*>(box.addAnswer(tvcTr("&No"), QuitNo));
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    if (box.ask(QuitNo) != QuitYes)
        return;
    // At once: nothing of the engine is taken down, as after a crash of the desktop session.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

void tvcTrayEngine::tarvex_help() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        tvcOpenUrl(getguiOptionsEngine()->getkrnOptionsEngine()->getDefaultOpenCommand(), documentationAddress());
    });
}

void tvcTrayEngine::tarvex_client_system_settings() {
    TVC_TRACE_METHOD();
    // kdesu, else gnomesu, else directly; the error dialog when none of them starts.
    Guarded([] { vkPrivilegedLauncher::Start({tvcSystemPath("/sbin/qonf2"), "tarvex-client"}); });
}

void tvcTrayEngine::check_menu_status() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        tvcTrayMenu* menu = gettvcTrayMenu();
        QAction* const connectionEntries[] = {menu->m_pMessageToUserAction,  menu->m_pMessageToConsoleAction,
                                              menu->m_pChangePasswordAction, menu->m_pLogoutAction,
                                              menu->m_pConnectionsAction,    menu->m_pDisconnectMappedAction};
        krnConnectionEngine connections;
        const bool connected = !connections.getConnectionList().empty();
        updateUserAdminMenus();
        if (connected) {
            for (QAction* entry : connectionEntries)
                setEntryEnabled(entry, true);
            applyMenuOptions();
            // Whether anything is mapped is asked of the mapping engine once it is part of the tray;
            // until then its disconnect entry stays disabled.
        } else {
            applyMenuOptions();
            for (QAction* entry : connectionEntries)
                setEntryEnabled(entry, false);
        }
    });
}

void tvcTrayEngine::applyMenuOptions() {
    TVC_TRACE_METHOD();
    const optQonfTrayApp options = getguiOptionsEngine()->getkrnOptionsEngine()->getQonfTrayAppOptions();
    tvcTrayMenu* menu = gettvcTrayMenu();
    setEntryEnabled(menu->m_pLogoutAction, options.getTarvexLogout());
    setEntryEnabled(menu->m_pChangePasswordAction, options.getChangePassword());
    setEntryEnabled(menu->m_pConnectionsAction, options.getTarvexConnections());
    setEntryEnabled(menu->m_pSystemSettingsAction, options.getSystemSettings());
    setEntryEnabled(menu->m_pMapDirectoryAction, options.getTarvexMapDirectory());
    setEntryEnabled(menu->m_pDisconnectMappedAction, options.getDisconnectTarvexMappedDirectory());
    setEntryEnabled(menu->m_pLoginAction, options.getTarvexLogin());
    setEntryEnabled(menu->m_pDocumentationAction, options.getTarvexClientDocumentation());
    for (auto& entry : m_UserAdminMenus)
        tvcTrayMenu::setSubmenuEnabled(entry.second.menu.get(), options.getUserAdministration());
    tvcTrayMenu::setSubmenuEnabled(menu->m_pUtilitiesMenu, options.getTarvexUtilities());
}

void tvcTrayEngine::updateUserAdminMenus() {
    TVC_TRACE_METHOD();
    tvcTrayMenu* menu = gettvcTrayMenu();

    absTreeList current;
    if (absRPMVersion(tvcVersion::TVXFS()) >= absRPMVersion(FirstModuleWithTrees))
        current = QDS::getConnectedTrees();
    menu->setItemVisible(menu->m_UserAdminItemId, current.empty());

    // Trees are the same in any letter case (absTree's equality); what is left
    // in `gone` afterwards is no longer connected.
    absTreeList gone = m_KnownTrees;
    absTreeList added;
    for (const absTree& tree : current) {
        const std::size_t before = gone.size();
        gone.remove(tree);
        const bool known = gone.size() != before || m_UserAdminMenus.count(ConvertToUpper(tree.getTreeName())) != 0;
        const bool repeated = std::find(added.begin(), added.end(), tree) != added.end();
        if (!known && !repeated)
            added.push_back(tree);
    }

    for (const absTree& tree : added) {
        const std::string& name = tree.getTreeName();
        auto submenu = std::make_unique<QMenu>();
        // The login-script editor is not part of this program yet: its entry is there, but disabled.
        auto* action = new tvcUtilsMenuAction(
            tvcTr("Edit Login Script..."), QIcon(tvcTrayPictures::script()), QKeySequence(), this,
            QStringLiteral("tarvex_edit_login_script_") + QString::fromStdString(name), name);
        action->setEnabled(false);
        submenu->addAction(action);
        m_UserAdminActions.push_front(action);
        const int id =
            menu->insertItem(tvcTr("User Administration for") + QLatin1Char(' ') + QString::fromStdString(name),
                             submenu.get(), menu->indexOf(menu->m_UtilitiesSeparatorId) + 1);
        UserAdminMenu& entry = m_UserAdminMenus[ConvertToUpper(name)];
        if (entry.menu)
            menu->removeItem(entry.itemId);
        entry.itemId = id;
        entry.menu = std::move(submenu);
    }

    for (const absTree& tree : gone) {
        removeUserAdminMenu(tree.getTreeName());
        deleteUserAdminActions(tree.getTreeName());
    }
    m_KnownTrees = current;
}

void tvcTrayEngine::removeUserAdminMenu(const std::string& treeName) {
    const auto found = m_UserAdminMenus.find(ConvertToUpper(treeName));
    if (found == m_UserAdminMenus.end())
        return;
    gettvcTrayMenu()->removeItem(found->second.itemId);
    m_UserAdminMenus.erase(found);
}

void tvcTrayEngine::deleteUserAdminActions(const std::string& treeName) {
    for (auto it = m_UserAdminActions.begin(); it != m_UserAdminActions.end();) {
        if (ICompareString((*it)->getTreeName(), treeName)) {
            delete *it;
            it = m_UserAdminActions.erase(it);
        } else {
            ++it;
        }
    }
}

QMenu* tvcTrayEngine::getUserAdminMenu(const std::string& treeName) const {
    const auto found = m_UserAdminMenus.find(ConvertToUpper(treeName));
    return found == m_UserAdminMenus.end() ? nullptr : found->second.menu.get();
}
