/*
 * Lists each tree login in the network store as a pair of tree name and the user's full name,
 * oldest login first, ties by tree id; an injected fault raises qdsContext::Exception before the
 * store is read.
 */
#include "QDS.h"

#include "bcpNetwork.h"
#include "simnetStore.h"

namespace QDS {

absTreeList getConnectedTrees() {
    BCP::bcpNetwork::Session session;
    if (const std::optional<int> fault = BCP::bcpNetwork::takeFault("getConnectedTrees"))
        throw qdsContext::Exception("getConnectedTrees failed (injected)", *fault, __FILE__, __LINE__, "QDS");
    absTreeList trees;
    for (const simnet::Row& row : BCP::bcpNetwork::store().query(
             "SELECT t.name, o.full_name FROM tree_logins l JOIN trees t ON t.id = l.tree_id JOIN objects o ON "
             "o.id = l.user_id ORDER BY l.login_time, l.tree_id"))
        trees.emplace_back(row.text(0), row.text(1));
    return trees;
}

} // namespace QDS
