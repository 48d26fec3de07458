/*
 * Keeps one server connection and one directory for purge and salvage. setServerName opens the
 * connection, and setPath splits the "VOL:dir" path into a volume and a backslash directory. The
 * list, purge and salvage calls each place a temporary directory handle on the stored full path
 * over that connection, so a server and a path must be set first.
 */
#include "krnPurgeSalvageEngine.h"

#include "bcpConnection2.h"
#include "tvcDirectory.h"
#include "tvcTr.h"

krnPurgeSalvageEngine::krnPurgeSalvageEngine(bool doNotShowZeroSize)
    : m_pConnection(std::make_unique<BCP::bcpConnection2>(0, 0)), m_bDoNotShowZeroSize(doNotShowZeroSize) {
    TVC_TRACE_METHOD();
}

krnPurgeSalvageEngine::~krnPurgeSalvageEngine() {
    TVC_TRACE_METHOD();
}

void krnPurgeSalvageEngine::Initialize() {
    TVC_TRACE_METHOD();
}

void krnPurgeSalvageEngine::Terminate() {
    TVC_TRACE_METHOD();
}

void krnPurgeSalvageEngine::setServerName(const std::string& serverName) {
    TVC_TRACE_METHOD();
    m_ServerName = serverName;
    // A second call closes the open connection first, so the engine stays connected only to the
    // last server named.
    if (m_pConnection->IsConnected())
        m_pConnection->Close();
    m_pConnection->OpenConnByName(m_ServerName, 0x8000, 8, 0x8000);
}

void krnPurgeSalvageEngine::setPath(const std::string& path) {
    TVC_TRACE_METHOD();
    // The path is stored before it is checked, so a path without a colon still replaces the old
    // one before the throw.
    m_Path = path;
    const std::string::size_type colon = path.find(':');
    if (colon == std::string::npos)
        TVC_THROW(tvcTrUtf8("INVALID DIRECTORY PATH"), InvalidDirectoryPath);
    // The volume is everything before the first colon and the directory is the rest:
    // "SYS:apps/data" gives volume "SYS" and directory "apps\data\".
    m_Volume = path.substr(0, colon);
    CTrace::Debug("VOLUME [%s]", m_Volume.c_str());
    m_DirPath = path.substr(colon + 1);
    for (char& c : m_DirPath)
        if (c == '/')
            c = '\\';
    // An empty directory ("SYS:") or the root alone ("SYS:\") gets no trailing separator.
    if (!m_DirPath.empty() && m_DirPath != "\\") {
        if (m_DirPath.back() != '\\')
            m_DirPath += '\\';
        CTrace::Debug("PATH [%s]", m_DirPath.c_str());
    }
}

void krnPurgeSalvageEngine::setBRPath(const absBRPath& path) {
    TVC_TRACE_METHOD();
    setServerName(path.getServerName());
    setPath(path.getFullPath());
}

std::list<BFS::tvcDeletedInfo> krnPurgeSalvageEngine::getDeletedFileList() {
    return getDeletedFileList(m_bDoNotShowZeroSize);
}

std::list<BFS::tvcDeletedInfo> krnPurgeSalvageEngine::getDeletedFileList(bool leaveOutZeroSize) {
    TVC_TRACE_METHOD();
    BFS::tvcDirectory directory(m_pConnection.get());
    // The handle is placed on the full path as given, including the colon and the forward slashes,
    // not on the split parts.
    directory.AllocateTemporary(m_Path, 0);
    CTrace::Debug("%s", m_Path.c_str());
    return directory.getDeletedFiles(leaveOutZeroSize);
}

void krnPurgeSalvageEngine::purgeDeletedFile(BFS::tvcDeletedInfo file) {
    TVC_TRACE_METHOD();
    BFS::tvcDirectory directory(m_pConnection.get());
    directory.AllocateTemporary(m_Path, 0);
    directory.PurgeDeletedFile(file);
    directory.Deallocate();
}

void krnPurgeSalvageEngine::salvageDeletedFile(BFS::tvcDeletedInfo file, const std::string& newName) {
    TVC_TRACE_METHOD();
    BFS::tvcDirectory directory(m_pConnection.get());
    directory.AllocateTemporary(m_Path, 0);
    directory.RecoverDeletedFile(file, newName);
    directory.Deallocate();
}

bool krnPurgeSalvageEngine::isFileExists(const std::string& entryPath) {
    TVC_TRACE_METHOD();
    try {
        BFS::tvcDirectory directory(m_pConnection.get());
        return directory.GetPathEntry(entryPath);
    } catch (const bcpException& e) {
        // A failed lookup counts as "not there", whatever the cause.
        tvcTraceException(e);
        return false;
    }
}

IConfirm* krnPurgeSalvageEngine::getConfirm() const {
    TVC_TRACE_METHOD();
    // The confirm object must first be attached with setConfirm; isConfirmAttached checks this
    // without the assertion.
    TVC_ASSERT(this->m_Confirm != __null);
    return m_Confirm;
}

ILogin* krnPurgeSalvageEngine::getLogin() const {
    TVC_TRACE_METHOD();
    TVC_ASSERT(this->m_Login != __null);
    return m_Login;
}
