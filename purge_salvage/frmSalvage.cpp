/*
 * Sets up the shared controller as the salvage dialog: its texts, no Subdirectories button, and
 * File and All each running a salvage on the worker and then reading the list again. Showing the
 * dialog first turns the zero-size filter on, then reads the list.
 */
#include "frmSalvage.h"

#include "krnPurgeSalvageThread.h"
#include "tvcTr.h"
#include "ui_frmPurgeSalvageBase.h"

#include <QApplication>

frmSalvage::frmSalvage(krnPurgeSalvageThread* thread) : frmPurgeSalvageBaseImpl(thread) {
    TVC_TRACE_METHOD();
    setFileButtonText(tvcTr("Salvage &File"));
    setAllButtonText(tvcTr("Salvage &All"));
    setSubdirectoriesButtonVisible(false);
    setFormCaption(tvcTr("Salvage Tarvex Directory Files"));
    setFilesLabelText(tvcTr("Salvageable Files:"));
}

frmSalvage::~frmSalvage() {
    TVC_TRACE_METHOD();
}

void frmSalvage::setVisible(bool visible) {
    if (!visible) {
        frmPurgeSalvageBaseImpl::setVisible(false);
        return;
    }
    // The filter is set before showing, so the first read already hides empty files. A failure
    // here is reported, and showing goes on.
    Guarded([this] { setEmptyFileFilter(true); });
    frmPurgeSalvageBaseImpl::setVisible(true);
    Refresh();
}

void frmSalvage::Refresh() {
    refreshFileList();
}

void frmSalvage::OnStateChanged(int state) {
    Guarded([&] { changeEmptyFileFilter(state); });
}

void frmSalvage::onItemChanged() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        TVC_ASSERT(this->ui->PushButton_File != __null);
        TVC_ASSERT(this->ui->PushButton_All != __null);
        enableActionButtons();
    });
}

void frmSalvage::PushButton_File_clicked() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        // The selection is copied before the run. The start lambda captures it by reference, which
        // is valid because the lambda runs inside this scope.
        const std::list<BFS::tvcDeletedInfo> files = selectedFiles();
        runOperation(tvcTr("Salvaging files"), [&] { getkrnPurgeSalvageThread()->SalvageFiles(files); });
        // Handles pending events left from the progress dialog's close before the list is read
        // again.
        QApplication::processEvents();
        // A failure that already ended the run and was shown is traced only; any other read
        // failure goes to Guarded.
        refreshAfterRun();
    });
}

void frmSalvage::PushButton_All_clicked() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        runOperation(tvcTr("Salvaging all"), [this] { getkrnPurgeSalvageThread()->SalvageAllFiles(); });
        QApplication::processEvents();
        refreshAfterRun();
    });
}

void frmSalvage::PushButton_Subdirectories_clicked() {
    TVC_TRACE_METHOD();
}
