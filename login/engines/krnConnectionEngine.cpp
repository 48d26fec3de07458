#include "krnConnectionEngine.h"

#include "BCP.h"
#include "BRSdk.h"
#include "QDS.h"
#include "tvcConventions.h"
#include "tvcStringUtils.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::uint32_t OpenByReference = 2;
// OpenConnByName's name format, open state and transport.
constexpr std::uint32_t NameFormat = 0x8000;
constexpr std::uint32_t OpenState = 8;
constexpr std::uint32_t Transport = 0x8000;
// BRDSSetContext key that binds a directory-client context to a connection.
constexpr int ConnectionContextKey = 8;

// A directory-client context handle for one search, freed on every path.
class ContextHandle {
public:
    ContextHandle() { BRDSCreateContextHandle(&m_handle); }
    ~ContextHandle() { BRDSFreeContext(m_handle); }
    ContextHandle(const ContextHandle&) = delete;
    ContextHandle& operator=(const ContextHandle&) = delete;
    std::uint32_t get() const { return m_handle; }

private:
    std::uint32_t m_handle = 0;
};

} // namespace

krnConnectionEngine::krnConnectionEngine() {
    TVC_TRACE_METHOD();
    Initialize();
}

krnConnectionEngine::~krnConnectionEngine() {
    TVC_TRACE_METHOD();
    Terminate();
}

void krnConnectionEngine::Initialize() {
    TVC_TRACE_METHOD();
}

void krnConnectionEngine::Terminate() {
    TVC_TRACE_METHOD();
}

std::list<absConnection> krnConnectionEngine::getConnectionList() {
    TVC_TRACE_METHOD();
    const BCP::bcpConnectionRefList references = BCP::getConnectedReferences();
    std::list<absConnection> result;
    for (const BCP::bcpConnectionRef& reference : references) {
        // One connection that cannot be read (closed meanwhile, or left
        // authenticated through a tree login that has ended) must not hide
        // the others: it is traced and listed with what could be read, or
        // left out when not even its state can be read.
        absConnection record;
        try {
            record.setServer(reference.getServerName());
            record.setConnectionNumber(reference.getConnectionNumber());
            record.setAuthenticationState(reference.getAuthenticationState());
            record.setConnRef(reference.getReference());
        } catch (const bcpException& e) {
            tvcTraceException(e);
            continue;
        }

        const BCP::AUTHENTICATION_STATE state = record.getAuthenticationState();
        if (state == BCP::NOT_AUTHENTICATED)
            continue;
        record.setProtocol("IP");
        if (state == BCP::AUTHENTICATED_BY_TREE) {
            try {
                // The references were read together with their tree's identity, in its
                // canonical spelling, and their server's address: one look-up for the
                // whole list rather than three per connection.
                const BCP::bcpConnectionInfo info = reference.getAllInfo();
                record.setTree(info.getTreeName());
                record.setAddress(info.getAddress());
                std::string identity = info.getTreeLoggedName();
                std::string user = identity;
                if (identity.empty()) {
                    // Nobody is logged in to the tree: the directory says why.
                    QDS::qdsContext context(0);
                    context.setTree(record.getTree());
                    context.SwitchToDefaultContext();
                    identity = context.WhoAmI();
                    user = context.CanonicalizeName(identity);
                }
                record.setContext(identity);
                record.setUser(user);
            } catch (const bcpException& e) {
                tvcTraceException(e);
            }
        }
        result.push_back(record);
    }
    return result;
}

std::list<std::string> krnConnectionEngine::retrieveAllServersList() {
    TVC_TRACE_METHOD();
    return retrieveServersOf(nullptr);
}

std::list<std::string> krnConnectionEngine::retrieveServersListOfTree(const std::string& treeName) {
    TVC_TRACE_METHOD();
    return retrieveServersOf(&treeName);
}

bool krnConnectionEngine::isServerListedByTree(const std::string& treeName, const std::string& serverName) {
    TVC_TRACE_METHOD();
    const std::list<std::string> listed = retrieveServersListOfTree(treeName);
    const std::string wanted = ConvertToUpper(serverName);
    return std::any_of(listed.begin(), listed.end(),
                       [&](const std::string& name) { return ConvertToUpper(name) == wanted; });
}

std::list<std::string> krnConnectionEngine::retrieveServersOf(const std::string* treeName) {
    std::list<std::string> result;
    for (const BCP::bcpConnectionRef& reference : BCP::getConnectedReferences()) {
        if (reference.getAuthenticationState() != BCP::AUTHENTICATED_BY_TREE)
            continue;
        if (treeName != nullptr && ConvertToUpper(reference.getTreeName()) != ConvertToUpper(*treeName))
            continue;
        BCP::bcpConnection2 connection(0, 0);
        connection.OpenConnByRef(reference.getReference(), OpenByReference);
        const std::uint32_t connectionHandle = connection.getConnHandle();
        ContextHandle handle;
        BRDSSetContext(handle.get(), ConnectionContextKey, &connectionHandle);
        std::list<std::string> found = QDS::qdsContext(0).qdsSearchServers(handle.get());
        // Byte-wise: capitals before small letters, a prefix before its extensions.
        found.sort();
        // Equal names: the one already listed stays first.
        result.merge(found);
        connection.Close();
    }
    return result;
}

absTreeList krnConnectionEngine::getConnectedTrees() {
    return QDS::getConnectedTrees();
}

krnConnectionEngine::LoginCheck krnConnectionEngine::checkExistingLogin(const std::string& tree,
                                                                        const std::string& server) {
    TVC_TRACE_METHOD();
    LoginCheck check;
    if (server.empty()) {
        if (tree.empty())
            return check;
        const absTree wanted(tree);
        for (const absTree& loggedTree : getConnectedTrees()) {
            if (loggedTree == wanted) {
                check.login = ExistingLogin::TreeLoggedIn;
                check.tree = tree;
                return check;
            }
        }
        return check;
    }

    BCP::bcpConnection2 connection(0, 0);
    connection.OpenConnByName(server, NameFormat, OpenState, Transport);
    const BCP::bcpConnectionInfo info = BCP::bcpConnectionRef(connection.getConnRef()).getAllInfo();
    const BCP::AUTHENTICATION_STATE state = info.getAuthentificationState();
    if (!info.isZombie() && (state == BCP::AUTHENTICATED_TO_SERVER || state == BCP::AUTHENTICATED_BY_TREE)) {
        check.login = ExistingLogin::ServerAuthenticated;
        check.server = info.getServerName();
        check.tree = info.getTreeName();
        connection.Close();
        return check;
    }
    // A connection left authenticated through a tree login that has ended
    // cannot take another login of the tree's user.
    if (state != BCP::AUTHENTICATED_BY_TREE) {
        const std::string serverTree = ConvertToUpper(info.getTreeName());
        for (const absTree& loggedTree : getConnectedTrees()) {
            if (ConvertToUpper(loggedTree.getTreeName()) != serverTree)
                continue;
            try {
                // The server names the tree; whether the tree knows the server is the tree's to say.
                if (isServerListedByTree(loggedTree.getTreeName(), server)) {
                    connection.LoginToFileServer(loggedTree.getLoggedName(), std::string());
                    check.login = ExistingLogin::ServerByTreeLogin;
                    check.server = info.getServerName();
                    check.tree = info.getTreeName();
                    connection.Close();
                    return check;
                }
            } catch (const bcpException& e) {
                tvcTraceException(e);
            }
            break;
        }
    }
    check.serverTree = connection.getTree();
    connection.Close();
    return check;
}
