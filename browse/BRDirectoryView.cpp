/*
 * A tree of servers, their volumes and their directories, in which the user picks a place.
 * ReinitServerList fills the top level from the connection engine's server list, from an SLP scan,
 * or from a filter, and keeps an upper-cased list of the names so that each server appears once.
 * When the user expands or collapses an item, onOpenedOrClosed undoes Qt's own change and passes
 * the request to the item's setOpen. expandDirectoryItem lists the subdirectories only after
 * loginToServer finds or gets a login; when the login form has to be shown, onBrowserLogin later
 * reopens the item that asked. setDir and getSelectedPath turn a "VOL:dir" path into the matching
 * item and back.
 */
#include "BRDirectoryView.h"

#include "SLPCheck.h"
#include "absBRServer.h"
#include "bcpConnection2.h"
#include "bcpConnectionRef.h"
#include "bcpScanner.h"
#include "frmLoginImpl.h"
#include "guiFileSystemEngine.h"
#include "krnConnectionEngine.h"
#include "krnOptionsEngine.h"
#include "tvcNetworkPictures.h"
#include "tvcStringUtils.h"
#include "tvcTr.h"
#include "viBRDirectory.h"
#include "viBRServer.h"
#include "viBRVolume.h"
#include "vkOverrideCursor.h"
#include "vkWholeNameToolTip.h"

#include <QHeaderView>
#include <QStringList>

#include <algorithm>

namespace {
// What every opening of a connection by name passes.
constexpr std::uint32_t kNameFormat = 0x8000;
constexpr std::uint32_t kOpenState = 8;
constexpr std::uint32_t kTransport = 0x8000;

// A server login of either kind lets the user browse the server.
bool isAuthenticated(const BCP::bcpConnection2& connection) {
    // Either of the two authenticated states counts. Any other state leads to the tree identity
    // and then to the login form.
    const BCP::AUTHENTICATION_STATE state = connection.getAuthenticationState();
    return state == BCP::AUTHENTICATED_BY_TREE || state == BCP::AUTHENTICATED_TO_SERVER;
}
} // namespace

// Every view gets its own options engine, and the login engine is handed that engine. The pictures
// are loaded once here. Sorting on column 0 keeps each level in name order as items are added.
BRDirectoryView::BRDirectoryView(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QTreeWidget(parent), guiFileSystemEngineHolder(nullptr), guiExceptionProcessor(this),
      m_optionsEngine(std::make_unique<krnOptionsEngine>()) {
    TVC_TRACE_METHOD();
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    if (flags != Qt::WindowFlags())
        setWindowFlags(flags);

    m_serverPixmap = tvcNetworkPictures::server();
    m_volumePixmap = tvcNetworkPictures::volume();
    m_closedFolderPixmap = tvcNetworkPictures::folderClosed();
    m_openFolderPixmap = tvcNetworkPictures::folderOpen();
    m_lockedFolderPixmap = tvcNetworkPictures::folderLocked();
    m_filePixmap = tvcNetworkPictures::file();
    setColumnCount(1);
    setHeaderLabels(QStringList(tvcTr("Name")));
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setRootIsDecorated(true);
    // Servers, volumes and directories each in the order of their names, as they are added.
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    vkWholeNameToolTip(*this);

    m_loginEngine.setkrnOptionsEngine(m_optionsEngine.get());
    getLoginForm()->setSaveHistory(false);
    // A login that finishes in the form comes back through onBrowserLogin. Only the item
    // remembered by setLoginCalledItem decides what opens.
    connect(getLoginForm(), &frmLoginImpl::onServerLogined, this, &BRDirectoryView::onBrowserLogin);

    // Expansion and collapse from the user both go to onOpenedOrClosed, which decides whether the
    // item really changes.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { onOpenedOrClosed(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { onOpenedOrClosed(item, false); });
}

BRDirectoryView::~BRDirectoryView() {
    TVC_TRACE_METHOD();
    // The items reach back into the view as they go; let them while it is still whole.
    QTreeWidget::clear();
}

frmLoginImpl* BRDirectoryView::getLoginForm() const {
    return m_loginEngine.getfrmLoginImpl();
}

// Builds the top level again from nothing. Names match without regard to case, so a server that
// appears both in the connection list and in the scan is added once. The scan also runs when the
// connection list added nothing: with no servers connected and SLP enabled, it runs even when
// m_scanServers is false.
void BRDirectoryView::ReinitServerList() {
    TVC_TRACE_METHOD();
    vkOverrideCursor wait(Qt::WaitCursor);
    clearKnownServers();
    if (m_serverFilterEnabled && !m_showAllServers) {
        // The map dialog asked for exactly these servers.
        for (const std::string& name : m_serverFilter)
            if (!name.empty() && !isServerKnown(name))
                addServerItem(name);
        return;
    }
    bool added = false;
    krnConnectionEngine connections;
    for (const std::string& name : connections.retrieveAllServersList()) {
        if (isServerKnown(name))
            continue;
        addServerItem(name);
        added = true;
    }
    if (SLPCheck::isSLPEnabled() && (m_scanServers || !added)) {
        bcpScanner scanner;
        for (const absServer& server : scanner.getServerList())
            if (!isServerKnown(server.getServerName()))
                addServerItem(server.getServerName());
    }
}

// The item is made a top-level child of the view and is deleted with it. The name is recorded
// upper-cased so that later isServerKnown checks match it.
void BRDirectoryView::addServerItem(const std::string& name) {
    absBRServer record(std::string{});
    record.setServerName(name);
    auto* item = new viBRServer(this); // owned by the view
    item->setServer(record);
    item->setServerName(name);
    addKnownServer(name);
}

void BRDirectoryView::setServer(const std::string& name) {
    TVC_TRACE_METHOD();
    m_serverName = name;
    ReinitServerList();
}

// Works for any kind of view item. It gives an empty string when nothing is selected or the
// current item is not a view item.
std::string BRDirectoryView::getSelectedServer() const {
    TVC_TRACE_METHOD();
    const auto* item = dynamic_cast<const viBRDirectoryViewItem*>(currentItem());
    return item != nullptr ? item->getServerName() : std::string();
}

// A volume item gives "DATA:" and a directory item gives "DATA:" followed by its path. A server
// item, or no selection, gives an empty string.
QString BRDirectoryView::getSelectedPath() const {
    TVC_TRACE_METHOD();
    QTreeWidgetItem* current = currentItem();
    if (current == nullptr) {
        CTrace::Debug("------------------ NULL ---------------");
        return QString();
    }
    CTrace::Debug("------------------ Ok ---------------");
    if (const auto* volume = dynamic_cast<const viBRVolume*>(current))
        return QString::fromUtf8(volume->getVolume().getName().c_str()) + ":";
    if (const auto* directory = dynamic_cast<const viBRDirectory*>(current))
        return QString::fromUtf8(directory->getVolume().getName().c_str()) + ":" + directory->getPath();
    return QString();
}

// Returns true only when the connection is already authenticated, or becomes authenticated through
// a tree the user has logged in to. Otherwise it shows the login form for this server and returns
// false, so the caller lists nothing yet. The later login leads to onBrowserLogin. A bcpException
// here is shown to the user and also gives false.
bool BRDirectoryView::loginToServer(viBRDirectoryViewItem* item, const std::string& serverName) {
    TVC_TRACE_METHOD();
    try {
        vkOverrideCursor wait(Qt::WaitCursor);
        BCP::bcpConnection2 connection(0, 0);
        connection.OpenConnByName(serverName, kNameFormat, kOpenState, kTransport);
        if (isAuthenticated(connection))
            return true;

        // An identity the user already has in the server's tree, offered only to a
        // server that a logged-in tree's own directory lists: a server found by the
        // scan can claim any tree.
        try {
            // Tree names are compared upper-cased. Only the first logged-in tree with the same
            // name is tried, because the loop breaks whether or not that tree lists the server.
            const std::string tree = ConvertToUpper(connection.getTree());
            krnConnectionEngine connections;
            for (const absTree& loggedIn : connections.getConnectedTrees()) {
                if (ConvertToUpper(loggedIn.getTreeName()) != tree)
                    continue;
                if (connections.isServerListedByTree(loggedIn.getTreeName(), serverName))
                    connection.LoginToFileServer(loggedIn.getLoggedName(), std::string());
                break;
            }
        } catch (const bcpException& e) {
            tvcTraceException(e);
        }
        if (isAuthenticated(connection))
            return true;

        // Replaces the wait cursor while the form is up. The form is hidden and refilled, with
        // only the server option given a value, before it is shown.
        vkOverrideCursor arrow(Qt::ArrowCursor);
        frmLoginImpl* login = getLoginForm();
        login->hide();
        login->setLoginOption("rd", "");
        login->setLoginOption("am", "");
        login->setLoginOption("s", serverName);
        login->setLoginOption("t", "");
        // forgetItem clears this pointer if the item goes away before the login ends.
        setLoginCalledItem(item);
        login->show();
        return false;
    } catch (const bcpException& e) {
        ProcessException(e);
        return false;
    }
}

void BRDirectoryView::onBrowserLogin(std::string /*serverName*/) {
    TVC_TRACE_METHOD();
    Guarded([this] {
        // A login that ends after its item is gone (the chooser closed meanwhile) opens nothing.
        if (getLoginCalledItem() == nullptr) {
            CTrace::Debug("BRDirectoryView::onBrowserLogin: the item that asked for the login is gone");
            return;
        }
        getLoginCalledItem()->setOpen(true);
    });
}

// Opens, or finds, the connection by name and returns a record that carries only its connection
// reference. An empty name breaks the assertion.
absConnection BRDirectoryView::getServerConnection(const std::string& serverName) {
    TVC_TRACE_METHOD();
    const std::string& aServerName = serverName;
    TVC_ASSERT(!aServerName.empty());
    absConnection record;
    BCP::bcpConnection2 connection(0, 0);
    connection.OpenConnByName(serverName, kNameFormat, kOpenState, kTransport);
    const BCP::bcpConnectionRef reference(connection.getConnRef());
    record.setConnRef(reference.getReference());
    return record;
}

// Lists an item's subdirectories once. It returns early while no login is in place (the form is
// showing) or when the item already has children. A volume is listed from its root with an empty
// path, and a directory from its own path.
void BRDirectoryView::expandDirectoryItem(viBRDirectoryViewItem* item) {
    TVC_TRACE_METHOD();
    viBRDirectoryViewItem* aRootItem = item;
    TVC_ASSERT(aRootItem != __null);
    vkOverrideCursor wait(Qt::WaitCursor);
    if (!loginToServer(item, item->getServerName()) || item->childCount() > 0)
        return;
    try {
        std::string path;
        absVolumeInfo volume;
        switch (item->getItemType()) {
        case viBRDirectoryViewItem::VolumeItem:
            volume = static_cast<viBRVolume*>(item)->getVolume();
            break;
        case viBRDirectoryViewItem::DirectoryItem: {
            auto* directory = static_cast<viBRDirectory*>(item);
            path = directory->getPath().toUtf8().toStdString();
            volume = directory->getVolume();
            break;
        }
        default:
            TVC_THROW(tvcTrUtf8("Unexpected Root Item Type"), 0);
        }
        const absConnection connection = getServerConnection(item->getServerName());
        for (const absFileSystemEntry& entry :
             getguiFileSystemEngine()->getFileSystemEntryList(connection, volume.getNumber(), path)) {
            // Only directories become children, so files never appear in this tree.
            if (!entry.isDirectory())
                continue;
            auto* child = new viBRDirectory(this, item); // owned by its parent item
            child->setEntry(entry);
            child->setServerName(item->getServerName());
        }
    } catch (const bcpException& e) {
        // The item stays without children and lists again at its next opening. The failure is
        // shown when the user opens it, not again when the user closes it.
        tvcTraceException(e);
        if (item->isExpanded())
            ProcessException(e);
    }
}

// For example, "\\FS1\DATA:trash/a" gives the server "FS1" and "DATA:trash/a", split into
// ["DATA:trash", "a"] and then into the volume "DATA" and the parts ["trash", "a"]. "DATA:" on its
// own has no directory after the colon, so it selects nothing.
void BRDirectoryView::setDir(const QString& path) {
    TVC_TRACE_METHOD();
    CTrace::Debug("BRDirectoryView::setDir(%s)", path.toUtf8().constData());
    // "\\SERVER\VOL:dir" names the server to search; a path without one is searched on the first server.
    QString serverName;
    QString volumePath = path;
    if (volumePath.startsWith(QLatin1String("\\\\"))) {
        const qsizetype end = volumePath.indexOf(QLatin1Char('\\'), 2);
        if (end < 0)
            return;
        serverName = volumePath.mid(2, end - 2);
        volumePath = volumePath.mid(end + 1);
        volumePath.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    QStringList parts = volumePath.split('/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return;
    const QStringList volumeAndDirectory = parts.first().split(':', Qt::SkipEmptyParts);
    if (volumeAndDirectory.size() < 2)
        return;
    const QString volumeName = volumeAndDirectory.at(0);
    parts[0] = volumeAndDirectory.at(1);
    CTrace::Debug("Volume Name: [%s]", volumeName.toUtf8().constData());

    viBRDirectoryViewItem* server = nullptr;
    // Takes the first top-level view item whose name matches without regard to case. When the path
    // names no server, it takes the first view item at all.
    for (int i = 0; i < topLevelItemCount() && server == nullptr; ++i) {
        auto* candidate = dynamic_cast<viBRDirectoryViewItem*>(topLevelItem(i));
        if (candidate != nullptr && (serverName.isEmpty() || ConvertToUpper(candidate->getServerName()) ==
                                                                 ConvertToUpper(serverName.toStdString())))
            server = candidate;
    }
    if (server == nullptr)
        return;
    // Each level is opened before its children are searched, because childNamed only looks among
    // the items already present.
    server->setOpen(true);

    // Compares the column-0 text exactly, so case matters here, unlike the server match above.
    auto childNamed = [](QTreeWidgetItem* parent, const QString& name) -> viBRDirectoryViewItem* {
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == name)
                return dynamic_cast<viBRDirectoryViewItem*>(parent->child(i));
        return nullptr;
    };
    viBRDirectoryViewItem* matched = childNamed(server, volumeName);
    if (matched == nullptr)
        return;
    for (const QString& name : parts) {
        matched->setOpen(true);
        matched = childNamed(matched, name);
        if (matched == nullptr)
            return;
    }
    // Reached only when every part matched. Any missing level leaves the selection as it was.
    setCurrentItem(matched);
}

// Names are stored upper-cased, and isServerKnown searches the list linearly.
void BRDirectoryView::addKnownServer(const std::string& name) {
    m_knownServers.push_back(ConvertToUpper(name));
}

bool BRDirectoryView::isServerKnown(const std::string& name) const {
    const std::string upper = ConvertToUpper(name);
    return std::find(m_knownServers.begin(), m_knownServers.end(), upper) != m_knownServers.end();
}

void BRDirectoryView::addKnownServers(const std::list<std::string>& names) {
    for (const std::string& name : names)
        addKnownServer(name);
}

// Saves and restores the flag instead of clearing it, so a nested call leaves an outer one still
// quiet. onOpenedOrClosed ignores the signals Qt sends while the flag is set.
void BRDirectoryView::setExpandedQuietly(QTreeWidgetItem* item, bool open) {
    const bool wasApplying = m_applyingOpen;
    m_applyingOpen = true;
    item->setExpanded(open);
    m_applyingOpen = wasApplying;
}

// Called for an item that is going away. A pending login then finds no item and opens nothing.
void BRDirectoryView::forgetItem(const viBRDirectoryViewItem* item) {
    if (m_loginCalledItem == item)
        m_loginCalledItem = nullptr;
}

// For example, a click on a closed item: Qt expands it and sends open = true, the item is
// collapsed again quietly, and its setOpen(true) then decides whether it opens and lists.
void BRDirectoryView::onOpenedOrClosed(QTreeWidgetItem* item, bool open) {
    if (m_applyingOpen)
        return;
    auto* viewItem = dynamic_cast<viBRDirectoryViewItem*>(item);
    if (viewItem == nullptr)
        return;
    // Undo the click; the item's own setOpen decides whether it opens.
    setExpandedQuietly(item, !open);
    Guarded([&] { viewItem->setOpen(open); });
}
