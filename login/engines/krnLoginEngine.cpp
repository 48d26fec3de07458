#define TVC_REVISION "$Revision: 3338 $"
#include "krnLoginEngine.h"

#include "BCP.h"
#include "QDS.h"
#include "absTreeList.h"
#include "krnOptionsEngine.h"
#include "tvcBusyWait.h"
#include "tvcStringUtils.h"
#include "tvcTr.h"
#include "tvcVOSA.h"

#include <cstdint>

namespace {

// OpenConnByName's name format, open state and transport, the same at every call.
constexpr std::uint32_t NameFormat = 0x8000;
constexpr std::uint32_t OpenState = 8;
constexpr std::uint32_t Transport = 0x8000;
// Opening on an existing reference.
constexpr std::uint32_t OpenByReference = 2;
// The directory context value that makes WhoAmI and CanonicalizeName answer
// in the form the already-logged-in check compares.
constexpr int NameContextKey = 1;
constexpr std::uint32_t NameContextValue = 23;
constexpr int WhoAmIContextFlag = 16;

constexpr int YesNo = IConfirm::ButtonYes | IConfirm::ButtonNo;
constexpr int CancelYesNo = IConfirm::ButtonCancel | IConfirm::ButtonYes | IConfirm::ButtonNo;

int low16(const bcpException& e) {
    return e.getCode() & 0xFFFF;
}

// A step whose failure only means "try it another way" must not take a network that
// another program keeps busy for a missing server or user: that failure goes on up.
void passOnBusy(const bcpException& e) {
    if (e.getCode() == tvcNetworkBusyCode)
        throw e;
}

std::string tr(const char* text) {
    return tvcTrUtf8(text);
}

// The current user of a tree's directory context and a name to compare it
// with, both as lower-case canonical names when the directory can make them.
struct Identities {
    std::string current;
    std::string other;
};

// Reads WhoAmI of the tree with the name-form context value and canonicalises
// both names. When canonicalising fails, the names stay as they were; with
// otherEmptyOnFailure the other name is then empty, which never equals the
// current user, so the caller asks rather than assume the same user.
Identities identitiesOnTree(const std::string& tree, const std::string& other, bool otherEmptyOnFailure) {
    QDS::qdsContext context(0);
    context.setTree(tree);
    std::uint32_t saved = 0;
    context.getContext(NameContextKey, &saved);
    std::uint32_t nameForm = NameContextValue;
    context.setContext(NameContextKey, &nameForm);
    Identities ids;
    ids.current = context.WhoAmI();
    ids.other = otherEmptyOnFailure ? std::string() : other;
    try {
        ids.current = ConvertToLower(context.CanonicalizeName(ids.current));
        ids.other = ConvertToLower(context.CanonicalizeName(other));
    } catch (const bcpException& e) {
        CTrace::Warning("Canonicalize Name Error : %s", e.getDescription().c_str());
    }
    context.setContext(NameContextKey, &saved);
    return ids;
}

// Wipes a secret when it goes out of scope, on every path.
struct SecretGuard {
    std::string& secret;
    ~SecretGuard() { ZeroString(secret); }
};

} // namespace

krnLoginEngine::krnLoginEngine() : m_Confirm(nullptr) {
    TVC_TRACE_METHOD();
    Initialize();
}

krnLoginEngine::~krnLoginEngine() {
    TVC_TRACE_METHOD();
    try {
        getkrnOptionsEngine();
        setkrnOptionsEngine(nullptr);
        m_OptionsEngine.reset();
    } catch (const bcpException& e) {
        tvcTraceException(e);
    }
}

void krnLoginEngine::Initialize() {
    TVC_TRACE_METHOD();
    m_ChangePasswordRequested = false;
    if (m_pConnection)
        TVC_THROW("Assertion: this->m_pConnection==__null", bcpException::AssertionCode);
    m_pConnection = std::make_unique<BCP::bcpConnection2>(0, 0);
    if (iskrnOptionsEngineAttached())
        TVC_THROW("Assertion: !this->iskrnOptionsEngineAttached()", bcpException::AssertionCode);
    m_OptionsEngine = std::make_unique<krnOptionsEngine>();
    setkrnOptionsEngine(m_OptionsEngine.get());
}

IConfirm* krnLoginEngine::getConfirm() {
    if (m_Confirm == nullptr)
        TVC_THROW("Assertion: this->m_Confirm != __null", bcpException::AssertionCode);
    return m_Confirm;
}

BCP::bcpConnection2* krnLoginEngine::getConnection() {
    TVC_TRACE_METHOD();
    if (!m_pConnection)
        TVC_THROW("Assertion: this->m_pConnection != __null", bcpException::AssertionCode);
    return m_pConnection.get();
}

// ---------------------------------------------------------------------------
// The login operation

void krnLoginEngine::doLoginOperation(absLoginObject* aLoginObject) {
    TVC_TRACE_METHOD();
    if (aLoginObject == nullptr)
        TVC_THROW("Assertion: aLoginObject != __null", bcpException::AssertionCode);
    aLoginObject->TraceDump();
    m_ChangePasswordRequested = false;

    if (aLoginObject->getUserName().empty())
        TVC_THROW(tr("User Name is not defined"), UserProblem);
    if (aLoginObject->getServer().empty() && aLoginObject->getTree().empty())
        TVC_THROW(tr("Tree or server name is not defined"), TreeProblem);

    if (aLoginObject->getClearConnections())
        logoutAllTrees();

    const std::string userName = getkrnOptionsEngine()->isDotsAllowed() ? AddSlashToDots(aLoginObject->getUserName())
                                                                        : aLoginObject->getUserName();
    const std::string tree = aLoginObject->getTree();
    const std::string context = aLoginObject->getContext();
    const std::string server = aLoginObject->getServer();
    // The engine's own copy of the password; the login wipes it, and so does
    // the guard on the paths that fail before the login call.
    std::string password = aLoginObject->getPassword();
    SecretGuard passwordGuard{password};

    if (server.empty()) {
        aLoginObject->setLoggedUserName(LoginToTree(userName, context, password, tree));
        return;
    }

    std::string serverTree;
    {
        BCP::bcpConnection2 connection(0, 0);
        try {
            connection.OpenConnByName(server, NameFormat, OpenState, Transport);
            serverTree = connection.getTree();
        } catch (const bcpException& e) {
            passOnBusy(e);
            // A server that cannot be reached has no tree; the request's tree decides.
        }
    }

    if (tree.empty() || ICompareString(tree, serverTree)) {
        LoginToServer(userName, context, password, server);
        return;
    }

    // The server belongs to another tree (or cannot be reached): log in to
    // the tree and use a server of it instead.
    aLoginObject->setLoggedUserName(LoginToTree(userName, context, password, tree));
    // The login stands: a server of the tree that cannot be named now leaves
    // the request's server as typed, and whoever uses it meets the failure.
    try {
        BCP::bcpConnection2 treeConnection(0, 0);
        treeConnection.OpenConnByName(tree, NameFormat, OpenState, Transport);
        aLoginObject->setServer(treeConnection.getServerName());
    } catch (const bcpException& e) {
        tvcTraceException(e);
    }
}

// ---------------------------------------------------------------------------
// Login to a tree

std::string krnLoginEngine::LoginToTree(const std::string& aUserName, const std::string& aContext,
                                        std::string& aPassword, const std::string& aTree) {
    TVC_TRACE_METHOD();
    if (aUserName.empty())
        TVC_THROW(tr("User name is not defined"), ServerProblem);
    if (aTree.empty())
        TVC_THROW(tr("Tree is not defined"), ServerProblem);

    std::string resolvedTree = aTree;
    try {
        BCP::ResolveTree(&resolvedTree);
    } catch (const BCP::bcpConnection2::Exception& e) {
        resolvedTree = aTree;
        if (low16(e) == BCP::NO_SUCH_SERVER)
            TVC_THROW(tr("The tree [") + aTree + tr("] cannot be found. Choose a different tree."), TreeProblem);
    }

    std::string result;
    try {
        result = resolveUserName(aUserName, aContext, resolvedTree, resolvedTree);

        if (isConfirmAttached()) {
            const absTree loggedTree = QDS::getConnectedTrees().FindTree(resolvedTree);
            if (!loggedTree.getTreeName().empty()) {
                const Identities ids = identitiesOnTree(resolvedTree, result, true);
                if (!ICompareString(ids.current, ids.other)) {
                    const int answer = getConfirm()->confirmInformation(
                        tr("You are already logged in to the Tree ") + aTree + tr(" as user ") + ids.current +
                            tr("\nDo you still want to login as ") + ids.other + "?" +
                            tr(" [Answering yes will terminate the existing connection]"),
                        tr("Confirmation"), YesNo);
                    // Only an explicit Yes ends the other login; a box closed
                    // without an answer keeps it.
                    if (answer != IConfirm::ButtonYes)
                        TVC_THROW(tr("User does not want to login"), UserDeclined);
                    doLogoutOperation(loggedTree, false);
                }
            }
        }

        QDS::qdsContext context(0);
        context.setTree(resolvedTree);
        {
            SecretGuard passwordGuard{aPassword};
            context.Login(result, aPassword);
        }
        if (!context.isLoggedIn())
            TVC_THROW(tr("The system could not log you into the network right now.\nTry again."), ServerProblem);
        return result;
    } catch (const QDS::qdsContext::Exception& e) {
        ZeroString(aPassword);
        // The tree login's own texts for these refusals; the others read as the server login's.
        switch (low16(e)) {
        case 0xFF22:
            TVC_THROW(tr("Login denied. You have not changed your password and your grace login period has "
                         "expired.\n Contact your System Administrator."),
                      GraceLoginsExpired);
        case 0xFF26:
            TVC_THROW(tr("You have attempted to log in during a restricted login time.\n Contact your System "
                         "Administrator or try again later."),
                      RestrictedLoginTime);
        case 0xFF24:
            TVC_THROW(tr("Your account is disabled or has expired!\n Contact your System Administrator."),
                      AccountDisabled);
        case 0x89DF: {
            // Logged in on a grace login: the user is asked about the
            // password even when the tree's name cannot be resolved again.
            std::string graceTree = aTree;
            try {
                BCP::ResolveTree(&graceTree);
            } catch (const bcpException& e) {
                tvcTraceException(e);
                graceTree = resolvedTree;
            }
            doCheckGraceLoginLeft(graceTree);
            return result;
        }
        case 0x8800:
            return result;
        default:
            throwLoginRefused(low16(e));
        }
    }
}

std::string krnLoginEngine::resolveUserName(const std::string& aUserName, const std::string& aContext,
                                            const std::string& aTree, const std::string& aServer) {
    TVC_TRACE_METHOD();
    std::string name;
    try {
        if (!aContext.empty()) {
            name = aUserName + "." + aContext;
            checkUserObject(name, aTree);
            CTrace::Debug("User entered: username [%s] and context [%s]", aUserName.c_str(), aContext.c_str());
        } else {
            name = aUserName;
            checkUserObject(name, aTree);
            CTrace::Debug("User entered: username with context [%s]", aUserName.c_str());
        }
        return name;
    } catch (const bcpException& e) {
        passOnBusy(e);
    }

    // The name is no user object as typed: try it in the default context of
    // the server (or of a server of the tree).
    try {
        BCP::bcpConnection2 connection(0, 0);
        connection.OpenConnByName(aServer, NameFormat, OpenState, Transport);
        QDS::qdsContext context(0);
        context.setTree(aTree);
        context.setDNModeTypeless(true);
        const std::string serverContext = context.getServerContext(&connection);
        name = aUserName + "." + serverContext;
        checkUserObject(name, aTree);
        CTrace::Debug("User entered: username [%s] + default context[%s]", aUserName.c_str(), serverContext.c_str());
        CTrace::Debug("username with default context [%s] got resolved", name.c_str());
        return name;
    } catch (const bcpException& e) {
        passOnBusy(e);
    }
    TVC_THROW((aContext.empty() ? aUserName : name) + tr(" is not a user object"), NotAUserObject);
}

std::string krnLoginEngine::checkUserObject(const std::string& aFullName, const std::string& aTree) {
    TVC_TRACE_METHOD();
    QDS::qdsContext context(0);
    context.setTree(aTree);
    context.resolveName(aFullName);
    if (context.ReadObjectInfo(aFullName).getBaseClass() != "User")
        TVC_THROW(aFullName + tr(" is not a user object"), NotAUserObject);
    return aFullName;
}

void krnLoginEngine::doCheckGraceLoginLeft(const std::string& aTree) {
    TVC_TRACE_METHOD();
    if (aTree.empty())
        return;
    m_ChangePasswordRequested = false;
    try {
        QDS::qdsContext context(0);
        context.setTree(aTree);
        std::int32_t value = 0;
        const int left = context.getQDSGraceLogins(value);
        if (value < 0)
            return;
        const std::string caption = tr("Tarvex Password Expired:");
        if (left >= 1) {
            std::string text = tr("You have %i grace login attempt(s) remaining.\nYou will need to change password "
                                  "before it expires\nDo you want to change your password now?.\n");
            const auto at = text.find("%i");
            if (at != std::string::npos)
                text.replace(at, 2, std::to_string(left));
            const int answer = getConfirm()->confirmInformation(text, caption, CancelYesNo);
            m_ChangePasswordRequested = answer == IConfirm::ButtonYes;
        } else {
            getConfirm()->confirmQuestion(tr("You have 0 grace login attempt(s) remaining.\nPlease change your "
                                             "password now in order to avoid being locked out.\n"),
                                          caption, IConfirm::ButtonOk);
            m_ChangePasswordRequested = true;
        }
    } catch (const bcpException& e) {
        tvcTraceException(e);
    }
}

// ---------------------------------------------------------------------------
// Login to a server

void krnLoginEngine::LoginToServer(const std::string& aUserName, const std::string& aContext, std::string& aPassword,
                                   const std::string& aServer) {
    TVC_TRACE_METHOD();
    std::string fullName = aUserName;
    if (aUserName.empty())
        TVC_THROW(tr("User name is not defined"), ServerProblem);
    if (aServer.empty())
        TVC_THROW(tr("Server is not defined"), ServerProblem);

    try {
        BCP::bcpConnection2 connection(0, 0);
        connection.OpenConnByName(aServer, NameFormat, OpenState, Transport);
        const std::string serverTree = connection.getTree();
        const std::string serverName = connection.getServerName();

        fullName = resolveUserName(aUserName, aContext, serverTree, serverName);

        if (isConfirmAttached() && !serverTree.empty()) {
            const BCP::AUTHENTICATION_STATE state = connection.getAuthenticationState();
            // A connection still authenticated through a tree login that has
            // ended elsewhere has no user to ask about: the login goes over it.
            const absTree loggedTree =
                state == BCP::AUTHENTICATED_BY_TREE ? QDS::getConnectedTrees().FindTree(serverTree) : absTree();
            if (!loggedTree.getTreeName().empty()) {
                const Identities ids = identitiesOnTree(serverTree, fullName, false);
                fullName = ids.other;
                if (!ICompareString(ids.current, fullName)) {
                    const int answer = getConfirm()->confirmInformation(
                        tr("You are already logged in to the Tree ") + serverTree + tr(" as user ") + ids.current +
                            tr("\nDo you still want to login as ") + fullName + "?" +
                            tr(" [Answering yes will terminate the existing connection]"),
                        tr("Confirmation"), YesNo);
                    if (answer != IConfirm::ButtonYes)
                        TVC_THROW(tr("User has declined to log in to the server"), UserDeclined);
                    // Ending only the directory login would leave the tree's
                    // other connections authenticated through nothing.
                    doLogoutOperation(loggedTree, false);
                    connection.Close();
                    connection.OpenConnByName(aServer, NameFormat, OpenState, Transport);
                }
            } else if (state == BCP::AUTHENTICATED_TO_SERVER) {
                const int answer =
                    getConfirm()->confirmInformation(tr("You are already logged in to the server ") + serverName +
                                                         tr("\nDo you still want to login as ") + fullName + "?",
                                                     tr("Confirmation"), YesNo);
                if (answer != IConfirm::ButtonYes)
                    TVC_THROW(tr("User has declined log in to the server"), UserDeclined);
            }
        }

        SecretGuard passwordGuard{aPassword};
        connection.LoginToFileServer(fullName, aPassword);
    } catch (const BCP::bcpConnection2::Exception& e) {
        ZeroString(aPassword);
        // The server login's own texts for these refusals; the others read as the tree login's.
        switch (low16(e)) {
        case 0xFF22:
            TVC_THROW(tr("Login denied. You have not changed your password and your grace login period has "
                         "expired.\nContact your System Administrator."),
                      GraceLoginsExpired);
        case 0xFF24:
            TVC_THROW(tr("Your account is disabled or has expired!\nContact your System Administrator"),
                      AccountDisabled);
        case 0xFF26:
            TVC_THROW(tr("You have attempted to log in during a restricted login time.\nContact your System "
                         "Administrator or try again later."),
                      RestrictedLoginTime);
        case 0x8847:
            TVC_THROW(tr("The server [") + aServer + tr("] cannot be found. Choose a different server."),
                      ServerProblem);
        case 0x89DF:
            try {
                BCP::bcpConnection2 graceConnection(0, 0);
                graceConnection.OpenConnByName(aServer, NameFormat, OpenState, Transport);
                doCheckGraceLoginLeft(graceConnection.getTree());
            } catch (const bcpException&) {
            }
            return;
        case 0x8800:
            return;
        default:
            throwLoginRefused(low16(e));
        }
    }
}

void krnLoginEngine::throwLoginRefused(int outsideCode) {
    switch (outsideCode) {
    case 0xFF27:
        TVC_THROW(tr("The limited number of user connection."), ConnectionLimit);
    case 0xFF25:
        TVC_THROW(tr("You are trying to log in from an unauthorized station.\nThe supervisor has restricted the "
                     "stations you may log in from."),
                  UnauthorizedStation);
    case 0xFFC2:
        TVC_THROW(tr("Login request has timed out."), LoginTimedOut);
    case 0x89DE:
        TVC_THROW(tr("Your password has expired."), PasswordExpired);
    default:
        // A wrong password, mostly: the library says no more than that the login failed.
        TVC_THROW(tr("The system could not log you into the network.\nMake sure that the name and connection "
                     "information are correct, then type your password again."),
                  UserProblem);
    }
}

// ---------------------------------------------------------------------------
// Logout

void krnLoginEngine::doLogoutOperation(const absTree& aTree, bool /*aFlag: this variant never asks*/) {
    TVC_TRACE_METHOD();
    if (aTree.getTreeName().empty())
        TVC_THROW("Assertion: aTree.getTreeName().size()!=0", bcpException::AssertionCode);
    std::string treeName = aTree.getTreeName();
    try {
        BCP::ResolveTree(&treeName);
    } catch (const bcpException&) {
        treeName = aTree.getTreeName();
    }
    QDS::qdsContext context(0);
    context.setTree(treeName);
    context.SwitchToDefaultContext();
    const BCP::bcpConnectionRefList references = BCP::getConnectedReferences(aTree);
    context.Logout();
    for (const BCP::bcpConnectionRef& reference : references)
        doLogoutOperation(reference, false);
}

void krnLoginEngine::doLogoutOperation(BCP::bcpConnectionRef aReference, bool aAsk) {
    TVC_TRACE_METHOD();
    BCP::AUTHENTICATION_STATE state;
    try {
        state = aReference.getAuthenticationState();
    } catch (const bcpException&) {
        return;
    }
    if (state == BCP::NOT_AUTHENTICATED)
        return;
    if (state != BCP::AUTHENTICATED_TO_SERVER && state != BCP::AUTHENTICATED_BY_TREE) {
        aReference.SysCloseConnRef();
        return;
    }

    // The last connection of a tree the workstation is logged in to carries
    // the directory login: closing it means logging out of the tree, which the
    // user agrees to first. Nothing is logged out before the answer. A
    // connection made to the server alone, with no login to its tree, carries
    // none and is closed like any other.
    if (aAsk) {
        const absTree tree = aReference.getTreeObject();
        if (!tree.getTreeName().empty() && !tree.getLoggedName().empty() &&
            BCP::getConnectedReferences(tree).size() == 1) {
            const std::string& name = tree.getTreeName();
            const int answer = getConfirm()->confirmInformation(
                tr("This connection must be maintained for eVantry use on tree ") + name +
                    tr(".\n It can only be removed after logging out of eVantry on the tree.\n\nDo you wish to logout "
                       "of eVantry on the ") +
                    name + tr(" now?"),
                tr("Tarvex Service:"), CancelYesNo);
            if (answer != IConfirm::ButtonYes)
                TVC_THROW(tr("User has declined to log out"), UserDeclined);
            doLogoutOperation(tree, false);
            return;
        }
    }

    if (state == BCP::AUTHENTICATED_TO_SERVER) {
        BCP::bcpConnection2 connection(0, 0);
        connection.OpenConnByRef(aReference.getReference(), OpenByReference);
        connection.LogoutFromFileServer();
    }
    {
        BCP::bcpConnection2 connection(0, 0);
        connection.OpenConnByRef(aReference.getReference(), OpenByReference);
        connection.UnlicenseConn();
    }
    aReference.SysCloseConnRef();
}

void krnLoginEngine::doLogoutOperation(const absServer& aServer) {
    TVC_TRACE_METHOD();
    BCP::bcpConnection2 connection(0, 0);
    connection.OpenConnByName(aServer.getServerName(), NameFormat, OpenState, Transport);
    doLogoutOperation(BCP::bcpConnectionRef(connection.getReference()), true);
}

void krnLoginEngine::doLogoutOperation(const absConnection& aConnection) {
    TVC_TRACE_METHOD();
    doLogoutOperation(BCP::bcpConnectionRef(aConnection.getConnRef()), true);
}

void krnLoginEngine::doInternalLogout(const absTree& aTree) {
    TVC_TRACE_METHOD();
    if (aTree.getTreeName().empty())
        TVC_THROW("Assertion: aTree.getTreeName().size()!=0", bcpException::AssertionCode);
    QDS::qdsContext context(0);
    context.setTree(aTree.getTreeName());
    context.SwitchToDefaultContext();
    context.Logout();
}

void krnLoginEngine::logoutAllTrees() {
    TVC_TRACE_METHOD();
    for (const absTree& tree : QDS::getConnectedTrees())
        doLogoutOperation(tree, true);
}

void krnLoginEngine::logoutAllConnections() {
    TVC_TRACE_METHOD();
    logoutAllTrees();
    for (const BCP::bcpConnectionRef& reference : BCP::getConnectedReferences())
        doLogoutOperation(reference, false);
}

// ---------------------------------------------------------------------------
// Passwords and the credential store

void krnLoginEngine::doChangePassword(const absTree& aTree, std::string& aOldPassword, std::string& aNewPassword) {
    TVC_TRACE_METHOD();
    QDS::qdsContext context(0);
    context.setTree(aTree.getTreeName());
    context.SwitchToDefaultContext();
    const std::string user = context.WhoAmI();
    context.ChangePassword(user, aOldPassword, aNewPassword, 0);
    ZeroString(aOldPassword);
    ZeroString(aNewPassword);
}

void krnLoginEngine::doChangePassword(const absConnection& /*aConnection*/) {
    TVC_TRACE_METHOD();
    TVC_THROW(tr("Change password for connection is not implemented yet."), bcpException::AssertionCode);
}

void krnLoginEngine::getLoggedUser(const std::string& aTreeName, const std::string& aServerName, std::string& aTree,
                                   std::string& aUser) {
    TVC_TRACE_METHOD();
    if (!aTreeName.empty())
        aTree = aTreeName;
    else if (!aServerName.empty())
        aTree = aServerName;
    try {
        BCP::ResolveTree(&aTree);
    } catch (const BCP::bcpConnection2::Exception&) {
    }
    QDS::qdsContext context(0);
    context.setTree(aTree);
    context.addFlags(WhoAmIContextFlag);
    aUser = context.WhoAmI();
}

std::string krnLoginEngine::GetUserFromVosa(const std::string& aTree) {
    TVC_TRACE_METHOD();
    if (aTree.empty())
        TVC_THROW("Assertion: aTree.size()!=0", bcpException::AssertionCode);
    tvcVOSA store;
    std::string user;
    store.GetCredentials(aTree, &user);
    return user;
}

void krnLoginEngine::SavePasswordInVosa(const std::string& aTree, std::string& aPassword, const std::string& aUser) {
    TVC_TRACE_METHOD();
    if (aTree.empty())
        TVC_THROW("Assertion: aTree.size()!=0", bcpException::AssertionCode);
    if (aUser.empty())
        TVC_THROW("Assertion: aUser.size()!=0", bcpException::AssertionCode);
    tvcVOSA store;
    store.SaveCredentials(aUser, aPassword, aTree);
    ZeroString(aPassword);
}
