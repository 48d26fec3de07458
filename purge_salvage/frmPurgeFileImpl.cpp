/*
 * Fills in the progress dialog with the logo and a size fixed at its hint. Cancel, Escape and
 * close requests all lead into cancel(), which raises the worker's cancel flag and greys Cancel so
 * that it can be pressed only once.
 */
#include "frmPurgeFileImpl.h"

#include "krnPurgeSalvageThread.h"
#include "tvcNetworkPictures.h"
#include "ui_frmPurgeFile.h"

#include <QCloseEvent>

frmPurgeFileImpl::frmPurgeFileImpl(krnPurgeSalvageThread* thread, QWidget* parent)
    : frmPurgeFile(parent), guiExceptionProcessor(this), krnPurgeSalvageThreadHolder(thread) {
    // Starts out true so the dialog closes normally until runOperation bars closing for a run.
    m_bCloseAllowed = true;
    TVC_TRACE_METHOD();
    ui->PixmapLabel_LogoBox->setPixmap(tvcNetworkPictures::logo());
    setFixedSize(sizeHint());
}

frmPurgeFileImpl::~frmPurgeFileImpl() {
    TVC_TRACE_METHOD();
}

void frmPurgeFileImpl::setCancelEnabled(bool enabled) {
    ui->PushButton_Cancel->setEnabled(enabled);
}

void frmPurgeFileImpl::setProgressText(const std::string& text) {
    ui->textLabel_purgefile->setText(QString::fromStdString(text));
}

void frmPurgeFileImpl::cancel() {
    getkrnPurgeSalvageThread()->setCanceled(true);
    ui->PushButton_Cancel->setEnabled(false);
}

void frmPurgeFileImpl::PushButton_Cancel_clicked() {
    TVC_TRACE_METHOD();
    Guarded([this] { cancel(); });
}

void frmPurgeFileImpl::reject() {
    if (m_bCloseAllowed) {
        frmPurgeFile::reject();
        return;
    }
    // While closing is barred, Escape only cancels, and the modal loop goes on until the end
    // message allows the close.
    Guarded([this] { cancel(); });
}

void frmPurgeFileImpl::closeEvent(QCloseEvent* event) {
    TVC_TRACE_METHOD();
    Guarded([this] { cancel(); });
    if (m_bCloseAllowed)
        frmPurgeFile::closeEvent(event);
    else
        event->ignore();
}
