/*
 * Holds one JSON description of a network for the deleted-files tests. It has a single tree whose
 * organisation contains two users with passwords, and one server, FS1, with volumes SYS and DATA.
 */
#include "deletedFilesNetwork.h"

namespace tvctest {

// On DATA, docs/clash.txt exists both live and deleted, and one deleted file has empty content.
// Deleted files also sit in nested folders that still exist, docs/alpha and docs/alpha/deep.
// Trustee entries cover docs and the volume root, the latter with an empty path.
const char* const kDeletedFilesNetwork = R"JSON({
  "crypt_cost": 1,
  "trees": [ { "name": "ACME", "objects": [
      { "name": "Acme", "class": "Organization" },
      { "name": "alice.Acme", "class": "User", "password": "alice-pw" },
      { "name": "admin.Acme", "class": "User", "password": "admin-pw" } ] } ],
  "servers": [ { "name": "FS1", "tree": "ACME", "volumes": [
      { "name": "SYS", "number": 0 },
      { "name": "DATA", "number": 1,
        "files": [
          { "path": "docs/clash.txt", "content": "live" },
          { "path": "docs/Beta", "directory": true },
          { "path": "docs/alpha/deep", "directory": true },
          { "path": "docs/alpha/keep.txt", "content": "k" } ],
        "deleted": [
          { "path": "docs/a.txt", "content": "first bytes", "deleted_by": "alice.Acme", "owner": "alice.Acme",
            "deleted": 1700000000 },
          { "path": "docs/empty.txt", "content": "", "deleted": 1700000100 },
          { "path": "docs/clash.txt", "content": "old clash", "deleted": 1700000200 },
          { "path": "docs/alpha/b.txt", "content": "second" },
          { "path": "docs/alpha/deep/c.txt", "content": "third" } ],
        "trustees": [ { "path": "docs", "object": "alice.Acme", "rights": "RWCEMF" },
                      { "path": "", "object": "admin.Acme", "rights": "S" } ] } ] } ]
})JSON";

} // namespace tvctest
