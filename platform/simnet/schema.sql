-- The simulated network of one workstation: the directory trees, the servers with their
-- volumes, and the workstation's own state (connections, logins, mappings, messages).
-- The whole model is made at once when a network is created; later changes only add.
--
-- Conventions used by every table:
--  * Names of trees, servers, volumes and directory objects compare without regard to
--    letter case (COLLATE NOCASE) and keep the spelling they were created with.
--  * A directory object's full name is TYPELESS and dot-separated, leaf first, without a
--    leading dot: "alice.Sales.Acme" is user alice in OU Sales of O Acme. A dot that belongs
--    to a name is written "\." ("j\.doe.Sales.Acme"). The typed form ("CN=alice.OU=Sales.O=Acme")
--    is derived from the classes on the way up and is never stored.
--  * A path inside a volume is volume-relative, '/'-separated, without leading or trailing
--    '/'; the volume root is ''. Paths compare without regard to letter case.
--  * Times are seconds since the epoch (UTC); 0 means "never" or "not set".
--  * Flags are 0/1 integers. Attribute values are text (numbers in decimal).
--  * Object IDs (objects.id) are 32-bit values unique in the whole network; 0 means "nobody".

-- Network-wide and workstation-wide settings, one value per key:
--   schema_version   the version of this file the database was made with
--   created          when the network was created
--   database_id      a random id made with the database: a network made anew (or a copy put
--                    back) is told apart from the one whose file it replaced
--   crypt_cost       yescrypt cost used for new password hashes (0 = the library's default);
--                    the environment variable TVC_SIMNET_CRYPT_COST overrides it
--   slp_enabled      1 when service location is set up on this workstation
--   station_address  the workstation's own network address ("10.1.0.15"), checked
--                    against "Network Address Restriction"
--   volumes_kept_to_owner
--                    1 once the volumes' folders and files can be written by the network's
--                    owner alone: made so, or kept so by the owner's first open of a network
--                    an older version made
CREATE TABLE settings (
    key   TEXT PRIMARY KEY,
    value TEXT NOT NULL
);

-- Directory trees.
CREATE TABLE trees (
    id              INTEGER PRIMARY KEY,
    name            TEXT NOT NULL UNIQUE COLLATE NOCASE,
    -- the context a login without one starts in (a full name, e.g. "Sales.Acme")
    default_context TEXT NOT NULL DEFAULT ''
);

-- Directory objects of all trees. The tree's own root ("[Root]") is implicit: top-level
-- objects (normally organizations) have parent_id NULL.
--   base_class  "Organization", "Organizational Unit", "Locality", "Country", "domain",
--               "User", "Group", "BCP Server", "Volume", "Profile", ...
CREATE TABLE objects (
    id         INTEGER PRIMARY KEY,
    tree_id    INTEGER NOT NULL REFERENCES trees(id) ON DELETE CASCADE,
    parent_id  INTEGER REFERENCES objects(id) ON DELETE CASCADE,
    -- the leaf name ("alice"), escaped like the full name
    name       TEXT NOT NULL COLLATE NOCASE,
    full_name  TEXT NOT NULL COLLATE NOCASE,
    base_class TEXT NOT NULL,
    UNIQUE (tree_id, full_name)
);
CREATE INDEX objects_parent ON objects(parent_id);
CREATE INDEX objects_class ON objects(tree_id, base_class);

-- Attributes of directory objects as name/value rows; a multi-valued attribute has one row
-- per value (seq orders them). The names the system relies on:
--   "Full Name", "Email Address", "Description", "Telephone Number"
--   "Login Script"                    the object's script text (users, containers, profiles);
--                                     no row = no value yet
--   "Login Disabled"                  1 = the account is disabled
--   "Login Expiration Time"           when the account expires (absent/0 = never)
--   "Login Allowed Time"              one row per local time window "HH:MM-HH:MM" in which the
--                                     user may log in (may wrap midnight; no row = any time)
--   "Login Maximum Simultaneous"      connection limit of a user (absent = unlimited)
--   "Network Address Restriction"     one row per station address a user may log in from
--                                     (no row = any station)
--   "Password Required", "Password Allow Change", "Password Unique Required"   0/1
--   "Password Minimum Length"         characters
--   "Password Expiration Time"        when the password expires (absent/0 = never)
--   "Password Expiration Interval"    seconds a new password stays valid (absent/0 = forever)
--   "Login Grace Limit"               grace logins granted after expiry
--   "Login Grace Remaining"           grace logins left
CREATE TABLE attributes (
    object_id INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE,
    name      TEXT NOT NULL COLLATE NOCASE,
    seq       INTEGER NOT NULL DEFAULT 0,
    value     TEXT NOT NULL,
    PRIMARY KEY (object_id, name, seq)
);

-- Rights over the attributes of directory objects (the objects' access control lists): what
-- a trustee (a user, or a group or container the user belongs to) may do with one attribute
-- of the object, or with all of them ("[All Attributes Rights]"). Rights over all attributes
-- reach every object below the object as well; rights over one attribute only that object.
-- Rights mask: Compare 0x1, Read 0x2, Write 0x4, Add Self 0x8, Supervisor 0x20 (Supervisor
-- implies all). Writing a login script needs Write or Supervisor over it.
CREATE TABLE attribute_rights (
    object_id  INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE,
    trustee_id INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE,
    attribute  TEXT NOT NULL COLLATE NOCASE,
    rights     INTEGER NOT NULL,
    PRIMARY KEY (object_id, trustee_id, attribute)
);
CREATE INDEX attribute_rights_trustee ON attribute_rights(trustee_id);

-- Members of groups (a group's "Member" attribute and the user's "Group Membership").
CREATE TABLE group_members (
    group_id  INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE,
    member_id INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE,
    PRIMARY KEY (group_id, member_id)
);
CREATE INDEX group_members_member ON group_members(member_id);

-- The current password of an object as a salted yescrypt hash (crypt(3) form "$y$...").
-- Clear passwords are never stored.
CREATE TABLE passwords (
    object_id INTEGER PRIMARY KEY REFERENCES objects(id) ON DELETE CASCADE,
    hash      TEXT NOT NULL,
    changed   INTEGER NOT NULL DEFAULT 0
);

-- Hashes of passwords an object used before, for "Password Unique Required".
CREATE TABLE password_history (
    id        INTEGER PRIMARY KEY,
    object_id INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE,
    hash      TEXT NOT NULL,
    changed   INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX password_history_object ON password_history(object_id);

-- File servers. A server without a tree serves bindery logins only.
CREATE TABLE servers (
    id              INTEGER PRIMARY KEY,
    name            TEXT NOT NULL UNIQUE COLLATE NOCASE,
    tree_id         INTEGER REFERENCES trees(id) ON DELETE SET NULL,
    -- the server's own directory object (base class "BCP Server"), when it has one
    object_id       INTEGER REFERENCES objects(id) ON DELETE SET NULL,
    address         TEXT NOT NULL DEFAULT '',
    default_context TEXT NOT NULL DEFAULT '',
    -- connection slots (1..max_connections); every station's connections count
    max_connections INTEGER NOT NULL DEFAULT 250,
    -- 0 = the server does not answer (as if switched off or cut off)
    reachable       INTEGER NOT NULL DEFAULT 1,
    -- the text of the server's version, as a client asking it would see it
    version         TEXT NOT NULL DEFAULT '',
    -- the tree the server names when a client asks for its tree, when that is not the
    -- tree whose directory holds it ('' = that tree): a server may claim any tree
    claimed_tree    TEXT NOT NULL DEFAULT ''
);

-- Volumes of servers. Their contents are real files under volumes/<SERVER>/<VOLUME>/
-- (names upper-cased) beside the database.
CREATE TABLE volumes (
    id              INTEGER PRIMARY KEY,
    server_id       INTEGER NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
    number          INTEGER NOT NULL CHECK (number BETWEEN 0 AND 254),
    name            TEXT NOT NULL COLLATE NOCASE,
    -- the volume's directory object (base class "Volume"), when it has one
    object_id       INTEGER REFERENCES objects(id) ON DELETE SET NULL,
    size_kb         INTEGER NOT NULL DEFAULT 1048576,
    block_size      INTEGER NOT NULL DEFAULT 4096,            -- bytes
    max_dir_entries INTEGER NOT NULL DEFAULT 65536,
    -- loaded name spaces, comma-separated in load order ("DOS,LONG,NFS")
    name_spaces     TEXT NOT NULL DEFAULT 'DOS,LONG',
    -- 1 = deleted files are purged at once, never salvageable
    purge_immediate INTEGER NOT NULL DEFAULT 0,
    UNIQUE (server_id, number),
    UNIQUE (server_id, name)
);

-- What the network file system keeps about an entry beside its bytes. No row means the
-- defaults (no attributes, owner nobody, times from the real file).
--   attributes  mask: read only 0x1, hidden 0x2, system 0x4, needs archive 0x20,
--               shareable 0x80, transactional 0x1000, purge immediate 0x10000,
--               rename inhibit 0x20000, delete inhibit 0x40000, copy inhibit 0x80000,
--               immediate compress 0x2000000, don't compress 0x8000000
CREATE TABLE entries (
    volume_id           INTEGER NOT NULL REFERENCES volumes(id) ON DELETE CASCADE,
    path                TEXT NOT NULL COLLATE NOCASE,
    attributes          INTEGER NOT NULL DEFAULT 0,
    owner_id            INTEGER NOT NULL DEFAULT 0,
    modifier_id         INTEGER NOT NULL DEFAULT 0,
    archiver_id         INTEGER NOT NULL DEFAULT 0,
    created             INTEGER NOT NULL DEFAULT 0,
    modified            INTEGER NOT NULL DEFAULT 0,
    accessed            INTEGER NOT NULL DEFAULT 0,
    archived            INTEGER NOT NULL DEFAULT 0,
    -- the name space the entry was created in
    creator_name_space  TEXT NOT NULL DEFAULT 'LONG',
    -- rights mask bits as in trustees.rights
    maximum_rights_mask INTEGER NOT NULL DEFAULT 507,
    PRIMARY KEY (volume_id, path)
);

-- Trustee assignments: the rights an object (user, group or container) is granted at a
-- path. Rights mask: Read 0x1, Write 0x2, Create 0x8, Erase 0x10, Access Control 0x20,
-- File Scan 0x40, Modify 0x80, Supervisor 0x100 (Supervisor implies all).
CREATE TABLE trustees (
    volume_id INTEGER NOT NULL REFERENCES volumes(id) ON DELETE CASCADE,
    path      TEXT NOT NULL COLLATE NOCASE,
    object_id INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE,
    rights    INTEGER NOT NULL,
    PRIMARY KEY (volume_id, path, object_id)
);
CREATE INDEX trustees_object ON trustees(object_id);

-- Inherited rights masks (filters) of directories and files; no row = all rights pass
-- (0x1FB: every bit of the rights mask).
CREATE TABLE inherited_rights_masks (
    volume_id INTEGER NOT NULL REFERENCES volumes(id) ON DELETE CASCADE,
    path      TEXT NOT NULL COLLATE NOCASE,
    mask      INTEGER NOT NULL,
    PRIMARY KEY (volume_id, path)
);

-- Space restriction of a directory (and what lies below it), in KB; no row = unlimited,
-- limit 0 = nothing may be written.
CREATE TABLE dir_space_limits (
    volume_id INTEGER NOT NULL REFERENCES volumes(id) ON DELETE CASCADE,
    path      TEXT NOT NULL COLLATE NOCASE,
    limit_kb  INTEGER NOT NULL CHECK (limit_kb >= 0),
    PRIMARY KEY (volume_id, path)
);

-- Space restriction of a user on a volume, in KB; no row = unlimited.
CREATE TABLE user_space_limits (
    volume_id INTEGER NOT NULL REFERENCES volumes(id) ON DELETE CASCADE,
    object_id INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE,
    limit_kb  INTEGER NOT NULL CHECK (limit_kb >= 0),
    PRIMARY KEY (volume_id, object_id)
);

-- Deleted files that can still be salvaged. id is the salvage area's number for the file:
-- its bytes are kept in salvage/<SERVER>/<VOLUME>/<id> beside the database until purged.
CREATE TABLE deleted_files (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    volume_id   INTEGER NOT NULL REFERENCES volumes(id) ON DELETE CASCADE,
    -- the directory the file was deleted from (volume-relative) and its name there
    directory   TEXT NOT NULL COLLATE NOCASE,
    name        TEXT NOT NULL,
    size        INTEGER NOT NULL DEFAULT 0,           -- bytes
    deletor_id  INTEGER NOT NULL DEFAULT 0,
    deleted     INTEGER NOT NULL DEFAULT 0,
    owner_id    INTEGER NOT NULL DEFAULT 0,
    modifier_id INTEGER NOT NULL DEFAULT 0,
    archiver_id INTEGER NOT NULL DEFAULT 0,
    created     INTEGER NOT NULL DEFAULT 0,
    modified    INTEGER NOT NULL DEFAULT 0,
    accessed    INTEGER NOT NULL DEFAULT 0,
    archived    INTEGER NOT NULL DEFAULT 0,
    attributes  INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX deleted_files_directory ON deleted_files(volume_id, directory);

-- What a service scan finds on the network: kind 'server' or 'tree', by name. (Whether
-- the scan is possible at all is settings.slp_enabled.)
CREATE TABLE discovery (
    kind TEXT NOT NULL CHECK (kind IN ('server', 'tree')),
    name TEXT NOT NULL COLLATE NOCASE,
    PRIMARY KEY (kind, name)
);

-- Connections to servers. local = 1: held by this workstation (the client lists, opens and
-- closes these); local = 0: another station's connection, which still takes a slot and
-- counts toward the user's "Login Maximum Simultaneous".
--   reference    the workstation's connection reference, unique and never reused
--   number       the connection (slot) number on the server, unique per server
--   auth_state   0 not authenticated, 1 authenticated to the server itself (bindery or
--                server login), 2 authenticated through the directory tree
--   licensed     1 when the connection uses a licence (released by UnlicenseConn)
CREATE TABLE connections (
    reference       INTEGER PRIMARY KEY AUTOINCREMENT,
    server_id       INTEGER NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
    number          INTEGER NOT NULL,
    auth_state      INTEGER NOT NULL DEFAULT 0 CHECK (auth_state BETWEEN 0 AND 2),
    user_id         INTEGER REFERENCES objects(id) ON DELETE SET NULL,
    licensed        INTEGER NOT NULL DEFAULT 0,
    local           INTEGER NOT NULL DEFAULT 1,
    station_address TEXT NOT NULL DEFAULT '',
    opened          INTEGER NOT NULL DEFAULT 0,
    UNIQUE (server_id, number)
);
CREATE INDEX connections_user ON connections(user_id);

-- The workstation's logins to directory trees (one identity per tree).
CREATE TABLE tree_logins (
    tree_id    INTEGER PRIMARY KEY REFERENCES trees(id) ON DELETE CASCADE,
    user_id    INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE,
    login_time INTEGER NOT NULL DEFAULT 0
);

-- The workstation's mappings: local_path is a symbolic link pointing into the volume's
-- folder at remote_path (volume-relative). Listed in id order; only owner_uid may remove one.
CREATE TABLE mappings (
    id                   INTEGER PRIMARY KEY AUTOINCREMENT,
    local_path           TEXT NOT NULL UNIQUE,
    connection_reference INTEGER REFERENCES connections(reference) ON DELETE SET NULL,
    server_id            INTEGER NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
    volume_id            INTEGER NOT NULL REFERENCES volumes(id) ON DELETE CASCADE,
    remote_path          TEXT NOT NULL DEFAULT '',
    owner_uid            INTEGER NOT NULL,
    created              INTEGER NOT NULL DEFAULT 0
);

-- Broadcast messages waiting on a local connection, read oldest first (lowest id) and
-- removed when read. The bytes are kept as sent (any code page).
CREATE TABLE broadcast_messages (
    id                   INTEGER PRIMARY KEY AUTOINCREMENT,
    connection_reference INTEGER NOT NULL REFERENCES connections(reference) ON DELETE CASCADE,
    sender               TEXT NOT NULL DEFAULT '',
    message              BLOB NOT NULL,
    sent                 INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX broadcast_messages_connection ON broadcast_messages(connection_reference);

-- What each server's console received (messages sent to the console), oldest first.
CREATE TABLE console_messages (
    id        INTEGER PRIMARY KEY AUTOINCREMENT,
    server_id INTEGER NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
    sender    TEXT NOT NULL DEFAULT '',
    message   BLOB NOT NULL,
    received  INTEGER NOT NULL DEFAULT 0
);

-- Failures injected for calls the network state cannot make fail: the next call of the
-- named operation ("LoginToFileServer", "ReadFile", ...) fails with code instead of
-- running; each row is used once (oldest first) and then removed.
CREATE TABLE faults (
    id        INTEGER PRIMARY KEY AUTOINCREMENT,
    operation TEXT NOT NULL COLLATE NOCASE,
    code      INTEGER NOT NULL
);
CREATE INDEX faults_operation ON faults(operation);
