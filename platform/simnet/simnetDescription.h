#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace simnet {

// A network description, read from JSON by loadDescription and fully checked: every name it
// refers to exists, every path stays inside its volume. Clear passwords live here only until
// the network is made from it.
//
// The JSON form (every field but the names optional; unknown fields are refused):
//
// {
//   "crypt_cost": 1,                                  yescrypt cost of the hashes (0 = default)
//   "workstation": { "address": "10.1.0.15" },        this station's address
//   "discovery": { "slp": true,                       service location set up
//                  "servers": ["FS1"], "trees": ["ACME"] },   what a scan finds (absent = all)
//   "trees": [ { "name": "ACME", "default_context": "Sales.Acme",
//       "objects": [                                  typeless full names, leaf first
//         { "name": "Acme", "class": "Organization", "login_script": "..." },
//         { "name": "alice.Sales.Acme", "class": "User", "id": 4097, "password": "...",
//           "full_name": "...", "email": "...", "description": "...", "login_script": "...",
//           "disabled": false, "allowed_addresses": ["10.1.0.15"], "max_connections": 2,
//           "password_required": true, "password_allow_change": true,
//           "password_minimum_length": 5, "password_unique_required": true,
//           "previous_passwords": ["..."], "password_expired": true,
//           "password_expiration_time": 0, "password_expiration_interval": 0,
//           "grace_logins_limit": 6, "grace_logins": 2,
//           "attributes": { "Telephone Number": "555", "Other": ["a", "b"] },
//           "attribute_rights": [ { "trustee": "alice.Sales.Acme", "attribute": "Login Script",
//                                   "rights": "RW" } ] },
//         { "name": "Staff.Sales.Acme", "class": "Group", "members": ["alice.Sales.Acme"] } ] } ],
//   "servers": [ { "name": "FS1", "tree": "ACME", "context": "Acme", "address": "10.1.0.1",
//       "default_context": "Sales.Acme", "max_connections": 250, "reachable": true, "version": "...",
//       "claims_tree": "",  (the tree the server names to clients, when not its own)
//       "volumes": [ { "name": "SYS", "number": 0, "size_kb": 1048576, "block_size": 4096,
//           "max_dir_entries": 65536, "name_spaces": ["DOS", "LONG"], "purge_immediate": false,
//           "files": [ { "path": "home/alice", "directory": true, "owner": "alice.Sales.Acme" },
//                      { "path": "public/readme.txt", "content": "text", "size": 0, "attributes": 1,
//                        "owner": "...", "created": 0, "modified": 0 } ],
//           "deleted": [ { "path": "home/alice/old.txt", "content": "...", "size": 0,
//                          "deleted_by": "alice.Sales.Acme", "deleted": 1700000000, "owner": "..." } ],
//           "trustees": [ { "path": "home/alice", "object": "alice.Sales.Acme", "rights": "RWCEMF" } ],
//           "inherited_rights_masks": [ { "path": "public", "rights": "RF" } ],
//           "space_limits": [ { "path": "home/alice", "limit_kb": 10240 } ],
//           "user_space_limits": [ { "user": "alice.Sales.Acme", "limit_kb": 20480 } ] } ] } ],
//   "connections": [ { "server": "FS1", "user": "bob.Sales.Acme", "station": "10.1.0.77", "number": 7 } ]
// }
//
// Rights are a number (the mask) or letters: S Supervisor, R Read, W Write, C Create,
// E Erase, M Modify, F File Scan, A Access Control. "connections" are other stations'
// connections (they take server slots and count toward a user's connection limit).
// "attribute_rights" of an object are what its trustees may do with one of its attributes,
// or with all of them and those of every object below ("[All Attributes Rights]"); they are
// a number (the mask of schema.sql) or letters: S Supervisor, W Write, R Read, C Compare,
// A Add Self.
class Description {
public:
    struct Object {
        std::string fullName;
        std::string baseClass;
        std::int64_t id = 0; // 0: assigned when the network is made
        bool hasPassword = false;
        std::string password;
        std::vector<std::string> previousPasswords;
        // Attribute rows in schema.sql's names; a multi-valued attribute has several values.
        std::map<std::string, std::vector<std::string>> attributes;
        std::vector<std::string> members; // groups: full names of members
        struct AttributeRight {
            std::string trustee;   // full name of a user, group or container of the tree
            std::string attribute; // an attribute's name or AllAttributes
            std::uint32_t rights = 0;
        };
        std::vector<AttributeRight> attributeRights;
        bool passwordExpired = false; // expire at creation time
    };
    struct Tree {
        std::string name;
        std::string defaultContext;
        std::vector<Object> objects; // parents before their children
    };
    struct File {
        std::string path; // normalised, volume-relative
        bool directory = false;
        std::string content;
        std::uint32_t attributes = 0;
        std::string owner;
        std::int64_t created = 0;
        std::int64_t modified = 0;
    };
    struct DeletedFile {
        std::string path;
        std::string content;
        std::string deletedBy;
        std::string owner;
        std::int64_t deleted = 0;
    };
    struct Trustee {
        std::string path;
        std::string object;
        std::uint32_t rights = 0;
    };
    struct PathMask {
        std::string path;
        std::uint32_t mask = 0;
    };
    struct PathLimit {
        std::string path;
        std::int64_t limitKb = 0;
    };
    struct UserLimit {
        std::string user;
        std::int64_t limitKb = 0;
    };
    struct Volume {
        std::string name;
        int number = 0;
        std::int64_t sizeKb = 1048576;
        std::int64_t blockSize = 4096;
        std::int64_t maxDirEntries = 65536;
        std::vector<std::string> nameSpaces{"DOS", "LONG"};
        bool purgeImmediate = false;
        std::vector<File> files;
        std::vector<DeletedFile> deleted;
        std::vector<Trustee> trustees;
        std::vector<PathMask> inheritedRightsMasks;
        std::vector<PathLimit> spaceLimits;
        std::vector<UserLimit> userSpaceLimits;
    };
    struct Server {
        std::string name;
        std::string tree;    // "" = no tree
        std::string context; // where the server's directory object lives ("" = none)
        std::string address;
        std::string defaultContext;
        int maxConnections = 250;
        bool reachable = true;
        std::string version;
        std::string claimedTree; // the tree the server names to clients ("" = its own)
        std::vector<Volume> volumes;
    };
    struct Connection {
        std::string server;
        std::string user;
        std::string station;
        int number = 0; // 0: the lowest free slot
    };

    int cryptCost = 0;
    std::string stationAddress = "127.0.0.1";
    bool slpEnabled = true;
    bool hasDiscoveredServers = false;
    bool hasDiscoveredTrees = false;
    std::vector<std::string> discoveredServers;
    std::vector<std::string> discoveredTrees;
    std::vector<Tree> trees;
    std::vector<Server> servers;
    std::vector<Connection> connections;
};

// Reads and checks a whole description. A mistake throws bcpException (code
// Store::InvalidDescription) whose description starts with the field's path, e.g.
// "trees[0].objects[3].password: expected a string".
// A text longer than MaxDescriptionBytes is refused unread.
constexpr std::size_t MaxDescriptionBytes = 16 * 1024 * 1024;
Description loadDescription(const std::string& jsonText);

// Rights letters ("RWCEMFAS") or a mask as text to a mask; throws on another letter.
std::uint32_t rightsFromText(const std::string& letters);

// The attribute name of rights over all attributes of an object and of the objects below it.
constexpr const char* AllAttributes = "[All Attributes Rights]";
// Attribute rights as schema.sql masks them.
enum AttributeRights : std::uint32_t {
    AttributeCompare = 0x1,
    AttributeRead = 0x2,
    AttributeWrite = 0x4,
    AttributeAddSelf = 0x8,
    AttributeSupervisor = 0x20,
};
// Attribute rights letters ("CRWAS") to a mask; throws on another letter.
std::uint32_t attributeRightsFromText(const std::string& letters);

} // namespace simnet
