#define TVC_REVISION "$Revision: 2986 $"
#include "frmConnectionsImpl.h"

#include "ConnectionsView.h"
#include "krnConnectionEngine.h"
#include "tvcNetworkPictures.h"
#include "ui_frmConnections.h"
#include "vkOverrideCursor.h"
#include "vkSetButtonEnabled.h"

#define FRMCONNECTIONS_TRACE() ::tvc::conventions::traceMethodEntry(__PRETTY_FUNCTION__, "frmConnectionsImpl", __LINE__)

frmConnectionsImpl::frmConnectionsImpl() : frmConnections(nullptr, nullptr, false, {}), guiExceptionProcessor(this) {
    ui->PixmapLabel_LogoBox->setPixmap(tvcNetworkPictures::logo());
}

frmConnectionsImpl::~frmConnectionsImpl() {
    CTrace::Debug("Destroy Instance of frmConnectionsImpl");
}

void frmConnectionsImpl::setInfoText(const QString& text) {
    ui->TextLabel_Info->setText(text);
}

void frmConnectionsImpl::setActionButtonText(const QString& text) {
    ui->PushButton_Action->setText(text);
}

void frmConnectionsImpl::hideActionButton() {
    ui->PushButton_Action->hide();
}

void frmConnectionsImpl::showSetPrimaryButton() {
    FRMCONNECTIONS_TRACE();
    ui->pushButton_Primary->show();
}

void frmConnectionsImpl::hideSetPrimaryButton() {
    FRMCONNECTIONS_TRACE();
    ui->pushButton_Primary->hide();
}

void frmConnectionsImpl::setShowConnections(bool show) {
    m_showConnections = show;
}

bool frmConnectionsImpl::isShowConnections() const {
    return m_showConnections;
}

void frmConnectionsImpl::setShowTrees(bool show) {
    m_showTrees = show;
}

bool frmConnectionsImpl::isShowTrees() const {
    return m_showTrees;
}

ConnectionsView* frmConnectionsImpl::connectionsView() const {
    return ui->TarvexConnection;
}

void frmConnectionsImpl::reinitGUIConnectionsList() {
    vkOverrideCursor wait(Qt::WaitCursor);
    krnConnectionEngine engine;
    ConnectionsView* view = ui->TarvexConnection;
    view->clearGUIList();
    // Sorting and fitting the columns measure every row: done once, after both lists are in.
    if (m_showTrees)
        view->appendTreeRows(engine.getConnectedTrees());
    if (m_showConnections) {
        try {
            view->appendConnectionRows(engine.getConnectionList());
        } catch (...) {
            if (m_showTrees)
                view->selectFirstRow(); // the tree rows stay listed as they are
            throw;
        }
    }
    if (m_showTrees || m_showConnections)
        view->selectFirstRow();
}

void frmConnectionsImpl::setVisible(bool visible) {
    if (visible)
        Guarded([this] { reinitGUIConnectionsList(); });
    frmConnections::setVisible(visible);
}

void frmConnectionsImpl::onRefresh() {
    // A failed listing must not leave the slot: in the tray it would end the program.
    Guarded([this] { reinitGUIConnectionsList(); });
}

void frmConnectionsImpl::onActionButton_Pressed() {
    FRMCONNECTIONS_TRACE();
    // The wait cursor is gone before the error dialog shows.
    Guarded([&] {
        vkOverrideCursor wait(Qt::WaitCursor);
        onAction();
    });
}

void frmConnectionsImpl::TarvexConnections_SelectionChanged() {
    FRMCONNECTIONS_TRACE();
    if (ui->PushButton_Action == nullptr)
        TVC_THROW("Assertion: this->PushButton_Action != __null", bcpException::AssertionCode);
    // The action greys itself while the list is read again after it, its row gone: the focus
    // goes to the list, where the keys choose the next row, not on to Refresh or Close.
    vkSetButtonEnabled(*ui->PushButton_Action, !ui->TarvexConnection->selectedItems().isEmpty(), *ui->TarvexConnection);
}

void frmConnectionsImpl::pushButton_Primary_clicked() {
    FRMCONNECTIONS_TRACE();
    // Choosing the primary connection is not offered; the button stays disabled.
    ui->TarvexConnection->getSelectedConnection();
}

void frmConnectionsImpl::onAction() {}
