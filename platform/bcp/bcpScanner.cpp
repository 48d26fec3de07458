/*
 * Lists the names the network store's discovery table holds for one kind (servers or trees),
 * sorted without regard to letter case, and wraps each in the caller's type. An injected fault for
 * the operation is raised before anything is read. A workstation without service location gets an
 * empty list.
 */
#include "bcpScanner.h"

#include "SLPCheck.h"
#include "bcpNetwork.h"
#include "simnetStore.h"

bcpScanner::bcpScanner() = default;

std::list<std::string> bcpScanner::scan(const char* kind, const char* operation) {
    BCP::bcpNetwork::Session session;
    // The fault is looked for before the service-location check, so an injected failure is raised
    // even where the scan would find nothing.
    if (const std::optional<int> fault = BCP::bcpNetwork::takeFault(operation))
        throw Exception(std::string(operation) + " failed (injected)", *fault, __FILE__, __LINE__, "bcpScanner");
    std::list<std::string> names;
    if (!SLPCheck::isSLPEnabled())
        return names;
    for (const simnet::Row& row : BCP::bcpNetwork::store().query(
             "SELECT name FROM discovery WHERE kind = ?1 ORDER BY name COLLATE NOCASE", {std::string(kind)}))
        names.push_back(row.text(0));
    return names;
}

std::list<absServer> bcpScanner::getServerList() {
    std::list<absServer> servers;
    for (const std::string& name : scan("server", "getServerList"))
        servers.emplace_back(name);
    return servers;
}

absTreeList bcpScanner::getTreeList() {
    absTreeList trees;
    for (const std::string& name : scan("tree", "getTreeList"))
        trees.emplace_back(name);
    return trees;
}
