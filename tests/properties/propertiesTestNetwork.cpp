/*
 * Defines the simulated network for the property tests as JSON that SimNet's constructor takes,
 * plus two helpers on it: one that opens a connection to FS1 and logs in as a given user, and one
 * that reads the trustees stored for a path on volume DATA straight from the simulation's store.
 * The store keeps rights as integers; letters() turns them back into the letter form used in the
 * JSON, so tests compare strings such as "alice.Sales.Acme=RWCEMFA".
 */
#include "propertiesTestNetwork.h"

#include "bcpConnection2.h"

namespace tvctest {

namespace {

// Trustee rights are given as letter strings, while the inherited rights mask of apps/mail/outbox
// is the number 0, a mask with no bits; FS2 is marked unreachable and has only volume SYS.
const char* const kNetwork = R"JSON({
  "crypt_cost": 1,
  "trees": [ {
    "name": "ACME", "default_context": "Sales.Acme",
    "objects": [
      { "name": "Acme", "class": "Organization" },
      { "name": "Sales.Acme", "class": "Organizational Unit" },
      { "name": "admin.Acme", "class": "User", "password": "admin-pw" },
      { "name": "alice.Sales.Acme", "class": "User", "password": "alice-pw" },
      { "name": "bob.Sales.Acme", "class": "User", "password": "bob-pw" },
      { "name": "Team.Sales.Acme", "class": "Group", "members": ["alice.Sales.Acme", "bob.Sales.Acme"] }
    ] } ],
  "servers": [
    { "name": "FS1", "tree": "ACME", "context": "Acme", "address": "10.1.0.1",
      "volumes": [
        { "name": "DATA", "number": 1, "size_kb": 1048576,
          "files": [
            { "path": "apps/mail/inbox/a.txt", "content": "mail" },
            { "path": "apps/mail/outbox", "directory": true },
            { "path": "apps/tools", "directory": true },
            { "path": "public/readme.txt", "content": "Read me" },
            { "path": "home/alice", "directory": true, "owner": "alice.Sales.Acme" },
            { "path": "home/alice/notes.txt", "size": 2048, "owner": "alice.Sales.Acme" } ],
          "trustees": [
            { "path": "", "object": "admin.Acme", "rights": "S" },
            { "path": "apps", "object": "alice.Sales.Acme", "rights": "RWCEMFA" },
            { "path": "apps/mail", "object": "bob.Sales.Acme", "rights": "RF" },
            { "path": "apps/mail/inbox", "object": "Team.Sales.Acme", "rights": "RWF" },
            { "path": "apps/mail/inbox", "object": "alice.Sales.Acme", "rights": "R" },
            { "path": "apps/mail/outbox", "object": "admin.Acme", "rights": "RWF" },
            { "path": "apps/tools", "object": "Sales.Acme", "rights": "RF" },
            { "path": "public", "object": "Team.Sales.Acme", "rights": "RF" },
            { "path": "home/alice", "object": "alice.Sales.Acme", "rights": "RWCEMF" } ],
          "inherited_rights_masks": [
            { "path": "apps/mail/outbox", "rights": 0 },
            { "path": "public/readme.txt", "rights": "R" } ],
          "space_limits": [ { "path": "home/alice", "limit_kb": 100 } ],
          "user_space_limits": [ { "user": "alice.Sales.Acme", "limit_kb": 20480 } ] } ] },
    { "name": "FS2", "tree": "ACME", "address": "10.1.0.2", "reachable": false,
      "volumes": [ { "name": "SYS", "number": 0 } ] } ]
})JSON";

// The letters of a rights mask in the order S R W C E M F A.
std::string letters(long long mask) {
    // The array's order, not the bit values, fixes the order of the letters: 0x41 gives "RF"
    // because R comes before F here, and 0x1FF gives "SRWCEMFA", since 0x4 has no entry and is
    // dropped.
    static const std::pair<long long, char> bits[] = {{0x100, 'S'}, {0x1, 'R'},  {0x2, 'W'},  {0x8, 'C'},
                                                      {0x10, 'E'},  {0x80, 'M'}, {0x40, 'F'}, {0x20, 'A'}};
    std::string text;
    for (const auto& [bit, letter] : bits)
        if (mask & bit)
            text += letter;
    return text;
}

} // namespace

PropertiesNetwork::PropertiesNetwork() : SimNet(kNetwork) {}

void PropertiesNetwork::loginAs(const std::string& fullName, const std::string& password) {
    BCP::bcpConnection2 connection(0, 0);
    // Every login goes to FS1; FS2 is the server the network marks unreachable.
    connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
    connection.LoginToFileServer(fullName, password);
}

std::string PropertiesNetwork::storedTrustees(const std::string& path) {
    std::string text;
    // Joins trustees to objects for the full name and to volumes to keep only DATA; ORDER BY gives
    // the sorted result, and ?1 is bound to path.
    for (const simnet::Row& row :
         store().query("SELECT o.full_name, t.rights FROM trustees t JOIN objects o ON o.id = t.object_id "
                       "JOIN volumes v ON v.id = t.volume_id WHERE v.name = 'DATA' AND t.path = ?1 "
                       "ORDER BY o.full_name",
                       {path})) {
        // Entries are separated by single spaces, e.g. rows (alice.Sales.Acme, 0x1) and
        // (bob.Sales.Acme, 0x41) give "alice.Sales.Acme=R bob.Sales.Acme=RF"; a path with no
        // trustees gives an empty string.
        if (!text.empty())
            text += " ";
        text += row.text(0) + "=" + letters(row.integer(1));
    }
    return text;
}

} // namespace tvctest
