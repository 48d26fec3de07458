/*
 * Server rows whose volumes are listed on demand. setOpen first asks the directory view to log the
 * user in, then opens the row. While the row has no children, it fetches the volume list over the
 * view's connection and adds one viBRVolume per volume, tagged with the server's name. Fetch
 * failures are traced and shown in a message box.
 */
#include "viBRServer.h"

#include "BRDirectoryView.h"
#include "guiFileSystemEngine.h"
#include "tvcTr.h"
#include "viBRVolume.h"
#include "vkMessageBox.h"

// m_server is built from an empty string until setServer replaces it.
viBRServer::viBRServer(QTreeWidget* view) : viBRDirectoryViewItem(view), m_server(std::string()) {
    TVC_TRACE_METHOD();
    setItemType(ServerItem);
    setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

viBRServer::viBRServer(QTreeWidget* view, QTreeWidgetItem* parent)
    : viBRDirectoryViewItem(view, parent), m_server(std::string()) {
    TVC_TRACE_METHOD();
    setItemType(ServerItem);
    // Every item shows its open marker before its children are known.
    setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

viBRServer::~viBRServer() {
    TVC_TRACE_METHOD();
}

void viBRServer::setServer(const absBRServer& server) {
    TVC_TRACE_METHOD();
    m_server = server;
    setText(0, QString::fromUtf8(server.getServerName().c_str()));
    setIcon(0, getServerPixmap());
}

QPixmap viBRServer::getServerPixmap() const {
    BRDirectoryView* view = getDirectoryView();
    return view != nullptr ? *view->getServerPixmap() : QPixmap();
}

void viBRServer::setOpen(bool open) {
    TVC_TRACE_METHOD();
    BRDirectoryView* view = getDirectoryView();
    if (view == nullptr) {
        // Outside a directory view there is no login and no loading; the row only opens or closes.
        applyOpen(open);
        return;
    }
    // Not authenticated: the view has brought up its login dialog and reopens this item after a login.
    if (!view->loginToServer(this, getServerName()))
        return;
    applyOpen(open);
    CTrace::Debug("viBRServer::setOpen(%d)", open ? 1 : 0);
    // This runs on closing as well as opening; once children exist nothing is fetched again, while
    // a server with zero volumes is asked at every call.
    if (childCount() > 0)
        return;
    try {
        const absConnection connection = view->getServerConnection(getServerName());
        for (const absVolumeInfo& volume : view->getguiFileSystemEngine()->getVolumeList(connection)) {
            auto* item = new viBRVolume(view, this); // owned by this item
            item->setVolume(volume);
            item->setServerName(getServerName());
        }
    } catch (const bcpException& e) {
        tvcTraceException(e);
        vkMessageBox box(QMessageBox::Critical, tvcTr("Exception"), QString::fromUtf8(e.getDescription().c_str()),
                         view);
        box.addAnswer(tvcTr("&OK"), 0);
        box.ask(0);
    }
}
