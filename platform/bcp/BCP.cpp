/*
 * Answers BCP queries from the simulated network store. Each call opens a bcpNetwork::Session, may
 * throw an injected fault, and only then reads trees, servers or local connections. Failures are
 * thrown as bcpConnection2::Exception through FAIL, which passes the file and line along.
 */
#include "BCP.h"

#include "bcpNetwork.h"
#include "simnetStore.h"

namespace BCP {

namespace {

#define FAIL(code, description)                                                                                        \
    bcpNetwork::raise<bcpConnection2::Exception>("BCP", (code), (description), __FILE__, __LINE__)

// Moves each info of the by-value parameter into a new reference, keeping the vector's order.
bcpConnectionRefList referencesOf(std::vector<bcpConnectionInfo> connections) {
    bcpConnectionRefList references;
    for (bcpConnectionInfo& info : connections)
        references.emplace_back(std::move(info));
    return references;
}

} // namespace

void ResolveTree(std::string* tree) {
    bcpNetwork::Session session;
    if (tree == nullptr)
        FAIL(bcpException::AssertionCode, "Assertion: tree != __null");
    // A pending injected fault for this function name fails the call before any lookup.
    if (const std::optional<int> fault = bcpNetwork::takeFault("ResolveTree"))
        FAIL(*fault, "ResolveTree failed (injected)");
    // A tree name is tried first and replaced by the store's spelling of it.
    if (const std::optional<bcpNetwork::Tree> found = bcpNetwork::findTree(*tree)) {
        *tree = found->name;
        return;
    }
    // Failing that, a server name resolves to its tree, but only when the server belongs to one
    // (treeId not 0); otherwise the call fails.
    if (const std::optional<bcpNetwork::Server> server = bcpNetwork::findServer(*tree)) {
        if (server->treeId != 0) {
            *tree = server->treeName;
            return;
        }
    }
    FAIL(NO_SUCH_SERVER, "The tree [" + *tree + "] cannot be found");
}

bool isServerAuthenticated(const std::string& server) {
    bcpNetwork::Session session;
    if (const std::optional<int> fault = bcpNetwork::takeFault("isServerAuthenticated"))
        FAIL(*fault, "isServerAuthenticated failed (injected)");
    // True when at least one local connection to the named server has an auth_state above 0.
    return bcpNetwork::store()
               .scalar("SELECT count(*) FROM connections c JOIN servers s ON s.id = c.server_id WHERE s.name = ?1 "
                       "AND c.local = 1 AND c.auth_state > 0",
                       {server})
               .integer() > 0;
}

bcpConnectionRefList getConnectedReferences() {
    bcpNetwork::Session session;
    if (const std::optional<int> fault = bcpNetwork::takeFault("getConnectedReferences"))
        FAIL(*fault, "getConnectedReferences failed (injected)");
    return referencesOf(bcpNetwork::localConnections());
}

bcpConnectionRefList getConnectedReferences(const absTree& tree) {
    bcpNetwork::Session session;
    if (const std::optional<int> fault = bcpNetwork::takeFault("getConnectedReferences"))
        FAIL(*fault, "getConnectedReferences failed (injected)");
    const std::optional<bcpNetwork::Tree> found = bcpNetwork::findTree(tree.getTreeName());
    // An unknown tree gives an empty list rather than an error, unlike ResolveTree.
    if (!found)
        return bcpConnectionRefList();
    return referencesOf(bcpNetwork::localConnections(found->id));
}

} // namespace BCP
