/*
 * Runs the shared controller. It reads the engine's deleted-file list into the tree, names owners
 * through one server connection, and drives worker operations. runOperation arms the progress
 * dialog, starts the worker and the 50 ms timer, and enters the modal loop. Each onTimeCheck tick
 * handles the messages waiting. A question stops the timer, asks the user, posts the answer and
 * resumes the worker. The end message joins the worker and lets the progress dialog close, which
 * returns control to runOperation's caller. The failure that ended a run is remembered, so
 * refreshAfterRun reports it only once.
 */
#include "frmPurgeSalvageBaseImpl.h"

#include "BCP.h"
#include "IConfirm.h"
#include "frmNewFileNameImpl.h"
#include "frmPurgeFileImpl.h"
#include "krnPurgeSalvageEngine.h"
#include "krnPurgeSalvageThread.h"
#include "lvDeletedInfoItem.h"
#include "queuePurgeSalvageExceptionItem.h"
#include "tvcNetworkPictures.h"
#include "tvcTr.h"
#include "ui_frmPurgeSalvageBase.h"
#include "vkModal.h"
#include "vkOverrideCursor.h"
#include "vkSetButtonEnabled.h"

#include <QTimer>

namespace {

// Column indices of the list view. Each date column is directly followed by its time column, which
// setDateTimeColumns relies on when it writes dateColumn + 1.
enum Column : int {
    ColumnName = 0,
    ColumnDeletedDate = 1,
    ColumnDeletedTime = 2,
    ColumnSize = 3,
    ColumnUserName = 4,
    ColumnUpdateDate = 5,
    ColumnUpdateTime = 6,
    ColumnUpdaterName = 7,
    ColumnCreationDate = 8,
    ColumnCreationTime = 9,
    ColumnOwnerName = 10,
    ColumnArchiveDate = 11,
    ColumnArchiveTime = 12,
    ColumnArchiverName = 13,
    ColumnLastAccessDate = 14,
};

// Whole kilobytes, at least 1 for a file that is not empty; 64 bits, so big files stay positive.
QString sizeText(std::int64_t bytes) {
    // An empty file shows 0KB. Otherwise the kilobytes are rounded down and raised to at least 1:
    // 500 bytes gives 1KB, 2047 bytes gives 1KB and 2048 gives 2KB.
    if (bytes == 0)
        return tvcTr("0KB");
    std::int64_t kb = bytes / 1024;
    if (kb == 0)
        kb = 1;
    return QString::number(kb) + QStringLiteral("KB");
}

void setDateTimeColumns(QTreeWidgetItem* item, int dateColumn, const absDateTime& value) {
    // When the date is unavailable, both the date and the time column say Not Available, whatever
    // the time holds.
    if (value.getDate().isAvailable()) {
        item->setText(dateColumn, QString::fromStdString(value.getDate().toString()));
        item->setText(dateColumn + 1, QString::fromStdString(value.getTime().toString()));
    } else {
        item->setText(dateColumn, tvcTr("Not Available"));
        item->setText(dateColumn + 1, tvcTr("Not Available"));
    }
}

} // namespace

frmPurgeSalvageBaseImpl::frmPurgeSalvageBaseImpl(krnPurgeSalvageThread* thread)
    : frmPurgeSalvageBase(nullptr, nullptr, false, {}), guiExceptionProcessor(this),
      krnPurgeSalvageThreadHolder(thread), m_Context(QDS::qdsContext::CONTENT_MANAGE) {
    m_CheckInterval = 50;
    ui->PixmapLabel_LogoBox->setPixmap(tvcNetworkPictures::logo());
    ui->ItemslistView->setAllColumnsShowFocus(true);
    // The rename and progress dialogs are created once, parented to this dialog, and reused by
    // every run.
    m_pNewFileNameForm = std::make_unique<frmNewFileNameImpl>(this);
    m_pPurgeFileForm = std::make_unique<frmPurgeFileImpl>(thread, this);
    m_pTimer = std::make_unique<QTimer>(this);
    // Each timeout runs one drain tick. The timer runs only between startCheckTimer and
    // stopCheckTimer.
    connect(m_pTimer.get(), &QTimer::timeout, this, &frmPurgeSalvageBaseImpl::onTimeCheck);
}

frmPurgeSalvageBaseImpl::~frmPurgeSalvageBaseImpl() {
    // The rows go first, then the rename form, the progress form and the timer, in this explicit
    // order rather than the reverse declaration order.
    clearFileList();
    m_pNewFileNameForm.reset();
    m_pPurgeFileForm.reset();
    m_pTimer.reset();
}

// The engine is reached only through the worker thread this dialog holds.
krnPurgeSalvageEngine* frmPurgeSalvageBaseImpl::engine() const {
    return getkrnPurgeSalvageThread()->getkrnPurgeSalvageEngine();
}

QTreeWidget* frmPurgeSalvageBaseImpl::getListView() const {
    return ui->ItemslistView;
}

bool frmPurgeSalvageBaseImpl::isCheckTimerActive() const {
    return m_pTimer->isActive();
}

void frmPurgeSalvageBaseImpl::clearFileList() {
    // The items own their records; nothing else refers to them.
    ui->ItemslistView->clear();
}

void frmPurgeSalvageBaseImpl::addFileList(std::list<BFS::tvcDeletedInfo> files) {
    CTrace::Debug("addFileList");
    // The iterator lives outside the try. If the connection fails partway, the fallback loop then
    // continues from the record the first loop reached instead of starting over, so rows already
    // filled keep their names.
    auto first = files.begin();
    try {
        // One connection is opened for the whole list and shared by every row's name lookups.
        BCP::bcpConnection2 connection(0, 0);
        connection.OpenConnByName(engine()->getServerName(), 0x8000, 8, 0x8000);
        for (; first != files.end(); ++first)
            setDeletedInfoColumns(new lvDeletedInfoItem(ui->ItemslistView, *first), *first, connection);
    } catch (const bcpException& e) {
        tvcTraceException(e);
        // The files are still there to purge or salvage; only their owners' names are missing.
        for (; first != files.end(); ++first) {
            // Fills the same columns as setDeletedInfoColumns except the four name columns, which
            // stay empty.
            auto* item = new lvDeletedInfoItem(ui->ItemslistView, *first);
            const BFS::tvcDeletedInfo& info = *first;
            item->setText(ColumnName, QString::fromStdString(info.getFileName()));
            setDateTimeColumns(item, ColumnDeletedDate, info.getDeletedDateAndTime());
            item->setText(ColumnSize, sizeText(info.getFileSize()));
            setDateTimeColumns(item, ColumnUpdateDate, info.getUpdateDateAndTime());
            setDateTimeColumns(item, ColumnCreationDate, info.getCreationDateAndTime());
            setDateTimeColumns(item, ColumnArchiveDate, info.getLastArchiveDateAndTime());
            item->setText(ColumnLastAccessDate, QString::fromStdString(info.getLastAccessDate().toString()));
        }
    }
    // Titles and dates readable without dragging the column borders.
    for (int column = 0; column < ui->ItemslistView->columnCount(); ++column)
        ui->ItemslistView->resizeColumnToContents(column);
    // Selects the first row, if there is one. Through itemSelectionChanged this runs
    // onItemChanged, so File has a target at once. An empty list selects nothing.
    if (QTreeWidgetItem* top = ui->ItemslistView->topLevelItem(0))
        top->setSelected(true);
}

void frmPurgeSalvageBaseImpl::setDeletedInfoColumns(lvDeletedInfoItem* item, BFS::tvcDeletedInfo info,
                                                    BCP::bcpConnection2& connection) {
    item->setText(ColumnName, QString::fromStdString(info.getFileName()));
    setDateTimeColumns(item, ColumnDeletedDate, info.getDeletedDateAndTime());
    item->setText(ColumnSize, sizeText(info.getFileSize()));
    setDateTimeColumns(item, ColumnUpdateDate, info.getUpdateDateAndTime());
    setDateTimeColumns(item, ColumnCreationDate, info.getCreationDateAndTime());
    setDateTimeColumns(item, ColumnArchiveDate, info.getLastArchiveDateAndTime());
    item->setText(ColumnLastAccessDate, QString::fromStdString(info.getLastAccessDate().toString()));

    try {
        // The authentication state decides how an ID becomes a name. A server login asks the
        // connection for the object name, and a tree login maps the ID through the context. Any
        // other state shows Not Available.
        const BCP::AUTHENTICATION_STATE state = connection.getAuthenticationState();
        if (state == BCP::AUTHENTICATED_BY_TREE)
            m_Context.setTree(connection.getTree());
        auto nameOf = [&](std::uint32_t id) -> QString {
            if (state != BCP::AUTHENTICATED_TO_SERVER && state != BCP::AUTHENTICATED_BY_TREE)
                return tvcTr("Not Available");
            // ID 0 gives Not Available without a lookup.
            if (id == 0)
                return tvcTr("Not Available");
            if (state == BCP::AUTHENTICATED_TO_SERVER)
                return QString::fromStdString(connection.GetObjectName(id));
            return QString::fromStdString(m_Context.MapIDToName(connection.getConnHandle(), id));
        };
        item->setText(ColumnUserName, nameOf(info.getOwnerID()));
        item->setText(ColumnUpdaterName, nameOf(info.getUpdatorID()));
        item->setText(ColumnOwnerName, nameOf(info.getOwnerID()));
        item->setText(ColumnArchiverName, nameOf(info.getLastArchiverID()));
    } catch (const bcpException& e) {
        // A failed lookup only traces the error. The row's name columns not yet written stay
        // empty, and the rest of the list is still filled.
        tvcTraceException(e);
    }
}

std::list<BFS::tvcDeletedInfo> frmPurgeSalvageBaseImpl::selectedFiles() const {
    std::list<BFS::tvcDeletedInfo> files;
    // Walks the top-level rows in display order. Every row is created by addFileList as an
    // lvDeletedInfoItem, which the static_cast relies on.
    for (int row = 0; row < ui->ItemslistView->topLevelItemCount(); ++row) {
        auto* item = static_cast<lvDeletedInfoItem*>(ui->ItemslistView->topLevelItem(row));
        // The record is copied out, so the returned list stays usable after the rows are cleared.
        if (item->isSelected())
            files.push_back(*item->getDeletedInfo());
    }
    return files;
}

void frmPurgeSalvageBaseImpl::setEmptyFileFilter(bool on) {
    // Checking the box emits stateChanged only when its state actually changes. In frmSalvage that
    // signal reads the list again.
    ui->checkBox_ShowEmptyFile->setChecked(on);
    engine()->setDoNotShowZeroSize(on);
}

void frmPurgeSalvageBaseImpl::showDirectory() {
    ui->TextLabel_Directory->setText(tvcTr("Directory: ") + QString::fromStdString(engine()->getPath()));
}

void frmPurgeSalvageBaseImpl::startCheckTimer() {
    m_pTimer->start(m_CheckInterval);
}

void frmPurgeSalvageBaseImpl::stopCheckTimer() {
    m_pTimer->stop();
}

void frmPurgeSalvageBaseImpl::setFileButtonText(const QString& text) {
    ui->PushButton_File->setText(text);
}

void frmPurgeSalvageBaseImpl::setAllButtonText(const QString& text) {
    ui->PushButton_All->setText(text);
}

void frmPurgeSalvageBaseImpl::setSubdirectoriesButtonText(const QString& text) {
    ui->PushButton_Subdirectories->setText(text);
}

void frmPurgeSalvageBaseImpl::setSubdirectoriesButtonVisible(bool visible) {
    ui->PushButton_Subdirectories->setVisible(visible);
}

void frmPurgeSalvageBaseImpl::setFormCaption(const QString& text) {
    setWindowTitle(text);
}

void frmPurgeSalvageBaseImpl::setStatusText(const QString& text) {
    ui->TextLabel_Status->setText(text);
}

void frmPurgeSalvageBaseImpl::setFilesLabelText(const QString& text) {
    ui->TextLabel_Files->setText(text);
}

void frmPurgeSalvageBaseImpl::runOperation(const QString& progressCaption, const std::function<void()>& start) {
    // Resets the progress dialog and the per-run answers before the worker starts, so a Skip All
    // or a remembered failure from an earlier run does not carry over.
    frmPurgeFileImpl* progress = getProgressForm();
    progress->setProgressText(std::string());
    progress->setWindowTitle(progressCaption);
    // Closing is barred until handleEnd allows it, so Escape or the close button during the run
    // only cancels.
    progress->setCloseAllowed(false);
    progress->setCancelEnabled(true);
    m_bSkipAllClashes = false;
    m_bSkipAllFileErrors = false;
    m_bAnswerPending = false;
    m_ShownRunFailure.reset();
    try {
        start();
    } catch (...) {
        // If the start throws, no end message will come. Closing is therefore allowed again before
        // the exception goes to the caller, and neither the timer nor the modal loop is entered.
        progress->setCloseAllowed(true);
        throw;
    }
    // The timer starts after the worker and before the modal loop, whose event loop delivers the
    // timeouts.
    startCheckTimer();
    // Returns once handleEnd has joined the worker and closed the progress dialog.
    vkModal::exec(*progress);
}

void frmPurgeSalvageBaseImpl::onTimeCheck() {
    // Stdout tracing is barred for the tick and allowed again on both the normal path and the
    // exception path.
    CTrace::ForbidStdOut();
    std::unique_ptr<queuePurgeSalvageItem> end;
    // Of the progress texts that wait, only the newest is shown: one text a message
    // would keep the box naming files long after the worker is done. The text
    // before a question or the end is shown before that is handled.
    std::optional<std::string> progress;
    const auto showProgress = [&] {
        if (progress)
            getProgressForm()->setProgressText(*progress);
        progress.reset();
    };
    try {
        krnPurgeSalvageThread& thread = *getkrnPurgeSalvageThread();
        // What waits now; what the worker posts meanwhile is the next tick's, so the tick always ends.
        for (std::size_t waiting = thread.messageCount(); waiting > 0 && !end && thread.hasMessages(); --waiting) {
            // frontMessage leaves the message queued. The progress cases pop it here, and the
            // handlers pop it themselves.
            queuePurgeSalvageItem* message = thread.frontMessage();
            switch (message->getType()) {
            case krnPurgeSalvageThread::MessagePurging:
            case krnPurgeSalvageThread::MessageSalvaging:
            case krnPurgeSalvageThread::MessagePurged:
            case krnPurgeSalvageThread::MessageSalvaged:
            case krnPurgeSalvageThread::MessageListing:
                progress = message->getText();
                thread.popMessage();
                break;
            case krnPurgeSalvageThread::MessageFileError:
                showProgress();
                // Stops the timer and waits for the user before the loop goes on. The answer then
                // restarts the timer.
                handleFileError(thread);
                break;
            case krnPurgeSalvageThread::MessageNameClash:
                showProgress();
                handleNameClash(thread);
                break;
            case krnPurgeSalvageThread::MessageEnd:
                showProgress();
                // Setting end stops the loop, even if more messages wait behind it.
                end = handleEnd(thread);
                break;
            default:
                showProgress();
                // Dropped, or every later tick would stumble over it again.
                thread.popMessage();
                TVC_THROW(tvcTrUtf8("UNKNOWN MESSAGE TYPE"), 0);
            }
        }
        showProgress();
    } catch (const bcpException& e) {
        CTrace::unForbidStdOut();
        tvcTraceException(e);
        // A worker left waiting would hold the progress dialog open for good: it is told to stop.
        if (m_bAnswerPending)
            answer(*getkrnPurgeSalvageThread(), krnPurgeSalvageThread::AnswerAbort);
        return;
    }
    CTrace::unForbidStdOut();
    // A run that a failure ended says so, instead of looking like a finished one.
    if (const auto* failure = dynamic_cast<const queuePurgeSalvageExceptionItem*>(end.get())) {
        const bcpException& e = failure->getException();
        // The failure is recorded before it is shown, so refreshAfterRun can recognise the same
        // code and description later.
        m_ShownRunFailure.emplace(e.getCode(), e.getDescription());
        ProcessException(e);
    }
}

void frmPurgeSalvageBaseImpl::answer(krnPurgeSalvageThread& thread, int answer) {
    // The answer is set before the worker resumes so the worker reads it. The timer then restarts
    // to drain whatever comes next.
    thread.setAnswer(answer);
    m_bAnswerPending = false;
    thread.Resume();
    startCheckTimer();
}

void frmPurgeSalvageBaseImpl::handleFileError(krnPurgeSalvageThread& thread) {
    stopCheckTimer();
    const std::unique_ptr<queuePurgeSalvageItem> message = thread.popMessage();
    m_bAnswerPending = true;
    // Skip is the default. It applies when no confirm handler is attached, after Skip All, for
    // Skip itself, and for any button not listed below.
    int reply = krnPurgeSalvageThread::AnswerSkip;
    if (engine()->isConfirmAttached() && !m_bSkipAllFileErrors) {
        std::string text = tvcTrUtf8("Cannot proceed file ") + message->getText();
        // Why it failed, so the user can tell whether a retry can help.
        if (const auto* failure = dynamic_cast<const queuePurgeSalvageExceptionItem*>(message.get()))
            text += "\n" + failure->getException().getDescription();
        const int pressed = engine()->getConfirm()->confirmWarning(text, tvcTrUtf8("Confirmation"),
                                                                   IConfirm::ButtonCancel | IConfirm::ButtonSkip |
                                                                       IConfirm::ButtonSkipAll | IConfirm::ButtonRetry);
        // Retry answers Retry and Cancel answers Abort. Skip All answers Skip and sets the flag,
        // so later failed files in the run are skipped without a question.
        if (pressed == IConfirm::ButtonRetry)
            reply = krnPurgeSalvageThread::AnswerRetry;
        else if (pressed == IConfirm::ButtonCancel)
            reply = krnPurgeSalvageThread::AnswerAbort;
        else if (pressed == IConfirm::ButtonSkipAll)
            m_bSkipAllFileErrors = true;
    }
    answer(thread, reply);
}

void frmPurgeSalvageBaseImpl::handleNameClash(krnPurgeSalvageThread& thread) {
    stopCheckTimer();
    const std::unique_ptr<queuePurgeSalvageItem> message = thread.popMessage();
    m_bAnswerPending = true;
    // After Skip All, every further clash is answered Skip without showing the rename dialog.
    if (m_bSkipAllClashes) {
        answer(thread, krnPurgeSalvageThread::AnswerSkip);
        return;
    }
    frmNewFileNameImpl* rename = getNewFileNameForm();
    rename->setFileName(message->getText());
    int reply = krnPurgeSalvageThread::AnswerSkip;
    switch (vkModal::exec(*rename)) {
    case frmNewFileNameImpl::ResultOk:
        CTrace::Debug("OK");
        // The new name is handed to the thread before the answer, so it is in place when the
        // worker resumes.
        thread.setNewFileName(rename->getNewFileName());
        reply = krnPurgeSalvageThread::AnswerRename;
        break;
    case frmNewFileNameImpl::ResultSkip:
        CTrace::Debug("SKIP");
        break;
    case frmNewFileNameImpl::ResultSkipAll:
        CTrace::Debug("SKIPALL");
        m_bSkipAllClashes = true;
        break;
    case frmNewFileNameImpl::ResultAbort:
        CTrace::Debug("ABORT");
        reply = krnPurgeSalvageThread::AnswerAbort;
        break;
    // Any other result, such as closing the rename dialog, counts as Skip.
    default:
        break;
    }
    answer(thread, reply);
}

std::unique_ptr<queuePurgeSalvageItem> frmPurgeSalvageBaseImpl::handleEnd(krnPurgeSalvageThread& thread) {
    stopCheckTimer();
    std::unique_ptr<queuePurgeSalvageItem> message = thread.popMessage();
    // Joins the worker before closing, so the worker has finished by the time runOperation
    // returns.
    thread.Join();
    // Closing is allowed first. Otherwise the close would be treated as another cancel and
    // ignored.
    getProgressForm()->setCloseAllowed(true);
    getProgressForm()->close();
    // Returned so that onTimeCheck can tell a failed end from a normal one.
    return message;
}

void frmPurgeSalvageBaseImpl::PushButton_Close_clicked() {
    TVC_TRACE_METHOD();
    close();
}

// Does nothing in the base class. Each dialog overrides the slots it uses.
void frmPurgeSalvageBaseImpl::PushButton_Subdirectories_clicked() {
    TVC_TRACE_METHOD();
}

void frmPurgeSalvageBaseImpl::PushButton_All_clicked() {
    TVC_TRACE_METHOD();
}

void frmPurgeSalvageBaseImpl::PushButton_File_clicked() {
    TVC_TRACE_METHOD();
}

void frmPurgeSalvageBaseImpl::onItemChanged() {
    TVC_TRACE_METHOD();
}

void frmPurgeSalvageBaseImpl::OnStateChanged(int) {}

void frmPurgeSalvageBaseImpl::refreshFileList() {
    CTrace::Debug("Refresh");
    Guarded([this] { readFileList(); });
}

void frmPurgeSalvageBaseImpl::refreshAfterRun() {
    CTrace::Debug("Refresh");
    // A failure that differs from the recorded one is rethrown to Guarded.
    Guarded([this] {
        try {
            readFileList();
        } catch (const bcpException& e) {
            // The directory that failed the run (removed, refused) fails its list the same way.
            if (!m_ShownRunFailure || m_ShownRunFailure->first != e.getCode() ||
                m_ShownRunFailure->second != e.getDescription())
                throw;
            tvcTraceException(e);
        }
    });
}

void frmPurgeSalvageBaseImpl::readFileList() {
    // The wait cursor lasts for the whole read and is restored when the guard leaves scope.
    vkOverrideCursor wait(Qt::WaitCursor);
    showDirectory();
    // Old rows are removed before the read. A failing read therefore leaves the list empty and the
    // status line unchanged.
    clearFileList();
    const std::list<BFS::tvcDeletedInfo> files = engine()->getDeletedFileList();
    addFileList(files);
    // For example, 12 records give "Status: Found 12 items ".
    setStatusText(tvcTr("Status: Found %d items ").replace(QLatin1String("%d"), QString::number(files.size())));
    // Updates the buttons for the new rows, even when addFileList selected nothing.
    onItemChanged();
}

void frmPurgeSalvageBaseImpl::changeEmptyFileFilter(int state) {
    // Any nonzero state turns the zero-size filter on, and the list is then read again.
    engine()->setDoNotShowZeroSize(state != 0);
    refreshFileList();
}

void frmPurgeSalvageBaseImpl::enableActionButtons() {
    // A run greys the button pressed while it reads the list again; the focus goes back to the list.
    vkSetButtonEnabled(*ui->PushButton_All, ui->ItemslistView->topLevelItemCount() > 0, *ui->ItemslistView);
    vkSetButtonEnabled(*ui->PushButton_File, !ui->ItemslistView->selectedItems().isEmpty(), *ui->ItemslistView);
}
