#pragma once

#include "CCondMutex.h"
#include "CCriticalSection.h"
#include "krnPurgeSalvageEngineHolder.h"
#include "queuePurgeSalvage.h"
#include "tvcConventions.h"
#include "tvcDeletedInfo.h"
#include "vkThread.h"

#include <list>
#include <memory>
#include <string>

class krnPurgeSalvageEngine;
class bcpException;

// Runs one purge or salvage operation at a time on its own thread and reports
// through its message queue: progress, questions about a file (the worker then
// waits until the dialog has answered and resumed it) and exactly one end
// message per run. The dialog drains the queue on the GUI thread.
class krnPurgeSalvageThread : public vkThread, public krnPurgeSalvageEngineHolder {
public:
    TVC_EXCEPTION;

    enum Operation : int {
        OperationPurgeAll = 1,
        OperationPurgeFiles = 2,
        OperationPurgeSubdirectories = 3,
        OperationSalvageFiles = 4,
        OperationSalvageAll = 5,
    };
    enum MessageType : int {
        MessagePurging = 1,
        MessageSalvaging = 2,
        MessagePurged = 3,
        MessageSalvaged = 4,
        MessageFileError = 8,
        MessageEnd = 9,
        MessageListing = 11,
        MessageNameClash = 12,
    };
    enum Answer : int { AnswerRetry = 5, AnswerSkip = 6, AnswerAbort = 7, AnswerRename = 13 };

    explicit krnPurgeSalvageThread(krnPurgeSalvageEngine* engine);
    // Stops a run that is still going (as an abort) and waits for it: the run uses this object.
    ~krnPurgeSalvageThread() override;

    // The starters: store the operation (and a copy of the files), then start the thread.
    void PurgeAllFiles();
    void PurgeFiles(const std::list<BFS::tvcDeletedInfo>& files);
    void PurgeSubdirectories();
    void SalvageFiles(const std::list<BFS::tvcDeletedInfo>& files);
    void SalvageAllFiles();
    // Starts whatever operation code was stored last (any code; unknown ones end the run at once).
    void Start(int operation);

    bool hasMessages();
    // How many messages wait.
    std::size_t messageCount();
    // The oldest message, left in the queue; null when there is none.
    queuePurgeSalvageItem* frontMessage();
    // Takes the oldest message out; the caller owns it.
    std::unique_ptr<queuePurgeSalvageItem> popMessage();

    void setAnswer(int answer);
    void setNewFileName(const std::string& name);
    // Wakes the worker waiting for an answer; an answer given before it waits is kept.
    void Resume();
    void setCanceled(bool canceled);

    void setOperation(int operation) { m_Operation = operation; }
    int getOperation() const { return m_Operation; }
    void setFileList(const std::list<BFS::tvcDeletedInfo>& files) { m_FileList = files; }
    std::list<BFS::tvcDeletedInfo> getFileList() const { return m_FileList; }

protected:
    void Process() override;

private:
    // Each returns true once it has posted the run's end message.
    bool threadPurgeAll();
    bool threadPurgeFiles(const std::list<BFS::tvcDeletedInfo>& files);
    bool threadPurgeSubdirectory();
    bool threadPurgeFolder(const std::string& directory);
    bool threadSalvageFiles(const std::list<BFS::tvcDeletedInfo>& files);
    bool threadSalvageAll();
    // Purges one file, asking what to do while it fails; false once the run is cancelled.
    // With goneIsDone a file that is no longer there counts as purged.
    template <class Purge>
    bool purgeFile(const std::string& path, const std::string& askedName, bool goneIsDone, Purge&& purge);

    // Posts a question and waits for the answer, which it returns.
    int ask(int type, const std::string& text);
    // Asks about a file that failed, with the failure, so the question can say why.
    int ask(int type, const std::string& text, const bcpException& failure);
    int ask(std::unique_ptr<queuePurgeSalvageItem> question);
    void Suspend();
    bool isCanceled();
    int getAnswer();
    std::string getNewFileName();

    void post(int type, const std::string& text);
    bool postEnd(const std::string& text);
    bool postEnd(const bcpException& exception, const std::string& text);
    bool postCanceled();
    void endWithUnexpected(const bcpException& failure);

    CCondMutex m_CondMutex;
    bool m_bSuspended = false;
    CCriticalSection m_CancelMutex;
    bool m_bCanceled = false;
    queuePurgeSalvage m_Queue;
    std::list<BFS::tvcDeletedInfo> m_FileList;
    int m_Operation = 0;
    int m_Answer = 0;
    std::string m_NewFileName;
};
