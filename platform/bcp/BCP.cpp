#include "BCP.h"

#include "CTrace.h"
#include "bcpNetwork.h"

namespace BCP {

namespace {

[[noreturn]] void raise(int code, const std::string& description, int line) {
    CTrace::Debug("BCP: %s (code %X)", description.c_str(), static_cast<unsigned>(code));
    throw bcpConnection2::Exception(description, code, __FILE__, line, "BCP");
}

bcpConnectionRefList referencesOf(const std::vector<bcpConnectionInfo>& connections) {
    bcpConnectionRefList references;
    for (const bcpConnectionInfo& info : connections)
        references.emplace_back(info);
    return references;
}

} // namespace

void ResolveTree(std::string* tree) {
    bcpNetwork::Session session;
    if (tree == nullptr)
        raise(bcpException::AssertionCode, "Assertion: tree != __null", __LINE__);
    if (const std::optional<int> fault = bcpNetwork::takeFault("ResolveTree"))
        raise(*fault, "ResolveTree failed (injected)", __LINE__);
    if (const std::optional<bcpNetwork::Tree> found = bcpNetwork::findTree(*tree)) {
        *tree = found->name;
        return;
    }
    if (const std::optional<bcpNetwork::Server> server = bcpNetwork::findServer(*tree)) {
        if (server->treeId != 0) {
            *tree = server->treeName;
            return;
        }
    }
    raise(NO_SUCH_SERVER, "The tree [" + *tree + "] cannot be found", __LINE__);
}

bool isServerAuthenticated(const std::string& server) {
    bcpNetwork::Session session;
    if (const std::optional<int> fault = bcpNetwork::takeFault("isServerAuthenticated"))
        raise(*fault, "isServerAuthenticated failed (injected)", __LINE__);
    return bcpNetwork::store()
               .scalar("SELECT count(*) FROM connections c JOIN servers s ON s.id = c.server_id WHERE s.name = ?1 "
                       "AND c.local = 1 AND c.auth_state > 0",
                       {server})
               .integer() > 0;
}

bcpConnectionRefList getConnectedReferences() {
    bcpNetwork::Session session;
    if (const std::optional<int> fault = bcpNetwork::takeFault("getConnectedReferences"))
        raise(*fault, "getConnectedReferences failed (injected)", __LINE__);
    return referencesOf(bcpNetwork::localConnections());
}

bcpConnectionRefList getConnectedReferences(const absTree& tree) {
    bcpNetwork::Session session;
    if (const std::optional<int> fault = bcpNetwork::takeFault("getConnectedReferences"))
        raise(*fault, "getConnectedReferences failed (injected)", __LINE__);
    const std::optional<bcpNetwork::Tree> found = bcpNetwork::findTree(tree.getTreeName());
    if (!found)
        return bcpConnectionRefList();
    return referencesOf(bcpNetwork::localConnections(found->id));
}

} // namespace BCP
