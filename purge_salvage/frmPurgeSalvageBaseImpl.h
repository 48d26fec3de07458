#pragma once

#include "frmPurgeSalvageBase.h"
#include "guiExceptionProcessor.h"
#include "krnPurgeSalvageThreadHolder.h"
#include "qdsContext.h"
#include "tvcConventions.h"
#include "tvcDeletedInfo.h"

#include <QString>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class QTimer;
class QTreeWidget;
class frmNewFileNameImpl;
class frmPurgeFileImpl;
class krnPurgeSalvageEngine;
class lvDeletedInfoItem;
class queuePurgeSalvageItem;

namespace BCP {
class bcpConnection2;
}

// The controller shared by the purge and the salvage dialog: the deleted files of
// the engine's directory in 15 columns, and the 50 ms drain of the worker's
// messages while an operation runs inside the modal progress dialog: progress
// texts, questions about failed files and name clashes, and the end.
class frmPurgeSalvageBaseImpl : public frmPurgeSalvageBase,
                                public guiExceptionProcessor,
                                public krnPurgeSalvageThreadHolder {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit frmPurgeSalvageBaseImpl(krnPurgeSalvageThread* thread);
    ~frmPurgeSalvageBaseImpl() override;

    virtual void addFileList(std::list<BFS::tvcDeletedInfo> files);
    virtual void clearFileList();

    frmPurgeFileImpl* getProgressForm() const { return m_pPurgeFileForm.get(); }
    frmNewFileNameImpl* getNewFileNameForm() const { return m_pNewFileNameForm.get(); }
    QTreeWidget* getListView() const;
    bool isCheckTimerActive() const;

public slots:
    // One tick of the message drain: every message that waits when it begins, the
    // newest progress text of them shown.
    void onTimeCheck();
    void PushButton_Close_clicked() override;
    void PushButton_Subdirectories_clicked() override;
    void PushButton_All_clicked() override;
    void PushButton_File_clicked() override;
    void onItemChanged() override;
    void OnStateChanged(int state) override;

protected:
    krnPurgeSalvageEngine* engine() const;

    void setEmptyFileFilter(bool on);
    void showDirectory();
    void startCheckTimer();
    void stopCheckTimer();
    void setFileButtonText(const QString& text);
    void setAllButtonText(const QString& text);
    void setSubdirectoriesButtonText(const QString& text);
    void setSubdirectoriesButtonVisible(bool visible);
    void setFormCaption(const QString& text);
    void setStatusText(const QString& text);
    void setFilesLabelText(const QString& text);
    // The records of the selected rows, in the list's order.
    std::list<BFS::tvcDeletedInfo> selectedFiles() const;

    // Prepares the progress dialog, starts the operation on the worker and the drain,
    // and runs the progress dialog until the worker's end message closes it.
    void runOperation(const QString& progressCaption, const std::function<void()>& start);

    void setDeletedInfoColumns(lvDeletedInfoItem* item, BFS::tvcDeletedInfo info, BCP::bcpConnection2& connection);

    // What both dialogs do the same way: read the list again (status line and
    // buttons follow), and the zero-size box.
    void refreshFileList();
    // Reads the list again after a run. A failure that ended the run has been shown
    // already: the same failure met again here goes to the trace only, so the user
    // sees it once.
    void refreshAfterRun();
    void changeEmptyFileFilter(int state);
    // File follows the selection, All the list.
    void enableActionButtons();

private:
    // Reads the list; a failure is thrown.
    void readFileList();
    // Each handles the front message and pops it.
    void handleFileError(krnPurgeSalvageThread& thread);
    void handleNameClash(krnPurgeSalvageThread& thread);
    std::unique_ptr<queuePurgeSalvageItem> handleEnd(krnPurgeSalvageThread& thread);
    void answer(krnPurgeSalvageThread& thread, int answer);

    std::unique_ptr<frmNewFileNameImpl> m_pNewFileNameForm;
    std::unique_ptr<frmPurgeFileImpl> m_pPurgeFileForm;
    QDS::qdsContext m_Context;
    std::unique_ptr<QTimer> m_pTimer;
    int m_CheckInterval = 50;
    // Skip All answers every further name clash of the run without asking.
    bool m_bSkipAllClashes = false;
    // Skip All at a file that failed: the run's further failed files are skipped unasked.
    bool m_bSkipAllFileErrors = false;
    // A question is out and the worker waits for its answer.
    bool m_bAnswerPending = false;
    // Code and description of the failure that ended the last run, once it is shown.
    std::optional<std::pair<int, std::string>> m_ShownRunFailure;
};
