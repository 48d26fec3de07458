#pragma once

#include "absBRPath.h"
#include "tvcConventions.h"
#include "tvcDeletedInfo.h"

#include <list>
#include <memory>
#include <string>

class IConfirm;
class ILogin;

namespace BCP {
class bcpConnection2;
}

// The business side of purge and salvage for one server directory: its own
// connection to the server, the directory's entry path ("VOL:dir/sub"), and the
// list, purge, salvage and exists operations on it. No lock: one thread at a
// time uses it (the worker during a run, the GUI thread between runs).
class krnPurgeSalvageEngine {
public:
    TVC_EXCEPTION;

    enum Code : int { InvalidDirectoryPath = 1 };

    explicit krnPurgeSalvageEngine(bool doNotShowZeroSize = true);
    virtual ~krnPurgeSalvageEngine();
    krnPurgeSalvageEngine(const krnPurgeSalvageEngine&) = delete;
    krnPurgeSalvageEngine& operator=(const krnPurgeSalvageEngine&) = delete;

    void Initialize();
    void Terminate();

    // Stores the name, closes an open connection and opens one to that server.
    void setServerName(const std::string& serverName);
    std::string getServerName() const { return m_ServerName; }
    // Stores the path, then checks it: without a colon, code 1 "INVALID DIRECTORY PATH".
    void setPath(const std::string& path);
    std::string getPath() const { return m_Path; }
    void setBRPath(const absBRPath& path);

    BCP::bcpConnection2* getConnection() const { return m_pConnection.get(); }

    bool isDoNotShowZeroSize() const { return m_bDoNotShowZeroSize; }
    void setDoNotShowZeroSize(bool value) { m_bDoNotShowZeroSize = value; }

    // The deleted files, leaving out those of 0 bytes as the option says, or as told.
    std::list<BFS::tvcDeletedInfo> getDeletedFileList();
    std::list<BFS::tvcDeletedInfo> getDeletedFileList(bool leaveOutZeroSize);
    void purgeDeletedFile(BFS::tvcDeletedInfo file);
    // An empty new name keeps the file's own name.
    void salvageDeletedFile(BFS::tvcDeletedInfo file, const std::string& newName);
    // False also when the server refuses the question.
    bool isFileExists(const std::string& entryPath);

    void setConfirm(IConfirm* confirm) { m_Confirm = confirm; }
    bool isConfirmAttached() const { return m_Confirm != nullptr; }
    IConfirm* getConfirm() const;
    void setLogin(ILogin* login) { m_Login = login; }
    bool isLoginAttached() const { return m_Login != nullptr; }
    ILogin* getLogin() const;

private:
    IConfirm* m_Confirm = nullptr; // not owned
    ILogin* m_Login = nullptr;     // not owned
    std::string m_DirPath;
    std::string m_Volume;
    std::string m_Path;
    std::string m_ServerName;
    std::unique_ptr<BCP::bcpConnection2> m_pConnection;
    bool m_bDoNotShowZeroSize;
};
