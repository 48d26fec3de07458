// Drives the server picker. Each showing resolves the typed tree name and tries to browse that
// tree; with no name or an unreachable tree, it fills the flat list from the connections and, when
// asked or when those give nothing, from a scan. Each hiding empties both views. OK takes the name
// from the visible view, writes it into the login dialog, remembers and emits it and finishes with
// 10; Cancel finishes with 11.
#define TVC_REVISION "$Revision: 2986 $"

#include "frmServersImpl.h"

#include "BCP.h"
#include "QDS.h"
#include "bcpScanner.h"
#include "frmLoginImpl.h"
#include "frmSLPWarningImpl.h"
#include "guiLoginEngine.h"
#include "krnConnectionEngine.h"
#include "tvcLoginPictures.h"
#include "tvcNetworkPictures.h"
#include "tvcStringUtils.h"
#include "tvcTr.h"
#include "ui_frmServers.h"
#include "vkBDAPTreeView.h"
#include "vkOverrideCursor.h"
#include "vkTreeViewRootItem.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {
// The base class that marks server objects: it picks their icon, passes the class filter, and
// decides what the tree view lets OK accept.
const char* const ServerClass = "BCP Server";
}

frmServersImpl::frmServersImpl(guiLoginEngine* engine)
    : frmServers(nullptr, nullptr, false, {}), guiLoginEngineHolder(engine), guiExceptionProcessor(this) {
    TVC_TRACE_METHOD();
    // The scan warning is a child of this picker, offset from its position and hidden until a scan
    // finds no servers.
    m_pSLPWarning = std::make_unique<frmSLPWarningImpl>(this);
    m_pSLPWarning->move(pos().x() + 300, pos().y() + 100);
    m_pSLPWarning->hide();
    setWindowIcon(QIcon(tvcNetworkPictures::server()));
    ui->PixmapLabel_LogoBox->setPixmap(tvcNetworkPictures::logo());

    ui->ListView_Servers->setColumnWidth(0, ui->ListView_Servers->width() - 18);
    ui->ListView_Servers->clear();

    vkBDAPTreeView* view = ui->BDAPTreeView;
    view->setColumnCount(1);
    view->setHeaderLabels({tvcTr("eVantry")});
    view->setColumnWidth(0, view->width() - 5);
    resetTreeView();

    view->associateIcon("Organization", tvcLoginPictures::organization());
    view->associateIcon("Organizational Unit", tvcLoginPictures::organizationalUnit());
    view->associateIcon(ServerClass, tvcNetworkPictures::server());
    view->associateIcon("Locality", tvcLoginPictures::locality());
    // The tree view reads its entries through m_TreeSource, which gets a class filter for each of
    // the four classes given icons above.
    view->setTreeSource(&m_TreeSource);
    m_TreeSource.addClassFilter("Organization");
    m_TreeSource.addClassFilter("Organizational Unit");
    m_TreeSource.addClassFilter(ServerClass);
    m_TreeSource.addClassFilter("Locality");
}

frmServersImpl::~frmServersImpl() {
    TVC_TRACE_METHOD();
    m_pSLPWarning.reset();
}

vkBDAPTreeView* frmServersImpl::getTreeView() const {
    return ui->BDAPTreeView;
}

void frmServersImpl::resetTreeView() {
    vkTreeViewRootItem* root = ui->BDAPTreeView->getRootItem();
    root->setText(0, tvcTr("eVantry"));
    root->setIcon(0, QIcon(tvcNetworkPictures::tree()));
}

void frmServersImpl::setVisible(bool visible) {
    TVC_TRACE_METHOD();
    // Hiding empties both views and disables Select, so the next showing starts from nothing.
    if (!visible) {
        frmServers::setVisible(false);
        ui->BDAPTreeView->clear();
        resetTreeView();
        ui->ListView_Servers->clear();
        ui->PushButton_Select->setEnabled(false);
        return;
    }
    vkOverrideCursor wait(Qt::WaitCursor);
    const std::string typed = m_TreeName;
    std::string resolved = typed;
    // A name that cannot be resolved is kept as typed.
    try {
        BCP::ResolveTree(&resolved);
    } catch (const BCP::bcpConnection2::Exception&) {
        resolved = typed;
    }
    // List mode when no tree was typed or the tree cannot be reached; showTree is not called on an
    // empty name.
    if (typed.empty() || !showTree(typed, resolved)) {
        reinitGUIServersList();
        ui->BDAPTreeView->hide();
        ui->ListView_Servers->show();
    }
    frmServers::setVisible(true);
}

bool frmServersImpl::showTree(const std::string& typed, const std::string& resolved) {
    try {
        // Only proves that the tree can be reached; the user opens the root to browse.
        QDS::qdsContext context(QDS::qdsContext::CONTENT_MANAGE);
        context.setTree(resolved);
        absQDSObject root;
        root.setName("[Root]");
        // The root's subordinates are not kept; the call only has to succeed. The root item shows
        // the typed name, while the tree source uses the resolved one.
        context.obtainSubordinates(root, "");
        ui->BDAPTreeView->getRootItem()->setText(0, QString::fromUtf8(typed.c_str()));
        m_TreeSource.setTreeName(resolved);
        ui->ListView_Servers->hide();
        ui->BDAPTreeView->show();
        return true;
    } catch (const bcpException& e) {
        tvcTraceException(e);
        return false;
    }
}

void frmServersImpl::addServer(const std::string& name) {
    // Duplicates are judged upper-cased, so after FS1 a scan result fs1 is skipped and the list
    // keeps the first spelling.
    if (containsServerName(name))
        return;
    auto* item = new QTreeWidgetItem(ui->ListView_Servers); // owned by the list
    item->setText(0, QString::fromUtf8(name.c_str()));
    item->setIcon(0, QIcon(tvcNetworkPictures::server()));
    addServerName(name);
}

void frmServersImpl::reinitGUIServersList() {
    TVC_TRACE_METHOD();
    vkOverrideCursor wait(Qt::WaitCursor);
    // The list itself was emptied by the hiding that comes before every opening.
    clearServerNames();
    Guarded([&] {
        bool added = false;
        if (m_ListConnectedServers) {
            krnConnectionEngine connections;
            for (const absConnection& connection : connections.getConnectionList()) {
                addServer(connection.getServer());
                added = true;
            }
        }
        // The scan also runs when connections added nothing, so with both flags false it still
        // runs.
        if (m_ScanServers || !added) {
            bcpScanner scanner;
            const std::list<absServer> found = scanner.getServerList();
            // The warning shows whenever the scan is empty, even if connections already filled the
            // list.
            if (found.empty())
                m_pSLPWarning->show();
            for (const absServer& server : found)
                addServer(server.getServerName());
        }
    });
    // Runs after Guarded, so a list filled partly before an exception still gets a current entry.
    if (QTreeWidgetItem* first = ui->ListView_Servers->topLevelItem(0))
        ui->ListView_Servers->setCurrentItem(first);
}

std::string frmServersImpl::getSelectedServerName() {
    TVC_TRACE_METHOD();
    // isVisibleTo tells which view the mode left shown. In tree mode any object that is not a
    // server gives an empty name, which OK rejects.
    if (ui->BDAPTreeView->isVisibleTo(this)) {
        const absQDSObject object = ui->BDAPTreeView->getSelectedQDSObject();
        return object.getBaseClass() == ServerClass ? object.getShortName() : std::string();
    }
    if (ui->ListView_Servers->isVisibleTo(this)) {
        const QList<QTreeWidgetItem*> selected = ui->ListView_Servers->selectedItems();
        if (!selected.isEmpty())
            return selected.first()->text(0).toUtf8().toStdString();
    }
    return std::string();
}

void frmServersImpl::clearServerNames() {
    m_ServerNames.clear();
}

bool frmServersImpl::containsServerName(const std::string& name) const {
    return std::find(m_ServerNames.begin(), m_ServerNames.end(), ConvertToUpper(name)) != m_ServerNames.end();
}

void frmServersImpl::addServerName(const std::string& name) {
    m_ServerNames.push_back(ConvertToUpper(name));
}

void frmServersImpl::addServerNames(const std::list<std::string>& names) {
    for (const std::string& name : names)
        addServerName(name);
}

void frmServersImpl::switchCurrentServer(const std::string& aServerName) {
    TVC_ASSERT(!aServerName.empty());
    // Reselecting the current server keeps its connection; with no server current yet, nothing is
    // closed.
    if (aServerName == m_CurrentServer)
        return;
    if (!m_CurrentServer.empty())
        m_Connection.Close();
    m_CurrentServer = aServerName;
}

void frmServersImpl::onListViewServersSelectionChanged() {
    TVC_TRACE_METHOD();
    Guarded([this] { ui->PushButton_Select->setEnabled(!ui->ListView_Servers->selectedItems().isEmpty()); });
}

void frmServersImpl::onBDAPTreeViewSelectionChanged() {
    Guarded([this] {
        ui->PushButton_Select->setEnabled(ui->BDAPTreeView->getSelectedQDSObject().getBaseClass() == ServerClass);
    });
}

void frmServersImpl::onPushButtonCancelClicked() {
    Guarded([this] { done(11); });
}

void frmServersImpl::onPushButtonOkClicked() {
    vkOverrideCursor wait(Qt::WaitCursor);
    Guarded([this] {
        const std::string name = getSelectedServerName();
        // The thrown message goes through Guarded and the picker stays open.
        if (name.empty())
            TVC_THROW(tvcTrUtf8("Invalid selection."), 0);
        // Without an attached engine and login dialog the field is not written, but the name is
        // still kept and emitted and the picker finishes.
        if (isguiLoginEngineAttached() && getguiLoginEngine()->isfrmLoginImplAttached())
            getguiLoginEngine()->getfrmLoginImpl()->setServerString(QString::fromUtf8(name.c_str()));
        CTrace::Debug("SELECTED SERVER: [%s]\n", name.c_str());
        m_LastSelectedServer = name;
        emit onServerSelected(absServer(name));
        // The caller of exec gets 10 after a pick and 11 after Cancel.
        done(10);
    });
}
