#include "krnPurgeSalvageThread.h"

#include "krnPurgeSalvageEngine.h"
#include "queuePurgeSalvageExceptionItem.h"
#include "tvcDirectory.h"
#include "tvcTr.h"

namespace {

// The code the library reports for a deleted file that is no longer there.
constexpr int kInvalidPath = 0x899C;
// ... and for a name that is taken in the directory.
constexpr int kNameExists = 0x89FE;

int lowCode(const bcpException& e) {
    return e.getCode() & 0xFFFF;
}

std::string joined(const std::string& directory, const std::string& name) {
    return directory + "\\" + name;
}

} // namespace

krnPurgeSalvageThread::krnPurgeSalvageThread(krnPurgeSalvageEngine* engine) : krnPurgeSalvageEngineHolder(engine) {
    TVC_TRACE_METHOD();
}

krnPurgeSalvageThread::~krnPurgeSalvageThread() {
    TVC_TRACE_METHOD();
    if (isRunning()) {
        setCanceled(true);
        setAnswer(AnswerAbort);
        Resume();
    }
    Join();
}

void krnPurgeSalvageThread::PurgeAllFiles() {
    TVC_TRACE_METHOD();
    Start(OperationPurgeAll);
}

void krnPurgeSalvageThread::PurgeFiles(const std::list<BFS::tvcDeletedInfo>& files) {
    TVC_TRACE_METHOD();
    setFileList(files);
    Start(OperationPurgeFiles);
}

void krnPurgeSalvageThread::PurgeSubdirectories() {
    TVC_TRACE_METHOD();
    Start(OperationPurgeSubdirectories);
}

void krnPurgeSalvageThread::SalvageFiles(const std::list<BFS::tvcDeletedInfo>& files) {
    TVC_TRACE_METHOD();
    setFileList(files);
    Start(OperationSalvageFiles);
}

void krnPurgeSalvageThread::SalvageAllFiles() {
    TVC_TRACE_METHOD();
    Start(OperationSalvageAll);
}

void krnPurgeSalvageThread::Start(int operation) {
    // Cleared here, before the thread runs, not by the thread itself: a cancel given the
    // moment the run starts, before its thread gets to work, must stop the run. A run
    // still going keeps its own (Startup refuses the second start).
    if (!isRunning()) {
        m_Queue.clear();
        setCanceled(false);
    }
    setOperation(operation);
    Startup();
}

bool krnPurgeSalvageThread::hasMessages() {
    return !m_Queue.empty();
}

std::size_t krnPurgeSalvageThread::messageCount() {
    return m_Queue.size();
}

queuePurgeSalvageItem* krnPurgeSalvageThread::frontMessage() {
    return m_Queue.front();
}

std::unique_ptr<queuePurgeSalvageItem> krnPurgeSalvageThread::popMessage() {
    return m_Queue.pop();
}

// The answer travels under the condition mutex, like the suspended flag it goes with.
void krnPurgeSalvageThread::setAnswer(int answer) {
    m_CondMutex.Lock();
    m_Answer = answer;
    m_CondMutex.Unlock();
}

void krnPurgeSalvageThread::setNewFileName(const std::string& name) {
    m_CondMutex.Lock();
    m_NewFileName = name;
    m_CondMutex.Unlock();
}

int krnPurgeSalvageThread::getAnswer() {
    m_CondMutex.Lock();
    const int answer = m_Answer;
    m_CondMutex.Unlock();
    return answer;
}

std::string krnPurgeSalvageThread::getNewFileName() {
    m_CondMutex.Lock();
    std::string name = m_NewFileName;
    m_CondMutex.Unlock();
    return name;
}

void krnPurgeSalvageThread::Resume() {
    m_CondMutex.Lock();
    m_bSuspended = false;
    m_CondMutex.Signal();
    m_CondMutex.Unlock();
}

void krnPurgeSalvageThread::Suspend() {
    m_CondMutex.Lock();
    while (m_bSuspended)
        m_CondMutex.Wait();
    m_CondMutex.Unlock();
}

void krnPurgeSalvageThread::setCanceled(bool canceled) {
    m_CancelMutex.Enter();
    m_bCanceled = canceled;
    m_CancelMutex.Leave();
}

bool krnPurgeSalvageThread::isCanceled() {
    m_CancelMutex.Enter();
    const bool canceled = m_bCanceled;
    m_CancelMutex.Leave();
    return canceled;
}

int krnPurgeSalvageThread::ask(int type, const std::string& text) {
    return ask(std::make_unique<queuePurgeSalvageItem>(type, text));
}

int krnPurgeSalvageThread::ask(int type, const std::string& text, const bcpException& failure) {
    return ask(std::make_unique<queuePurgeSalvageExceptionItem>(type, failure, text));
}

int krnPurgeSalvageThread::ask(std::unique_ptr<queuePurgeSalvageItem> question) {
    // The flag is up before the question is out, so an answer that comes before the wait is not lost.
    m_CondMutex.Lock();
    m_bSuspended = true;
    m_CondMutex.Unlock();
    m_Queue.push(std::move(question));
    Suspend();
    return getAnswer();
}

void krnPurgeSalvageThread::post(int type, const std::string& text) {
    m_Queue.push(std::make_unique<queuePurgeSalvageItem>(type, text));
}

bool krnPurgeSalvageThread::postEnd(const std::string& text) {
    post(MessageEnd, text);
    return true;
}

bool krnPurgeSalvageThread::postEnd(const bcpException& exception, const std::string& text) {
    m_Queue.push(std::make_unique<queuePurgeSalvageExceptionItem>(MessageEnd, exception, text));
    return true;
}

bool krnPurgeSalvageThread::postCanceled() {
    return postEnd(tvcTrUtf8("Operation was canceled"));
}

void krnPurgeSalvageThread::Process() {
    try {
        switch (getOperation()) {
        case OperationPurgeAll:
            threadPurgeAll();
            break;
        case OperationPurgeFiles:
            threadPurgeFiles(getFileList());
            break;
        case OperationPurgeSubdirectories:
            threadPurgeSubdirectory();
            break;
        case OperationSalvageFiles:
            threadSalvageFiles(getFileList());
            break;
        case OperationSalvageAll:
            threadSalvageAll();
            break;
        default:
            postEnd(tvcTrUtf8("UNKNOWN OPERATION"));
            break;
        }
    } catch (const bcpException& e) {
        tvcTraceException(e);
    } catch (const std::exception& e) {
        endWithUnexpected(bcpException(e.what(), 0, __FILE__, __LINE__, TVC_REVISION));
    } catch (...) {
        endWithUnexpected(bcpException("An unknown exception", 0, __FILE__, __LINE__, TVC_REVISION));
    }
}

// A failure that is none of the library's must not end a run in silence either: the dialog
// would wait for its end message for ever. It ends the run as a failed listing does.
void krnPurgeSalvageThread::endWithUnexpected(const bcpException& failure) {
    tvcTraceException(failure);
    switch (getOperation()) {
    case OperationPurgeSubdirectories:
        postEnd(failure, tvcTrUtf8("Purge subdirectory exception"));
        break;
    case OperationSalvageFiles:
    case OperationSalvageAll:
        postEnd(failure, tvcTrUtf8("SALVAGE Exception"));
        break;
    default:
        postEnd(failure, tvcTrUtf8("Purge Exception"));
        break;
    }
}

bool krnPurgeSalvageThread::threadPurgeAll() {
    TVC_TRACE_METHOD();
    krnPurgeSalvageEngine* engine = getkrnPurgeSalvageEngine();
    std::list<BFS::tvcDeletedInfo> files;
    try {
        post(MessageListing, tvcTrUtf8("Getting list of ") + engine->getPath() + tvcTrUtf8(" files"));
        // All of them, whatever the list shows: the question said all files are purged.
        files = engine->getDeletedFileList(false);
    } catch (const bcpException& e) {
        tvcTraceException(e);
        return postEnd(e, tvcTrUtf8("Purge Exception"));
    }
    return threadPurgeFiles(files);
}

template <class Purge>
bool krnPurgeSalvageThread::purgeFile(const std::string& path, const std::string& askedName, bool goneIsDone,
                                      Purge&& purge) {
    for (;;) {
        if (isCanceled())
            return false;
        try {
            post(MessagePurging, tvcTrUtf8("Purging ") + path);
            purge();
            post(MessagePurged, path + tvcTrUtf8(" purged"));
            return true;
        } catch (const bcpException& e) {
            tvcTraceException(e);
            // The same code says that the directory is gone: that ends the run, reported.
            if (goneIsDone && lowCode(e) == kInvalidPath) {
                krnPurgeSalvageEngine* engine = getkrnPurgeSalvageEngine();
                if (!engine->isFileExists(engine->getPath()))
                    throw;
                return true;
            }
            const int answer = ask(MessageFileError, askedName, e);
            if (answer == AnswerSkip)
                return true;
            if (answer == AnswerAbort)
                return false;
        }
    }
}

bool krnPurgeSalvageThread::threadPurgeFiles(const std::list<BFS::tvcDeletedInfo>& files) {
    TVC_TRACE_METHOD();
    krnPurgeSalvageEngine* engine = getkrnPurgeSalvageEngine();
    const std::string directory = engine->getPath();
    try {
        for (const BFS::tvcDeletedInfo& file : files) {
            const std::string path = joined(directory, file.getFileName());
            // Already gone: someone purged or salvaged it meanwhile, which is what was asked for.
            if (!purgeFile(path, path, true, [&] { engine->purgeDeletedFile(file); }))
                return postCanceled();
        }
    } catch (const bcpException& e) {
        tvcTraceException(e);
        return postEnd(e, tvcTrUtf8("Purge Exception"));
    }
    return postEnd(tvcTrUtf8("Operation finished"));
}

bool krnPurgeSalvageThread::threadPurgeSubdirectory() {
    TVC_TRACE_METHOD();
    if (threadPurgeFolder(getkrnPurgeSalvageEngine()->getPath()))
        return true;
    return postEnd(tvcTrUtf8("Operation finished"));
}

bool krnPurgeSalvageThread::threadPurgeFolder(const std::string& directory) {
    TVC_TRACE_METHOD();
    if (isCanceled())
        return postCanceled();
    absDirectoryList subdirectories;
    try {
        BFS::tvcDirectory handle;
        handle.setbcpConnection2(getkrnPurgeSalvageEngine()->getConnection());
        handle.AllocateTemporary(directory, 0);
        post(MessageListing, tvcTrUtf8("Getting list of ") + directory + tvcTrUtf8(" files"));
        const std::list<BFS::tvcDeletedInfo> files = handle.getDeletedFiles(false);
        for (const BFS::tvcDeletedInfo& file : files) {
            const std::string path = joined(directory, file.getFileName());
            if (!purgeFile(path, file.getFileName(), false, [&] { handle.PurgeDeletedFile(file); }))
                return postCanceled();
        }
        post(MessageListing, tvcTrUtf8("Getting list of folders in ") + directory);
        subdirectories = handle.getDirectoryList();
        // One directory allocated at a time: this one goes before the descent.
        handle.Deallocate();
    } catch (const bcpException& e) {
        tvcTraceException(e);
        return postEnd(e, tvcTrUtf8("Purge subdirectory exception"));
    }
    for (const absDirectory& subdirectory : subdirectories) {
        if (isCanceled())
            return postCanceled();
        // A link leads to a folder elsewhere, perhaps above this one: it is no part of the
        // subtree, and purging through it would reach folders outside it or loop.
        if (subdirectory.isLink())
            continue;
        const std::string path = joined(directory, subdirectory.getDirectoryName());
        CTrace::Debug("PURGING : [%s] ", path.c_str());
        if (threadPurgeFolder(path))
            return true;
    }
    return false;
}

bool krnPurgeSalvageThread::threadSalvageAll() {
    TVC_TRACE_METHOD();
    krnPurgeSalvageEngine* engine = getkrnPurgeSalvageEngine();
    std::list<BFS::tvcDeletedInfo> files;
    try {
        post(MessageListing, tvcTrUtf8("Getting list of ") + engine->getPath() + tvcTrUtf8(" files"));
        files = engine->getDeletedFileList();
    } catch (const bcpException& e) {
        tvcTraceException(e);
        return postEnd(e, tvcTrUtf8("SALVAGE Exception"));
    }
    return threadSalvageFiles(files);
}

bool krnPurgeSalvageThread::threadSalvageFiles(const std::list<BFS::tvcDeletedInfo>& files) {
    TVC_TRACE_METHOD();
    krnPurgeSalvageEngine* engine = getkrnPurgeSalvageEngine();
    const std::string directory = engine->getPath();
    for (const BFS::tvcDeletedInfo& file : files) {
        const std::string& ownName = file.getFileName();
        // The rename mark belongs to this file only: a fresh one for each file.
        bool renamed = false;
        std::string newName;
        bool done = false;
        while (!done) {
            if (isCanceled())
                return postCanceled();
            try {
                post(MessageSalvaging, tvcTrUtf8("Salvaging ") + joined(directory, ownName));
                bool skipped = false;
                while (engine->isFileExists(joined(directory, renamed ? newName : ownName))) {
                    const int answer = ask(MessageNameClash, ownName);
                    if (answer == AnswerAbort)
                        return postCanceled();
                    if (answer == AnswerSkip) {
                        skipped = true;
                        break;
                    }
                    if (answer == AnswerRename) {
                        renamed = true;
                        newName = getNewFileName();
                    }
                }
                if (!skipped) {
                    // A failed salvage is a question like any other failure of the file, so it is
                    // never reported as salvaged: a name taken meanwhile is a name clash.
                    engine->salvageDeletedFile(file, renamed ? newName : std::string());
                    post(MessageSalvaged, joined(directory, ownName) + tvcTrUtf8(" salvaged"));
                }
                done = true;
            } catch (const bcpException& e) {
                tvcTraceException(e);
                const int answer =
                    lowCode(e) == kNameExists ? ask(MessageNameClash, ownName) : ask(MessageFileError, ownName, e);
                if (answer == AnswerAbort)
                    return postCanceled();
                if (answer == AnswerSkip)
                    done = true;
                else if (answer == AnswerRename) {
                    renamed = true;
                    newName = getNewFileName();
                }
            }
        }
    }
    return postEnd(tvcTrUtf8("Operation finished"));
}
