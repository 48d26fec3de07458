/*
 * Drives the remote directory chooser. It lends the directory view a file-system engine it owns,
 * and it lists servers whenever it is shown with an empty view. It mirrors the selection in the
 * text box and the Ok button, and on Ok it closes and emits the chosen server and path. Hiding
 * clears the view, so each showing lists the servers again. The listing runs under Guarded, with
 * the controls disabled and a wait cursor.
 */
#include "frmSelectBRDirBaseImpl.h"

#include "BRDirectoryView.h"
#include "tvcNetworkPictures.h"
#include "tvcTr.h"
#include "ui_frmSelectBRDirBase.h"
#include "vkOverrideCursor.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

frmSelectBRDirBaseImpl::frmSelectBRDirBaseImpl()
    : frmSelectBRDirBase(nullptr, nullptr, false, {}), guiExceptionProcessor(this) {
    TVC_TRACE_METHOD();
    ui->PixmapLabel_LogoBox_VStat->setPixmap(tvcNetworkPictures::logo());
    // The view keeps a pointer to this member engine; the destructor detaches it before the member
    // is destroyed.
    ui->DirectoryView->setguiFileSystemEngine(&m_fileSystemEngine);
    connect(ui->DirectoryView, &QTreeWidget::itemSelectionChanged, this, &frmSelectBRDirBaseImpl::onDirectoryChanged);
}

frmSelectBRDirBaseImpl::~frmSelectBRDirBaseImpl() {
    TVC_TRACE_METHOD();
    // The view's items go before the engine they were listed with.
    ui->DirectoryView->clear();
    ui->DirectoryView->setguiFileSystemEngine(nullptr);
}

BRDirectoryView* frmSelectBRDirBaseImpl::directoryView() const {
    return ui->DirectoryView;
}

void frmSelectBRDirBaseImpl::setFormCaption(const QString& caption) {
    setWindowTitle(caption);
}

void frmSelectBRDirBaseImpl::setScanServers(bool scan) {
    ui->DirectoryView->setScanServers(scan);
}

void frmSelectBRDirBaseImpl::setServer(const std::string& name) {
    // Kept for getServer as well as handed to the view; getServer never asks the view.
    m_serverName = name;
    ui->DirectoryView->setServer(name);
}

void frmSelectBRDirBaseImpl::setDir(const QString& path) {
    ui->DirectoryView->setDir(path);
}

void frmSelectBRDirBaseImpl::setPathText(const std::string& text) {
    ui->textBrowser3->setPlainText(QString::fromUtf8(text.c_str()));
}

void frmSelectBRDirBaseImpl::setEnabledUserControls(bool enabled) {
    ui->DirectoryView->setEnabled(enabled);
    ui->PushButton_Ok->setEnabled(enabled);
    ui->PushButton_Cancel->setEnabled(enabled);
}

void frmSelectBRDirBaseImpl::setVisible(bool visible) {
    if (!visible) {
        frmSelectBRDirBase::setVisible(false);
        // Every showing starts from a freshly built server list.
        ui->DirectoryView->clear();
        return;
    }
    // Ok starts disabled and the text empty; onDirectoryChanged enables Ok once a path is
    // selected.
    ui->PushButton_Ok->setEnabled(false);
    setPathText(std::string());
    frmSelectBRDirBase::setVisible(true);
    // A view that already holds rows is shown as it is; only an empty one is listed.
    if (ui->DirectoryView->topLevelItemCount() > 0)
        return;
    // Runs after the base setVisible, so the dialog is on screen before the blocking listing
    // starts.
    fillServerList();
}

void frmSelectBRDirBaseImpl::fillServerList() {
    Guarded([&] {
        DisableUserControls();
        // Its destructor re-enables the controls however the lambda ends, including when
        // ReinitServerList throws.
        struct Enable {
            frmSelectBRDirBaseImpl* dialog;
            ~Enable() { dialog->EnableUserControls(); }
        } enableAgain{this};
        // Declared after the guard, so it is destroyed first: the cursor is restored before the
        // controls come back.
        vkOverrideCursor wait(Qt::WaitCursor);
        // Let the dialog paint itself before the listing blocks the thread.
        QCoreApplication::processEvents();
        // The 200 ms pause and the second pass let events posted in the meantime, such as late
        // paints, be handled too.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        QCoreApplication::processEvents();
        ui->DirectoryView->ReinitServerList();
    });
}

void frmSelectBRDirBaseImpl::onDirectoryChanged() {
    TVC_TRACE_METHOD();
    const QString server = QString::fromUtf8(ui->DirectoryView->getSelectedServer().c_str());
    const QString path = ui->DirectoryView->getSelectedPath();
    // Names come from the network: shown as text, never as markup.
    ui->textBrowser3->setHtml("<b>" + tvcTr("Server:") + " " + server.toHtmlEscaped() + "</b><br>" +
                              path.toHtmlEscaped());
    // Ok is enabled only while the view reports a non-empty path.
    ui->PushButton_Ok->setEnabled(!ui->DirectoryView->getSelectedPath().isEmpty());
}

void frmSelectBRDirBaseImpl::onOkPressed() {
    TVC_TRACE_METHOD();
    const std::string path = ui->DirectoryView->getSelectedPath().toUtf8().toStdString();
    // With no path selected the press does nothing and the dialog stays open.
    if (path.empty())
        return;
    const std::string server = ui->DirectoryView->getSelectedServer();
    // Server and path are read first, because closing hides the dialog and setVisible(false)
    // empties the view; receivers then see the dialog already hidden.
    close();
    emit onPathSelected(server, path);
}

void frmSelectBRDirBaseImpl::onCancelPressed() {
    TVC_TRACE_METHOD();
    close();
}
