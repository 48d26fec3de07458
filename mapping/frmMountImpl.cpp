/*
 * Maps a directory of a server at the link "location/name" through krnMountEngine. onMount splits
 * the remote text into server and path and reports every failure of mountUnderWaitCursor. When a
 * login form has to be shown, the mapping stops and onMountLogin runs it again once that form
 * reports the login. onMoreBrannic works the same way through a second login engine, whose login
 * opens the directory chooser limited to that server. The login engines, the file system engine
 * and the chooser windows are owned here, and the destructor tears them down in the order their
 * shared engines need.
 */
#include "frmMountImpl.h"

#include "BRDirectoryView.h"
#include "MapComboBox.h"
#include "MapListBoxItem.h"
#include "absBRPath.h"
#include "absMount.h"
#include "absTreeList.h"
#include "bcpConnection2.h"
#include "bcpErrorCodes.h"
#include "frmConfirmationVOSAImpl.h"
#include "frmLoginImpl.h"
#include "frmSelectBRDirBaseImpl.h"
#include "frmSelectDirectoryImpl.h"
#include "guiFileSystemEngine.h"
#include "guiLogin.h"
#include "guiLoginEngine.h"
#include "guiMountEngine.h"
#include "krnConnectionEngine.h"
#include "krnMountEngine.h"
#include "krnOptionsEngine.h"
#include "qdsContext.h"
#include "tvcMapText.h"
#include "tvcNetworkPictures.h"
#include "tvcStringUtils.h"
#include "tvcTr.h"
#include "ui_frmMount.h"
#include "vkMessageBox.h"
#include "vkOverrideCursor.h"

#include <QPushButton>

#include <algorithm>
#include <cctype>
#include <list>
#include <optional>

namespace {

// What the user typed for a map name: letters, digits, "-", "_" and "." only.
bool isValidMapName(const QString& name) {
    // Each character becomes one Latin-1 byte. The loop then lets through only what std::isalnum
    // (in the current C locale) accepts, plus the three marks, so "proj-1.v2" passes and "my map"
    // fails at the space. An empty name passes here; mountUnderWaitCursor refuses it before
    // calling this.
    const QByteArray bytes = name.toLatin1();
    if (bytes.size() != name.size())
        return false;
    for (const char c : bytes) {
        const bool fits = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '.';
        // Characters beyond the 8-bit range came back as '?' above.
        if (!fits)
            return false;
    }
    return true;
}

bool isAuthenticated(const BCP::bcpConnection2& connection) {
    // Authenticated to the server itself counts as much as through the tree.
    const auto state = connection.getAuthenticationState();
    return state == BCP::AUTHENTICATED_BY_TREE || state == BCP::AUTHENTICATED_TO_SERVER;
}

} // namespace

frmMountImpl::frmMountImpl(guiMountEngine* engine)
    : frmMount(nullptr, nullptr, false, {}), guiMountEngineHolder(engine), guiFileSystemEngineHolder(nullptr),
      guiExceptionProcessor(this) {
    m_SelectBRDirectory = std::make_unique<frmSelectBRDirBaseImpl>();
    m_SelectDirectory = std::make_unique<frmSelectDirectoryImpl>(nullptr, false, Qt::WindowFlags{});
    TVC_TRACE_METHOD();
    ui->PixmapLabel_LogoBox->setPixmap(tvcNetworkPictures::logo());

    // The dialog must not hold a file system engine yet: it attaches one it owns, and the
    // destructor detaches it again.
    TVC_ASSERT(!this->isguiFileSystemEngineAttached());
    m_pFileSystemEngine = std::make_unique<guiFileSystemEngine>();
    setguiFileSystemEngine(m_pFileSystemEngine.get());
    // The chooser's directory view shares the same engine, so it too is detached before
    // m_pFileSystemEngine is destroyed.
    Guarded([this] { m_SelectBRDirectory->directoryView()->setguiFileSystemEngine(m_pFileSystemEngine.get()); });

    m_pLogin = std::make_unique<guiLogin>();
    m_pConfirmationVOSA = std::make_unique<frmConfirmationVOSAImpl>(this);
    m_pMountLoginEngine = std::make_unique<guiLoginEngine>();
    m_pOptionsEngine = std::make_unique<krnOptionsEngine>();
    // Both login engines point to the one options engine, which is why m_pOptionsEngine is reset
    // last in the destructor.
    m_pMountLoginEngine->setkrnOptionsEngine(m_pOptionsEngine.get());
    // Logins made for a mapping leave no history behind.
    getMountLoginForm()->setSaveHistory(false);
    m_pSelectLoginEngine = std::make_unique<guiLoginEngine>();
    m_pSelectLoginEngine->setkrnOptionsEngine(m_pOptionsEngine.get());
    getSelectLoginForm()->setSaveHistory(false);

    // Each login engine has its own login form, so the form that reports the login decides what
    // continues: the mount form reruns the whole mapping, and the select form opens the chooser.
    connect(getMountLoginForm(), &frmLoginImpl::onServerLogined, this, &frmMountImpl::onMountLogin);
    connect(getSelectLoginForm(), &frmLoginImpl::onServerLogined, this, &frmMountImpl::onSelectLogin);
    connect(m_SelectBRDirectory.get(), &frmSelectBRDirBaseImpl::onPathSelected, this,
            &frmMountImpl::onMountPathSelected);
    connect(m_SelectDirectory.get(), &frmSelectDirectoryImpl::onDirectorySelected, this, &frmMountImpl::setLocalPath);
    // Activating a listed map name copies its name and mapped path into the dialog; see
    // onItemActivation.
    connect(ui->ComboBox_MapName, qOverload<int>(&QComboBox::activated), this, &frmMountImpl::onItemActivation);
    ui->ComboBox_MapName->setMountDialog(this);
}

frmMountImpl::~frmMountImpl() {
    TVC_TRACE_METHOD();
    m_pLogin.reset();
    // The directory view is detached before the file system engine is reset below, and the login
    // engines go before the options engine they hold.
    if (m_SelectBRDirectory)
        m_SelectBRDirectory->directoryView()->setguiFileSystemEngine(nullptr);
    setguiFileSystemEngine(nullptr);
    m_pFileSystemEngine.reset();
    m_pSelectLoginEngine.reset();
    m_pMountLoginEngine.reset();
    m_pConfirmationVOSA.reset();
    m_SelectDirectory.reset();
    m_SelectBRDirectory.reset();
    m_pOptionsEngine.reset();
}

void frmMountImpl::setVisible(bool visible) {
    // Only the step from hidden to shown resets the fields, so showing a dialog that is already
    // visible keeps what the user typed.
    if (visible && !isVisible()) {
        Guarded([this] {
            setLocalPath(QString::fromStdString(m_pOptionsEngine->getMapLinkDefaultLocation()));
            ui->ComboBox_MapName->setEditText(QString());
            ui->LineEdit_Remote->clear();
            ui->checkBox_Startup->setEnabled(!m_pOptionsEngine->isRootUser());
            ui->checkBox_Startup->setChecked(false);
        });
    }
    frmMount::setVisible(visible);
}

void frmMountImpl::setLocalPath(const QString& path) {
    ui->LineEdit_Local->setText(path);
}

QString frmMountImpl::getLocalText() const {
    return ui->LineEdit_Local->text();
}

QString frmMountImpl::getRemoteText() const {
    return ui->LineEdit_Remote->text();
}

QString frmMountImpl::getMapNameText() const {
    return ui->ComboBox_MapName->currentText();
}

MapComboBox* frmMountImpl::getMapComboBox() const {
    return ui->ComboBox_MapName;
}

frmLoginImpl* frmMountImpl::getMountLoginForm() const {
    return m_pMountLoginEngine->getfrmLoginImpl();
}

frmLoginImpl* frmMountImpl::getSelectLoginForm() const {
    return m_pSelectLoginEngine->getfrmLoginImpl();
}

void frmMountImpl::showError(const QString& text) {
    vkOverrideCursor arrow(Qt::ArrowCursor);
    vkMessageBox::inform(this, QMessageBox::Critical, tvcTr("Error"), text);
}

void frmMountImpl::onMount() {
    TVC_TRACE_METHOD();
    // The remote text is split before the try, so the NO_SUCH_SERVER message below can name the
    // server.
    const absBRPath remote(getRemoteText().toStdString());
    const std::string server = remote.getServerName();
    const std::string path = remote.getFullPath();
    try {
        mountUnderWaitCursor(server, path);
    } catch (const frmMountImpl::Exception& e) {
        showError(QString::fromStdString(e.getDescription()));
    } catch (const BCP::bcpConnection2::Exception& e) {
        // An unknown server, reported when loginOnDemand opens its connection, moves the focus to
        // the remote path. Any other connection error goes to ProcessException, like every
        // remaining bcpException.
        if (e.getCode() == BCP::NO_SUCH_SERVER) {
            ui->LineEdit_Remote->setFocus();
            showError(tvcTr("Cannot connect to server ") + QString::fromStdString(server));
        } else {
            ProcessException(e);
        }
    } catch (const krnMountEngine::Exception& e) {
        showError(QString::fromStdString(e.getDescription()));
    } catch (const bcpException& e) {
        ProcessException(e);
    }
}

void frmMountImpl::mountUnderWaitCursor(const std::string& server, const std::string& path) {
    // The wait cursor lasts for the whole call; each message box below sets an arrow cursor only
    // for its own lifetime.
    vkOverrideCursor wait(Qt::WaitCursor);
    const QString local = getLocalText();
    const QString name = getMapNameText();
    // The checks run in this order: remote server, remote path, local location, map name. The
    // first failure throws its message, after moving the focus to its field where the code does
    // so, and later fields are not checked.
    if (server.empty()) {
        ui->LineEdit_Remote->setFocus();
        TVC_THROW(tvcTrUtf8("Tarvex Server is not defined."), 0);
    }
    if (path.empty()) {
        ui->LineEdit_Remote->setFocus();
        TVC_THROW(tvcTrUtf8("Tarvex File System Path is not defined."), 0);
    }
    if (local.isEmpty()) {
        ui->LineEdit_Local->setFocus();
        TVC_THROW(tvcTrUtf8("Local mount point is not defined"), 0);
    }
    // A location that does not start with "/" is refused with the same message, without moving the
    // focus. The emptiness check above keeps at(0) in range.
    if (local.toLocal8Bit().at(0) != '/')
        TVC_THROW(tvcTrUtf8("Local mount point is not defined"), 0);
    if (name.isEmpty()) {
        ui->ComboBox_MapName->setFocus();
        TVC_THROW(tvcTrUtf8("Map Name is not defined"), 0);
    }
    // A name with characters that isValidMapName refuses gets this message too.
    if (!isValidMapName(name))
        TVC_THROW(tvcTrUtf8("Map Name is not defined"), 0);

    // The login form stays open and this call ends without mapping. onMountLogin later calls
    // onMount, which reads the fields again, so edits made in the meantime are used.
    if (!loginOnDemand(server, *m_pMountLoginEngine, LoginFor::Mapping))
        return; // the mapping runs again once the login dialog reports the login

    krnMountEngine* engine = getguiMountEngine()->getkrnMountEngine();
    // Example: location "/mnt" and name "docs" give the link "/mnt/docs". This exact string is
    // compared with each mount's local path below.
    const std::string linkPath = local.toStdString() + "/" + name.toStdString();
    // Only a mapping at this very link is replaced, never one of the same
    // name elsewhere on the workstation.
    std::optional<absMntEntry> replaced;
    for (const absMntEntry& entry : engine->getMounts()) {
        if (entry.getLocalPath() != linkPath)
            continue;
        const QString question =
            tvcMapText::format("%s: is already connected to %s.\nDo you want to connect %s: to %s instead?",
                               {name, QString::fromStdString(entry.getDirPath()), name, QString::fromStdString(path)});
        vkOverrideCursor arrow(Qt::ArrowCursor);
        vkMessageBox box(QMessageBox::Question, tvcTr("Tarvex Services"), question, this);
        box.addAnswer(tvcTr("&Yes"), 0);
        // No is the default button, so pressing Return also keeps the existing mapping.
        box.setDefaultButton(static_cast<QPushButton*>(box.addAnswer(tvcTr("&No"), 1)));
        // Closing the question keeps the existing mapping.
        if (box.ask(1) != 0)
            return;
        // The old mapping is removed before the new mount so that the link is free. A copy of its
        // entry is kept for the restore below, and the loop stops at the first match.
        engine->Unmount(entry.getLocalPath());
        replaced = entry;
        break;
    }

    try {
        engine->Mount(server, linkPath, path);
    } catch (const bcpException&) {
        // The old mapping comes back when the new one cannot be made.
        if (replaced) {
            const absBRPath old(replaced->getDirPath());
            try {
                // The old entry's directory path is parsed again to recover its server and path,
                // and it is mounted at its old link.
                engine->Mount(old.getServerName(), replaced->getLocalPath(), old.getFullPath());
            } catch (const bcpException& restoreFailure) {
                tvcTraceException(restoreFailure);
            }
        }
        // The original mount error reaches onMount; a failed restore is only traced.
        throw;
    }

    // Start-up is remembered only after the mount has succeeded.
    if (ui->checkBox_Startup->isChecked())
        rememberForStartup(linkPath, server);

    // After success the name field is emptied; the dialog closes below whatever the answer.
    ui->ComboBox_MapName->setEditText(QString());
    bool browse = false;
    {
        vkOverrideCursor arrow(Qt::ArrowCursor);
        vkMessageBox box(QMessageBox::Information, tvcTr("Tarvex Map Directory"),
                         tvcTr("Tarvex map directory has been created."), this);
        box.addAnswer(tvcTr("&OK"), 0);
        box.setDefaultButton(static_cast<QPushButton*>(box.addAnswer(tvcTr("&Browse"), 1)));
        // Browse is the default button, so Return opens the file manager on the new link; any
        // other answer just closes the dialog.
        browse = box.ask(0) == 1;
    }
    if (browse)
        doBrowse(linkPath);
    close();
}

bool frmMountImpl::loginOnDemand(const std::string& server, guiLoginEngine& engine, LoginFor purpose) {
    BCP::bcpConnection2 connection(0, 0);
    // Opening the connection can throw, for an unknown server too; onMount and onMoreBrannic catch
    // that.
    connection.OpenConnByName(server, 0x8000, 8, 0x8000);
    if (!isAuthenticated(connection)) {
        // Tree names are compared in upper case, so "Corp" and "CORP" match. Only the first
        // matching connected tree is tried, whether its login works or not.
        const std::string tree = ConvertToUpper(connection.getTree());
        krnConnectionEngine connections;
        for (const absTree& logged : connections.getConnectedTrees()) {
            if (ConvertToUpper(logged.getTreeName()) != tree)
                continue;
            try {
                // The identity the user already holds in the server's tree; no password is asked for.
                if (connections.isServerListedByTree(logged.getTreeName(), server))
                    connection.LoginToFileServer(logged.getLoggedName(), "");
            } catch (const bcpException& e) {
                tvcTraceException(e);
            }
            break;
        }
    }
    // The state is read again, so a login made without a password above spares the user the form.
    if (isAuthenticated(connection))
        return true;

    vkOverrideCursor arrow(Qt::ArrowCursor);
    frmLoginImpl* login = engine.getfrmLoginImpl();
    // Hiding first makes a form that is already open show again with the new options.
    login->hide();
    // The server goes to option "s" and the other options are emptied; only the order of setting
    // "t" and "s" depends on the purpose.
    login->setLoginOption("rd", "");
    login->setLoginOption("am", "");
    if (purpose == LoginFor::Mapping) {
        login->setLoginOption("t", "");
        login->setLoginOption("s", server);
    } else {
        login->setLoginOption("s", server);
        login->setLoginOption("t", "");
    }
    login->show();
    // False tells the caller to stop; the form's onServerLogined signal resumes the work through
    // the slot connected in the constructor.
    return false;
}

void frmMountImpl::rememberForStartup(const std::string& linkPath, const std::string& server) {
    absMount mount;
    mount.setLocalPath(linkPath);
    // The mapped path comes from the remote text as it stands now, in its absolute form.
    mount.setMappedPath(absBRPath(getRemoteText().toStdString()).getAbsolutePath(true));
    // The tree and user name are filled in as far as the server answers. A failure is traced, and
    // the entry is still stored with the fields set so far.
    try {
        mount.setContext("");
        BCP::bcpConnection2 connection(0, 0);
        connection.OpenConnByName(server, 0x8000, 8, 0x8000);
        mount.setTreeName(connection.getTree());
        QDS::qdsContext context(0);
        context.setTree(mount.getTreeName());
        context.addFlags(4);
        mount.setUserName(context.AbbreviateName(context.WhoAmI()));
    } catch (const bcpException& e) {
        tvcTraceException(e);
    }
    m_pOptionsEngine->addStartupMap(mount);
}

void frmMountImpl::onMountLogin(std::string) {
    // The server argument is unused: onMount reads the server from the remote field again.
    Guarded([this] { onMount(); });
}

void frmMountImpl::doBrowse(std::string path) {
    TVC_TRACE_METHOD();
    Guarded([&] {
        vkOverrideCursor wait(Qt::WaitCursor);
        getguiMountEngine()->getkrnMountEngine()->openFileManager(QString::fromStdString(path));
    });
}

void frmMountImpl::onMoreLocal() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        m_SelectDirectory->hide();
        m_SelectDirectory->show();
        m_SelectDirectory->setDir(getLocalText());
    });
}

void frmMountImpl::onItemActivation(int index) {
    // A negative index, an index past the items and an item not in use change nothing; only the
    // second case is traced.
    if (index < 0)
        return;
    MapComboBox* combo = ui->ComboBox_MapName;
    if (index >= combo->getItemCount()) {
        CTrace::Debug("index is greater than the existing number of items");
        return;
    }
    const MapListBoxItem* item = combo->mapItem(index);
    if (item == nullptr || !item->isInUse())
        return;
    combo->setEditText(item->getMapName());
    ui->LineEdit_Remote->setText(item->getMappedPath());
}

void frmMountImpl::onMoreBrannic() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        vkOverrideCursor wait(Qt::WaitCursor);
        // The server comes from the remote text. An empty server, or an exception while connecting
        // or logging in, leaves restricted false, so the chooser below shows every server.
        const std::string server = absBRPath(getRemoteText().toLocal8Bit().toStdString()).getServerName();
        bool restricted = false;
        if (!server.empty()) {
            try {
                if (!loginOnDemand(server, *m_pSelectLoginEngine, LoginFor::Chooser))
                    return; // the chooser opens once the login dialog reports the login
                vkOverrideCursor arrow(Qt::ArrowCursor);
                showChooserFor(server);
                restricted = true;
            } catch (const bcpException& e) {
                // An unreachable or unknown server: every server is offered instead.
                tvcTraceException(e);
            }
        }
        if (restricted)
            return;
        BRDirectoryView* view = m_SelectBRDirectory->directoryView();
        // The unrestricted chooser lists and scans all servers with no filter, the reverse of
        // showChooserFor.
        view->setShowAllServers(true);
        view->setScanServers(true);
        view->setServerFilterEnabled(false);
        view->clearServerFilter();
        m_SelectBRDirectory->hide();
        m_SelectBRDirectory->show();
    });
}

void frmMountImpl::showChooserFor(const std::string& server) {
    // The chooser is limited to one server, without scanning. Any filter left from an earlier call
    // is cleared first.
    BRDirectoryView* view = m_SelectBRDirectory->directoryView();
    view->setShowAllServers(false);
    view->setScanServers(false);
    view->setServerFilterEnabled(true);
    view->clearServerFilter();
    view->addServerFilter(server);
    m_SelectBRDirectory->hide();
    m_SelectBRDirectory->show();
}

void frmMountImpl::onSelectLogin(std::string server) {
    // A login from the select form means the user is now authenticated, so the limited chooser
    // opens at once.
    Guarded([&] { showChooserFor(server); });
}

void frmMountImpl::onMountPathSelected(std::string server, std::string path) {
    // Example: server "FS1" and path "vol/docs" give the remote text \\FS1\vol\docs.
    std::replace(path.begin(), path.end(), '/', '\\');
    ui->LineEdit_Remote->setText(QString::fromUtf8(("\\\\" + server + "\\" + path).c_str()));
    ui->LineEdit_Remote->setFocus();
}
