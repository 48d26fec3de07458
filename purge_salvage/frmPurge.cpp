/*
 * Specialises the shared purge and salvage form for purging. The constructor sets the purge
 * captions and shows the Subdirectories button. Each action button first asks for confirmation,
 * with No as the default answer when the box is dismissed, and returns early on refusal. After a
 * yes, the action runs its thread operation through runOperation inside Guarded, processes pending
 * events and calls refreshAfterRun. Showing the form sets the empty-file filter, displays the
 * form, lets it paint and then loads the list.
 */
#include "frmPurge.h"

#include "krnPurgeSalvageThread.h"
#include "tvcTr.h"
#include "ui_frmPurgeSalvageBase.h"
#include "vkMessageBox.h"

#include <QAbstractButton>
#include <QApplication>

namespace {

// These are the answer codes given to vkMessageBox. Only AnswerYes confirms a purge.
enum PurgeAnswer : int { AnswerNo = 0, AnswerYes = 1 };

} // namespace

frmPurge::frmPurge(krnPurgeSalvageThread* thread) : frmPurgeSalvageBaseImpl(thread) {
    TVC_TRACE_METHOD();
    setFileButtonText(tvcTr("Purge &File"));
    setAllButtonText(tvcTr("Purge &All"));
    setSubdirectoriesButtonText(tvcTr("Purge &Subdirectories"));
    setSubdirectoriesButtonVisible(true);
    setFormCaption(tvcTr("Purge Tarvex Directory Files"));
    setFilesLabelText(tvcTr("Purgeable Files:"));
}

frmPurge::~frmPurge() {
    TVC_TRACE_METHOD();
}

void frmPurge::setVisible(bool visible) {
    // Hiding the form skips the filter setup and the refresh.
    if (!visible) {
        frmPurgeSalvageBaseImpl::setVisible(false);
        return;
    }
    Guarded([this] { setEmptyFileFilter(true); });
    frmPurgeSalvageBaseImpl::setVisible(true);
    // Pending events run first so the window paints before the file list is loaded.
    QApplication::processEvents();
    Refresh();
}

void frmPurge::Refresh() {
    refreshFileList();
}

void frmPurge::OnStateChanged(int state) {
    Guarded([&] { changeEmptyFileFilter(state); });
}

void frmPurge::onItemChanged() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        // All three action buttons must exist before their enabled state is updated.
        TVC_ASSERT(this->ui->PushButton_File != __null);
        TVC_ASSERT(this->ui->PushButton_All != __null);
        TVC_ASSERT(this->ui->PushButton_Subdirectories != __null);
        enableActionButtons();
    });
}

bool frmPurge::confirmPurge(const char* question) {
    // The question arrives only marked with N_, and tvcTr translates it here at run time.
    vkMessageBox box(QMessageBox::Warning, tvcTr("Tarvex Services"), tvcTr(question), this);
    QAbstractButton* yes = box.addAnswer(tvcTr("&Yes"), AnswerYes);
    box.addAnswer(tvcTr("&No"), AnswerNo);
    // Yes is the default button, but a dismissed box yields AnswerNo, which counts as a refusal.
    box.setDefaultButton(qobject_cast<QPushButton*>(yes));
    return box.ask(AnswerNo) == AnswerYes;
}

void frmPurge::PushButton_File_clicked() {
    TVC_TRACE_METHOD();
    if (!confirmPurge(N_("Are you sure you want to purge files from this directory?\n"
                         "Purged files will not be recoverable.")))
        return;
    Guarded([this] {
        // The selection is copied before the purge starts. The inner lambda captures it by
        // reference, which is valid while runOperation runs.
        const std::list<BFS::tvcDeletedInfo> files = selectedFiles();
        runOperation(tvcTr("Purging Files"), [&] { getkrnPurgeSalvageThread()->PurgeFiles(files); });
        update();
        QApplication::processEvents();
        // The list is refreshed after the operation so purged files disappear from it.
        refreshAfterRun();
    });
}

void frmPurge::PushButton_All_clicked() {
    TVC_TRACE_METHOD();
    if (!confirmPurge(N_("Are you sure you want to purge all files from this directory?\n"
                         "Purged files will not be recoverable.")))
        return;
    Guarded([this] {
        runOperation(tvcTr("Purging All Files"), [this] { getkrnPurgeSalvageThread()->PurgeAllFiles(); });
        QApplication::processEvents();
        refreshAfterRun();
    });
}

void frmPurge::PushButton_Subdirectories_clicked() {
    TVC_TRACE_METHOD();
    if (!confirmPurge(N_("Are you sure you want to purge all files from this directory and all subdirectories?\n"
                         "Purged files will not be recoverable.")))
        return;
    Guarded([this] {
        runOperation(tvcTr("Purging Subdirectories"), [this] { getkrnPurgeSalvageThread()->PurgeSubdirectories(); });
        QApplication::processEvents();
        refreshAfterRun();
    });
}
