#pragma once

#include "IConfirm.h"
#include "absConnection.h"
#include "absLoginObject.h"
#include "absServer.h"
#include "absTree.h"
#include "krnOptionsEngineHolder.h"
#include "tvcConventions.h"

#include <memory>
#include <string>

class krnOptionsEngine;

namespace BCP {
class bcpConnection2;
class bcpConnectionRef;
} // namespace BCP

// The business side of logging in: logs the user in to directory trees and
// file servers, out again, changes passwords and keeps credentials in the
// credential store. Questions go to the user through an IConfirm; failures of
// the client libraries become exceptions with texts for the user.
//
// Password parameters are references, so the wipe reaches the caller's text:
// a login wipes it once the client library has had it, whatever the outcome;
// the credential store once it has stored it; a password change once the
// change went through (a refused change leaves both texts for another try).
class krnLoginEngine : public krnOptionsEngineHolder {
public:
    TVC_EXCEPTION;

    // The codes a refused login carries, named once for the engine that
    // throws them and the login dialog that answers them. The first few tell
    // which part of the request to look at again, so the dialog can take the
    // user there; the dialog's own name checks, made before the engine is
    // asked, have codes of their own.
    enum LoginCode : int {
        // krnLoginEngine::Exception
        ServerProblem = 0, // also a missing name of one login variant, or a directory login that did not hold
        TreeProblem = 1,
        UserProblem = 2, // also a wrong password and any other refusal the client library does not say more of
        UserDeclined = 3,
        LoginTimedOut = -62,
        RestrictedLoginTime = -218,
        UnauthorizedStation = -219,
        AccountDisabled = -220,
        GraceLoginsExpired = -222,
        ConnectionLimit = 65319,
        PasswordExpired = 35294,
        NotAUserObject = 35306,
        // frmLoginImpl::Exception
        UnlistableName = 0,
        ServerNameTooLong = 1,
        TreeNameTooLong = 2,
    };

    krnLoginEngine();
    virtual ~krnLoginEngine();
    krnLoginEngine(const krnLoginEngine&) = delete;
    krnLoginEngine& operator=(const krnLoginEngine&) = delete;

    void Initialize();

    void setConfirm(IConfirm* aConfirm) { m_Confirm = aConfirm; }
    IConfirm* getConfirm();
    bool isConfirmAttached() const { return m_Confirm != nullptr; }
    BCP::bcpConnection2* getConnection();
    // Whether the last login asked for a password change (grace logins).
    bool isChangePasswordRequested() const { return m_ChangePasswordRequested; }

    // Logs in as the request says. A tree login stores the full user name into
    // the request; a login by a server of another tree replaces the request's
    // server by a server of that tree. The request keeps its password: its
    // owner wipes it once the credential store and the scripts have it.
    void doLoginOperation(absLoginObject* aLoginObject);

    std::string LoginToTree(const std::string& aUserName, const std::string& aContext, std::string& aPassword,
                            const std::string& aTree);
    std::string resolveUserName(const std::string& aUserName, const std::string& aContext, const std::string& aTree,
                                const std::string& aServer);
    std::string checkUserObject(const std::string& aFullName, const std::string& aTree);
    void doCheckGraceLoginLeft(const std::string& aTree);
    void LoginToServer(const std::string& aUserName, const std::string& aContext, std::string& aPassword,
                       const std::string& aServer);

    void doLogoutOperation(const absTree& aTree, bool aFlag);
    void doLogoutOperation(BCP::bcpConnectionRef aReference, bool aAsk);
    void doLogoutOperation(const absServer& aServer);
    void doLogoutOperation(const absConnection& aConnection);
    void doInternalLogout(const absTree& aTree);
    void logoutAllTrees();
    // Every tree login with its connections, then every login to a server
    // outside a tree login, without asking.
    void logoutAllConnections();

    void doChangePassword(const absTree& aTree, std::string& aOldPassword, std::string& aNewPassword);
    void doChangePassword(const absConnection& aConnection);
    void getLoggedUser(const std::string& aTreeName, const std::string& aServerName, std::string& aTree,
                       std::string& aUser);
    std::string GetUserFromVosa(const std::string& aTree);
    void SavePasswordInVosa(const std::string& aTree, std::string& aPassword, const std::string& aUser);

private:
    // The refusals that read the same whether the login went to a tree or to a server.
    [[noreturn]] void throwLoginRefused(int outsideCode);

    IConfirm* m_Confirm;
    // Owns the options engine its holder base points to.
    std::unique_ptr<krnOptionsEngine> m_OptionsEngine;
    std::unique_ptr<BCP::bcpConnection2> m_pConnection;
    bool m_ChangePasswordRequested = false;
};
