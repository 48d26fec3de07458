// Runs the tray program. It builds the options engine, the tray menu and the tray icon, wires each
// menu entry to a slot, and opens the matching dialog from that slot. Every dialog opens through
// openThroughLauncher, which starts a tvcGNOMELauncher for it once the dialog's show steps have
// run; most slots do their work inside Guarded. Each time the menu is about to open,
// check_menu_status enables entries from the connection state and the tray options and rebuilds
// one User Administration submenu per connected tree. Those submenus, their actions and the
// per-tree login-script editors are kept in step by tree name, and Terminate undoes Init.
#define TVC_REVISION "$Revision: 2181 $"
#include "tvcTrayEngine.h"

#include "frmAllConnections.h"
#include "frmBREPropertyImpl.h"
#include "frmChangePassImpl.h"
#include "frmLoginImpl.h"
#include "frmLogoutImpl.h"
#include "frmMountImpl.h"
#include "frmMsgSendImpl.h"
#include "frmMsgSysConSendImpl.h"
#include "frmPurge.h"
#include "frmRightsFiltersImpl.h"
#include "frmSalvage.h"
#include "frmSelectSendToConsoleConnection.h"
#include "frmSelectSendToUserConnection.h"
#include "frmSelectTreeToChangePassword.h"
#include "frmUnmountImpl.h"
#include "guiAdminUtilsEngine.h"
#include "guiOptionsEngine.h"
#include "krnConnectionEngine.h"
#include "krnMountEngine.h"
#include "krnOptionsEngine.h"
#include "krnPurgeSalvageThread.h"
#include "krnTEPropertyEngine.h"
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

// The values the quit box's answers return; the program ends only on QuitYes.
enum QuitAnswer { QuitYes = 0, QuitNo = 1 };

} // namespace

const char* tvcTrayEngine::documentationAddress() {
    return "https://www.tarvex.example/documentation/linux-client";
}

// Trace settings are reset before anything else is built. If Init throws, the destructor will not
// run for this half-made object, so Terminate frees what Init attached before the exception goes
// on. The menu is wired only after Init succeeds, since the routes need its actions.
tvcTrayEngine::tvcTrayEngine() : QWidget(nullptr), guiExceptionProcessor(this), m_MessangerEngine(nullptr) {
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
    // Init must run on an engine with nothing attached. Each part is made in a unique_ptr and
    // released to its setter, and Terminate deletes it through the getter.
    TVC_ASSERT(!this->isguiOptionsEngineAttached());
    setguiOptionsEngine(std::make_unique<guiOptionsEngine>(this).release());
    // The login family reads and writes the tray's one set of options.
    m_LoginEngine.setkrnOptionsEngine(getguiOptionsEngine()->getkrnOptionsEngine());

    TVC_ASSERT(!this->istvcTrayMenuAttached());
    settvcTrayMenu(std::make_unique<tvcTrayMenu>().release());

    TVC_ASSERT(!this->istvcTrayIconAttached());
    settvcTrayIcon(std::make_unique<tvcTrayIcon>(tvcTrayPictures::workstation(), tvcTr("Tarvex Client"),
                                                 gettvcTrayMenu(), nullptr, nullptr)
                       .release());

    // Captions are kept untranslated in the table and translated as they are set, so the current
    // language applies.
    const struct {
        frmSelectBRDirBaseImpl* chooser;
        const char* caption;
    } choosers[] = {
        {&m_PurgePathForm, N_("Select folder to purge")},
        {&m_SalvagePathForm, N_("Select folder to salvage")},
        {&m_InheritedRightsPathForm, N_("Select a folder to set inherited rights and filters")},
        {&m_TrusteeRightsPathForm, N_("Select a file or folder to set trustees")},
        {&m_ObjectPropertiesPathForm, N_("Select object to view properties")},
    };
    for (const auto& c : choosers)
        c.chooser->setFormCaption(tvcTr(c.caption));
    for (const auto& c : choosers)
        c.chooser->setScanServers(true);

    // Purge and salvage share one confirmation object. Each worker thread is built on its engine
    // and each form on its thread, so the engines must outlive the threads, and the threads the
    // forms.
    m_PurgeEngine.setConfirm(&m_PurgeSalvageConfirm);
    m_SalvageEngine.setConfirm(&m_PurgeSalvageConfirm);
    m_pPurgeThread = std::make_unique<krnPurgeSalvageThread>(&m_PurgeEngine);
    m_pSalvageThread = std::make_unique<krnPurgeSalvageThread>(&m_SalvageEngine);
    m_pPurgeForm = std::make_unique<frmPurge>(m_pPurgeThread.get());
    m_pSalvageForm = std::make_unique<frmSalvage>(m_pSalvageThread.get());
}

// Every step checks or clears what it frees, so Terminate copes with a partly run Init, as the
// constructor's catch needs.
void tvcTrayEngine::Terminate() {
    TVC_TRACE_METHOD();
    if (istvcTrayIconAttached()) {
        // The tray icon is deleted while the menu it was given still exists.
        delete gettvcTrayIcon();
        settvcTrayIcon(nullptr);
    }
    // The per-tree submenus sit in the tray menu; they go first, and the
    // script editors of their trees with them.
    m_UserAdminMenus.clear();
    // The actions are owned through this list alone and are deleted by hand.
    for (tvcUtilsMenuAction* action : m_UserAdminActions)
        delete action;
    m_UserAdminActions.clear();
    m_AdminUtilsEngines.clear();
    m_EndedLoginAdminUtilsEngines.clear();
    m_KnownTrees.clear();
    if (istvcTrayMenuAttached()) {
        delete gettvcTrayMenu();
        settvcTrayMenu(nullptr);
    }
    if (isguiOptionsEngineAttached()) {
        // The login engine's pointer into the options is cleared before those options are deleted.
        m_LoginEngine.setkrnOptionsEngine(nullptr);
        delete getguiOptionsEngine();
        setguiOptionsEngine(nullptr);
    }
    // Each dialog before the worker it drives.
    m_pSalvageForm.reset();
    m_pPurgeForm.reset();
    m_pPurgeThread.reset();
    m_pSalvageThread.reset();
}

void tvcTrayEngine::showTrayForm() {
    TVC_TRACE_METHOD();
    gettvcTrayIcon()->show();
}

void tvcTrayEngine::connectMenu() {
    TVC_TRACE_METHOD();
    tvcTrayMenu* menu = gettvcTrayMenu();
    using Slot = void (tvcTrayEngine::*)();
    // Each pair ties a menu action's triggered signal to a slot; a new entry needs only a line
    // here.
    const std::pair<QAction*, Slot> routes[] = {
        {menu->m_pLoginAction, &tvcTrayEngine::tarvex_login},
        {menu->m_pLogoutAction, &tvcTrayEngine::tarvex_logout},
        {menu->m_pConnectionsAction, &tvcTrayEngine::tarvex_connections},
        {menu->m_pChangePasswordAction, &tvcTrayEngine::tarvex_change_pass},
        {menu->m_pMapDirectoryAction, &tvcTrayEngine::tarvex_mount},
        {menu->m_pDisconnectMappedAction, &tvcTrayEngine::tarvex_unmount},
        {menu->m_pMessageToUserAction, &tvcTrayEngine::message_to_user},
        {menu->m_pMessageToConsoleAction, &tvcTrayEngine::message_to_system_console},
        {menu->m_pClientPropertiesAction, &tvcTrayEngine::tarvex_client_properties},
        {menu->m_pSystemSettingsAction, &tvcTrayEngine::tarvex_client_system_settings},
        {menu->m_pAboutAction, &tvcTrayEngine::tarvex_about},
        {menu->m_pQuitAction, &tvcTrayEngine::tarvex_quit},
        {menu->m_pDocumentationAction, &tvcTrayEngine::tarvex_help},
        {menu->m_pPurgeAction, &tvcTrayEngine::tarvex_purge},
        {menu->m_pSalvageAction, &tvcTrayEngine::tarvex_salvage},
        {menu->m_pTrusteeRightsAction, &tvcTrayEngine::tarvex_trustee_rights},
        {menu->m_pInheritedRightsAction, &tvcTrayEngine::tarvex_inherited_rights},
        {menu->m_pObjectPropertiesAction, &tvcTrayEngine::tarvex_object_properties},
    };
    for (const auto& route : routes)
        connect(route.first, &QAction::triggered, this, route.second);
    // The menu's state is worked out anew each time it is about to appear.
    connect(menu, &QMenu::aboutToShow, this, &tvcTrayEngine::check_menu_status);

    // Each chooser's selected server and path go to the slot that opens the matching dialog.
    connect(&m_PurgePathForm, &frmSelectBRDirBaseImpl::onPathSelected, this, &tvcTrayEngine::onPurgePathSelected);
    connect(&m_SalvagePathForm, &frmSelectBRDirBaseImpl::onPathSelected, this, &tvcTrayEngine::onSalvagePathSelected);
    connect(&m_TrusteeRightsPathForm, &frmSelectBRDirBaseImpl::onPathSelected, this,
            &tvcTrayEngine::onTrusteeRightsPathSelected);
    connect(&m_InheritedRightsPathForm, &frmSelectBRDirBaseImpl::onPathSelected, this,
            &tvcTrayEngine::onInheritedRightsPathSelected);
    connect(&m_ObjectPropertiesPathForm, &frmSelectBRDirBaseImpl::onPathSelected, this,
            &tvcTrayEngine::onObjectPropertiesPathSelected);
}

// The launcher, with this engine as its timer's parent, exists before the steps run. If a step
// throws, the unique_ptr deletes the launcher, and its destructor deletes its timer. Only after
// all steps succeed is it released and started; from then on it deletes itself.
template <class Steps> void tvcTrayEngine::openThroughLauncher(QWidget* dialog, Steps&& steps) {
    auto launcher = std::make_unique<tvcGNOMELauncher>(dialog, this);
    steps();
    launcher.release()->start();
}

void tvcTrayEngine::absent_connection() {
    TVC_TRACE_METHOD();
    vkMessageBox::inform(this, QMessageBox::Critical, tvcTr("Info"), tvcTr("NO CONNECTIONS AVAILABLE"));
}

void tvcTrayEngine::tarvex_login() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        frmLoginImpl* form = m_LoginEngine.getfrmLoginImpl();
        openThroughLauncher(form, [form] {
            // Hidden first, so showNormal brings an already open form up anew and restores it if
            // it was minimized.
            form->hide();
            form->showNormal();
        });
    });
}

void tvcTrayEngine::tarvex_logout() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        openThroughLauncher(m_LoginEngine.getfrmLogoutImpl(),
                            [this] { m_LoginEngine.showLogoutForm(absConnection()); });
    });
}

void tvcTrayEngine::tarvex_connections() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        openThroughLauncher(m_LoginEngine.getfrmAllConnections(), [this] { m_LoginEngine.showConnectionsForm(); });
    });
}

void tvcTrayEngine::tarvex_change_pass() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        krnConnectionEngine connections;
        const absTreeList trees = connections.getConnectedTrees();
        // No tree gives the notice, one tree goes straight to its password form, and several trees
        // go through the tree chooser first.
        if (trees.empty()) {
            absent_connection();
        } else if (trees.size() == 1) {
            frmChangePassImpl* form = m_LoginEngine.getfrmChangePassImpl();
            // trees is captured by reference; this is sound because the steps run inside
            // openThroughLauncher, before this lambda returns.
            openThroughLauncher(form, [this, form, &trees] {
                form->setTree(trees.front());
                m_LoginEngine.showChangePassForm();
            });
        } else {
            openThroughLauncher(m_LoginEngine.getfrmSelectTreeToChangePassword(),
                                [this] { m_LoginEngine.showTreeConnectionsChangePassForm(); });
        }
    });
}

void tvcTrayEngine::tarvex_mount() {
    TVC_TRACE_METHOD();
    Guarded([this] { openThroughLauncher(m_MountEngine.getMountForm(), [this] { m_MountEngine.ShowMountForm(); }); });
}

void tvcTrayEngine::tarvex_unmount() {
    TVC_TRACE_METHOD();
    Guarded(
        [this] { openThroughLauncher(m_MountEngine.getUnmountForm(), [this] { m_MountEngine.ShowUnmountForm(); }); });
}

void tvcTrayEngine::message_to_user() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        krnConnectionEngine engine;
        const std::list<absConnection> connections = engine.getConnectionList();
        // The same three cases as for the password: no connection, exactly one connection used as
        // it is, or a chooser.
        if (connections.empty()) {
            absent_connection();
        } else if (connections.size() == 1) {
            // No recipient is preselected.
            openThroughLauncher(m_MessangerEngine.getfrmMsgSendImpl(), [this, &connections] {
                m_MessangerEngine.ShowSendToUserForm(connections.front(), std::string(), -1);
            });
        } else {
            openThroughLauncher(m_MessangerEngine.getfrmSelectSendToUserConnection(),
                                [this] { m_MessangerEngine.showSelectSendToUserConnectionForm(); });
        }
    });
}

void tvcTrayEngine::message_to_system_console() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        krnConnectionEngine engine;
        const std::list<absConnection> connections = engine.getConnectionList();
        if (connections.empty()) {
            absent_connection();
        } else if (connections.size() == 1) {
            openThroughLauncher(m_MessangerEngine.getfrmMsgSysConSendImpl(),
                                [this, &connections] { m_MessangerEngine.ShowSendToConsoleForm(connections.front()); });
        } else {
            openThroughLauncher(m_MessangerEngine.getfrmSelectSendToConsoleConnection(),
                                [this] { m_MessangerEngine.showSelectSendToConsoleConnectionForm(); });
        }
    });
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

void tvcTrayEngine::tarvex_purge() {
    TVC_TRACE_METHOD();
    Guarded([this] { openThroughLauncher(&m_PurgePathForm, [this] { m_PurgePathForm.showNormal(); }); });
}

void tvcTrayEngine::tarvex_salvage() {
    TVC_TRACE_METHOD();
    Guarded([this] { openThroughLauncher(&m_SalvagePathForm, [this] { m_SalvagePathForm.showNormal(); }); });
}

void tvcTrayEngine::tarvex_trustee_rights() {
    TVC_TRACE_METHOD();
    Guarded(
        [this] { openThroughLauncher(&m_TrusteeRightsPathForm, [this] { m_TrusteeRightsPathForm.showNormal(); }); });
}

void tvcTrayEngine::tarvex_inherited_rights() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        openThroughLauncher(&m_InheritedRightsPathForm, [this] { m_InheritedRightsPathForm.showNormal(); });
    });
}

void tvcTrayEngine::tarvex_object_properties() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        openThroughLauncher(&m_ObjectPropertiesPathForm, [this] { m_ObjectPropertiesPathForm.showNormal(); });
    });
}

void tvcTrayEngine::onPurgePathSelected(std::string aServer, std::string aPath) {
    TVC_TRACE_METHOD();
    Guarded([&] {
        frmPurge* form = m_pPurgeForm.get();
        // The server and path reach the engine while the form is hidden, so the shown form works
        // on the new selection.
        openThroughLauncher(form, [&] {
            form->hide();
            krnPurgeSalvageEngine* engine = form->getkrnPurgeSalvageThread()->getkrnPurgeSalvageEngine();
            engine->setPath(aPath);
            engine->setServerName(aServer);
            form->show();
        });
    });
}

void tvcTrayEngine::onSalvagePathSelected(std::string aServer, std::string aPath) {
    TVC_TRACE_METHOD();
    Guarded([&] {
        frmSalvage* form = m_pSalvageForm.get();
        openThroughLauncher(form, [&] {
            form->hide();
            krnPurgeSalvageEngine* engine = form->getkrnPurgeSalvageThread()->getkrnPurgeSalvageEngine();
            engine->setPath(aPath);
            engine->setServerName(aServer);
            form->show();
        });
    });
}

// Shared by the trustee-rights chooser, with rightsOnly true, and the object-properties chooser,
// with false. The engine gets the server and path first; then the tree view is reset and the form
// refreshed before it is shown.
void tvcTrayEngine::openPropertyForm(guiTEPropertyEngine& engine, const std::string& aServer, const std::string& aPath,
                                     bool rightsOnly) {
    frmBREPropertyImpl* form = engine.getPropertyForm();
    openThroughLauncher(form, [&] {
        krnTEPropertyEngine* properties = engine.getkrnTEPropertyEngine();
        properties->setServerName(aServer);
        properties->setEntryPath(aPath);
        if (rightsOnly)
            form->setRightsOnlyMode(true);
        form->hide();
        form->resetTreeView();
        form->refreshPropertyForm();
        form->show();
    });
}

void tvcTrayEngine::onTrusteeRightsPathSelected(std::string aServer, std::string aPath) {
    TVC_TRACE_METHOD();
    Guarded([&] { openPropertyForm(m_TrusteeRightsEngine, aServer, aPath, true); });
}

void tvcTrayEngine::onInheritedRightsPathSelected(std::string aServer, std::string aPath) {
    TVC_TRACE_METHOD();
    Guarded([&] {
        // The inherited-rights form is shown by its engine once the server and path are set.
        openThroughLauncher(m_InheritedRightsEngine.getRightsFiltersForm(), [&] {
            krnTEPropertyEngine* properties = m_InheritedRightsEngine.getkrnTEPropertyEngine();
            properties->setServerName(aServer);
            properties->setEntryPath(aPath);
            m_InheritedRightsEngine.showRightsFiltersForm();
        });
    });
}

void tvcTrayEngine::onObjectPropertiesPathSelected(std::string aServer, std::string aPath) {
    TVC_TRACE_METHOD();
    Guarded([&] { openPropertyForm(m_ObjectPropertiesEngine, aServer, aPath, false); });
}

void tvcTrayEngine::tarvexscriptedit(std::string aTreeName) {
    TVC_TRACE_METHOD();
    try {
        // Editors are kept per tree name, spelled exactly as given.
        auto found = m_AdminUtilsEngines.find(aTreeName);
        // Example: if tree T's editor still holds unsaved text from a user who has since logged
        // out, that editor moves to the ended-login list and T gets a new engine.
        if (found != m_AdminUtilsEngines.end() && found->second->holdsEditsOfAnEndedLogin()) {
            // What an earlier login typed stays open for its own user; the user
            // logged in now edits their own script in an editor of their own.
            m_EndedLoginAdminUtilsEngines.push_back(std::move(found->second));
            m_AdminUtilsEngines.erase(found);
            // Resetting found makes the next step create the replacement.
            found = m_AdminUtilsEngines.end();
        }
        if (found == m_AdminUtilsEngines.end())
            found = m_AdminUtilsEngines.emplace(aTreeName, std::make_unique<guiAdminUtilsEngine>(aTreeName)).first;
        found->second->showScriptEditForm();
    } catch (const bcpException& e) {
        tvcTraceException(e);
        // Any bcpException raised while finding or opening the editor ends in this warning.
        vkMessageBox::inform(this, QMessageBox::Warning, tvcTr("Info"), tvcTr("Unable to open user Login Script."));
    }
}

void tvcTrayEngine::tarvex_quit() {
    TVC_TRACE_METHOD();
    vkMessageBox box(QMessageBox::Question, tvcTr("Tarvex Services"), tvcTr("Are you sure, you want to quit?"));
    box.addAnswer(tvcTr("&Yes"), QuitYes);
    // No is both the default and the escape button, so Enter or Escape keeps the program running.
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
        // Entries that only make sense with a connection.
        QAction* const connectionEntries[] = {menu->m_pMessageToUserAction,  menu->m_pMessageToConsoleAction,
                                              menu->m_pChangePasswordAction, menu->m_pLogoutAction,
                                              menu->m_pConnectionsAction,    menu->m_pDisconnectMappedAction};
        krnConnectionEngine connections;
        const bool connected = !connections.getConnectionList().empty();
        // The tree submenus are updated first, so the options applied below reach new submenus
        // too.
        updateUserAdminMenus();
        // When connected, all these entries go on, then the options may turn some off, then the
        // disconnect entry goes off when nothing is mounted. When not connected, the options come
        // first and these entries are forced off after, so no option can turn one back on.
        if (connected) {
            for (QAction* entry : connectionEntries)
                entry->setEnabled(true);
            applyMenuOptions();
            if (m_MountEngine.getkrnMountEngine()->getMounts().empty())
                menu->m_pDisconnectMappedAction->setEnabled(false);
        } else {
            applyMenuOptions();
            for (QAction* entry : connectionEntries)
                entry->setEnabled(false);
        }
    });
}

void tvcTrayEngine::applyMenuOptions() {
    TVC_TRACE_METHOD();
    const optQonfTrayApp options = getguiOptionsEngine()->getkrnOptionsEngine()->getQonfTrayAppOptions();
    tvcTrayMenu* menu = gettvcTrayMenu();
    menu->m_pLogoutAction->setEnabled(options.getTarvexLogout());
    menu->m_pChangePasswordAction->setEnabled(options.getChangePassword());
    menu->m_pConnectionsAction->setEnabled(options.getTarvexConnections());
    menu->m_pSystemSettingsAction->setEnabled(options.getSystemSettings());
    menu->m_pMapDirectoryAction->setEnabled(options.getTarvexMapDirectory());
    menu->m_pDisconnectMappedAction->setEnabled(options.getDisconnectTarvexMappedDirectory());
    menu->m_pLoginAction->setEnabled(options.getTarvexLogin());
    menu->m_pDocumentationAction->setEnabled(options.getTarvexClientDocumentation());
    // Every tree's submenu follows the single user-administration option.
    for (auto& entry : m_UserAdminMenus)
        tvcTrayMenu::setSubmenuEnabled(entry.second.menu.get(), options.getUserAdministration());
    tvcTrayMenu::setSubmenuEnabled(menu->m_pUtilitiesMenu, options.getTarvexUtilities());
}

void tvcTrayEngine::updateUserAdminMenus() {
    TVC_TRACE_METHOD();
    tvcTrayMenu* menu = gettvcTrayMenu();

    absTreeList current;
    // Modules older than FirstModuleWithTrees cannot report trees, so the list stays empty and
    // every tree submenu is removed below.
    if (absRPMVersion(tvcVersion::TVXFS()) >= absRPMVersion(FirstModuleWithTrees))
        current = QDS::getConnectedTrees();
    // The placeholder item is visible only while no tree is listed.
    menu->setItemVisible(menu->m_UserAdminItemId, current.empty());

    // Trees are the same in any letter case (absTree's equality); what is left
    // in `gone` afterwards is no longer connected.
    absTreeList gone = m_KnownTrees;
    absTreeList added;
    // Example: the known trees are A and B, and the current ones are a, C, C. Removing a takes A
    // out of gone, so a counts as known; C is added once; B is left in gone and its submenu is
    // removed.
    for (const absTree& tree : current) {
        const std::size_t before = gone.size();
        gone.remove(tree);
        // A tree also counts as known when a submenu already sits under its upper-case name.
        const bool known = gone.size() != before || m_UserAdminMenus.count(ConvertToUpper(tree.getTreeName())) != 0;
        const bool repeated = std::find(added.begin(), added.end(), tree) != added.end();
        if (!known && !repeated)
            added.push_back(tree);
    }

    for (const absTree& tree : added) {
        const std::string& name = tree.getTreeName();
        auto submenu = std::make_unique<QMenu>();
        // The action carries the tree name, which the script-edit slot receives and
        // deleteUserAdminActions matches on; its object name ends with the tree name.
        auto* action =
            new tvcUtilsMenuAction(tvcTr("Edit Login Script..."), QIcon(tvcTrayPictures::script()), QKeySequence(),
                                   this, &tvcTrayEngine::tarvexscriptedit, this,
                                   QStringLiteral("tarvex_edit_login_script_") + QString::fromStdString(name), name);
        submenu->addAction(action);
        m_UserAdminActions.push_front(action);
        // Each new submenu goes just below the utilities separator, so the tree added last is
        // listed first.
        const int id =
            menu->insertItem(tvcTr("User Administration for") + QLatin1Char(' ') + QString::fromStdString(name),
                             submenu.get(), menu->indexOf(menu->m_UtilitiesSeparatorId) + 1);
        UserAdminMenu& entry = m_UserAdminMenus[ConvertToUpper(name)];
        if (entry.menu)
            menu->removeItem(entry.itemId);
        entry.itemId = id;
        entry.menu = std::move(submenu);
    }

    // A gone tree's submenu leaves the menu before its actions are deleted.
    for (const absTree& tree : gone) {
        removeUserAdminMenu(tree.getTreeName());
        deleteUserAdminActions(tree.getTreeName());
    }
    // Engines of trees that are no longer connected are dropped, unless their editors hold unsaved
    // text.
    deleteAdminUtilsEngines(current);
    // Stored as listed, duplicates included, for the next comparison.
    m_KnownTrees = current;
}

void tvcTrayEngine::removeUserAdminMenu(const std::string& treeName) {
    // Keys are upper case, so any letter case of the name finds the entry.
    const auto found = m_UserAdminMenus.find(ConvertToUpper(treeName));
    if (found == m_UserAdminMenus.end())
        return;
    gettvcTrayMenu()->removeItem(found->second.itemId);
    m_UserAdminMenus.erase(found);
}

void tvcTrayEngine::deleteUserAdminActions(const std::string& treeName) {
    for (auto it = m_UserAdminActions.begin(); it != m_UserAdminActions.end();) {
        // Matched in any letter case; every action of the tree is deleted, not just the first.
        if (ICompareString((*it)->getTreeName(), treeName)) {
            delete *it;
            it = m_UserAdminActions.erase(it);
        } else {
            ++it;
        }
    }
}

void tvcTrayEngine::deleteAdminUtilsEngines(const absTreeList& connected) {
    // The editor goes with its engine; what the user typed and has not saved
    // is never thrown away without the user's answer.
    for (auto it = m_AdminUtilsEngines.begin(); it != m_AdminUtilsEngines.end();) {
        // absTree's equality ignores letter case, so the engine's key need not match the listed
        // spelling.
        const bool treeConnected = std::find(connected.begin(), connected.end(), absTree(it->first)) != connected.end();
        if (!treeConnected && !it->second->hasUnsavedChanges())
            it = m_AdminUtilsEngines.erase(it);
        else
            ++it;
    }
    // Engines of ended logins are kept only while their editors hold unsaved text.
    m_EndedLoginAdminUtilsEngines.remove_if(
        [](const std::unique_ptr<guiAdminUtilsEngine>& engine) { return !engine->hasUnsavedChanges(); });
}

guiAdminUtilsEngine* tvcTrayEngine::getAdminUtilsEngine(const std::string& treeName) const {
    // The name must match the key exactly, unlike the upper-cased menu keys.
    const auto found = m_AdminUtilsEngines.find(treeName);
    return found == m_AdminUtilsEngines.end() ? nullptr : found->second.get();
}

QMenu* tvcTrayEngine::getUserAdminMenu(const std::string& treeName) const {
    const auto found = m_UserAdminMenus.find(ConvertToUpper(treeName));
    return found == m_UserAdminMenus.end() ? nullptr : found->second.menu.get();
}
