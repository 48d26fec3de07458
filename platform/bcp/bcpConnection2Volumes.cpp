// What a connection tells about the volumes of its server.
#include "bcpConnection2.h"

#include "bcpErrorCodes.h"
#include "bcpNetwork.h"
#include "simnetStore.h"
#include "tvcStringUtils.h"

#include <map>

namespace BCP {

namespace {

const char* const kOrigin = "bcpConnection2";

// The numbers servers give the name spaces they know.
int nameSpaceNumber(const std::string& name) {
    // The lookup is on the upper-cased name, so "mac" and "Mac" both give 1, and names not listed
    // give -1.
    static const std::map<std::string, int> numbers = {{"DOS", 0}, {"MAC", 1}, {"NFS", 2}, {"FTAM", 3}, {"LONG", 4}};
    const auto found = numbers.find(ConvertToUpper(name));
    return found == numbers.end() ? -1 : found->second;
}

} // namespace

std::list<absNameSpace> bcpConnection2::getLoadedNamespaceList(int volumeNumber) const {
    bcpNetwork::Session session;
    requireOpen();
    bcpNetwork::injectedFault<Exception>(kOrigin, "getLoadedNamespaceList");
    const simnet::Value loaded = bcpNetwork::store().scalar(
        "SELECT name_spaces FROM volumes WHERE server_id = ?1 AND number = ?2", {m_serverId, volumeNumber});
    // NULL means the server has no row for that volume number.
    if (loaded.isNull())
        bcpNetwork::raise<Exception>(kOrigin, INVALID_PATH,
                                     "The server " + m_info.getServerName() + " has no volume number " +
                                         std::to_string(volumeNumber),
                                     __FILE__, __LINE__);
    std::list<absNameSpace> nameSpaces;
    // The stored comma-separated order is kept as the load order. Each entry keeps its stored
    // spelling, while its number comes from the upper-cased lookup.
    for (const std::string& name : SplitCommaDelimitedString(loaded.text(), ','))
        nameSpaces.emplace_back(name, nameSpaceNumber(name));
    return nameSpaces;
}

} // namespace BCP
