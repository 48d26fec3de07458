/*
 * Builds a simulated network from a Description. A new store is created in a staging folder next
 * to the target, and Builder fills it inside one transaction: settings first, then trees with
 * their objects, then servers with their volumes, then discovery names, then connections. The
 * finished folder is then renamed into the target's place. The order matters because servers,
 * volumes, trustees, limits and connections all look up objects that earlier tree insertions
 * recorded in Builder's case-folded maps. Any failure before the swap deletes the staging folder,
 * so the target is never left half-built.
 */
#include "simnetCreateNetwork.h"

#include "bcpException.h"
#include "simnetName.h"
#include "simnetOwnership.h"
#include "simnetPassword.h"
#include "simnetStore.h"
#include "tvcFileDescriptor.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace simnet {

namespace {

// Every file-system failure here surfaces as a bcpException carrying Store::FileFailed. Being
// noreturn lets callers write the check and carry on without an else branch.
[[noreturn]] void fileFailure(const std::string& description) {
    throw bcpException(description, Store::FileFailed, __FILE__, __LINE__, "simnet");
}

// Case-folds the keys of m_objects, m_trees and m_servers, so "Acme" and "ACME" name the same
// thing. Each char goes through unsigned char first, because toupper is undefined for negative
// values.
std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The network's folders and files can be written by their owner alone, whatever the umask:
// another user who could write in them could move the database away or put one of their own
// in its place, leave files among the kept bytes of deleted files or change a volume's files.
constexpr mode_t kFolderMode = 0755;
constexpr mode_t kFileMode = 0644;

// Makes parents before children, recursing up to an existing folder. An existing non-folder at any
// level fails with ENOTDIR. An empty path, such as the parent of a bare file name, is a no-op.
void makeDirectories(const fs::path& path) {
    if (path.empty())
        return;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            fileFailure("Cannot make the folder " + path.string() + ": " + std::strerror(ENOTDIR));
        return;
    }
    // The parent_path() != path test stops the recursion at a root whose parent is itself.
    if (path.has_parent_path() && path.parent_path() != path)
        makeDirectories(path.parent_path());
    // The mode given to mkdir loses what the umask takes away and never gains what it leaves.
    if (::mkdir(path.c_str(), kFolderMode) != 0 && errno != EEXIST)
        fileFailure("Cannot make the folder " + path.string() + ": " + std::strerror(errno));
}

// std::filesystem::remove_all reports no error for a path that does not exist, so this is also how
// a stale staging or .old folder is cleared.
void removeAll(const fs::path& path) {
    std::error_code error;
    fs::remove_all(path, error);
    if (error)
        fileFailure("Cannot remove " + path.string() + ": " + error.message());
}

// O_TRUNC replaces earlier contents, and O_NOFOLLOW makes open fail when the final name is a
// symbolic link instead of writing through it. Partial writes are resumed from the offset already
// written.
void writeBytes(const fs::path& path, const std::string& bytes) {
    makeDirectories(path.parent_path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, kFileMode);
    if (fd < 0)
        fileFailure("Cannot write " + path.string() + ": " + std::strerror(errno));
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // A write returning 0 would loop forever, so it is reported as EIO. The descriptor is
        // closed before throwing so it does not leak.
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            fileFailure("Cannot write " + path.string() + ": " + std::strerror(error));
        }
        written += static_cast<std::size_t>(n);
    }
    // A close failure is reported too, since a deferred write error can first appear there.
    if (::close(fd) != 0)
        fileFailure("Cannot write " + path.string() + ": " + std::strerror(errno));
}

// A time of 0 or below means no time was given, and the file keeps the time it was created with.
// Otherwise both the access and the modification time are set to that time. A failing utimensat is
// ignored.
void setModified(const fs::path& path, std::int64_t when) {
    if (when <= 0)
        return;
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(when);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Fills one network's database and folders; works on a store made in a staging folder.
class Builder {
public:
    // Keeps references only: the description and the store must outlive the Builder.
    Builder(const Description& description, Store& store) : m_d(description), m_store(store) {}

    void build() {
        m_store.setSetting("crypt_cost", std::to_string(m_d.cryptCost));
        m_cost = m_store.cryptCost();
        m_store.setSetting("slp_enabled", m_d.slpEnabled ? "1" : "0");
        m_store.setSetting("station_address", m_d.stationAddress);

        // Explicit ids from every tree are reserved before any insertion, so a generated id never
        // collides with one a later object claims. For example, if some object declares
        // 0x01000001, the first generated id is 0x01000002.
        for (const auto& tree : m_d.trees)
            for (const auto& object : tree.objects)
                if (object.id)
                    m_usedIds.insert(object.id);
        for (const auto& tree : m_d.trees)
            addTree(tree);
        for (const auto& server : m_d.servers)
            addServer(server);
        addDiscovery();
        addConnections();
    }

private:
    // Skips reserved ids, then reserves and returns the first free one. Generated and explicit ids
    // share one set across all trees.
    std::int64_t nextId() {
        while (m_usedIds.count(m_nextId))
            ++m_nextId;
        m_usedIds.insert(m_nextId);
        return m_nextId++;
    }

    // Uses map::at, so naming an object that has not been added yet throws. This is why parents,
    // members, trustees and owners must come earlier in the description than the code that refers
    // to them.
    std::int64_t objectId(const std::string& tree, const std::string& fullName) const {
        return m_objects.at({upper(tree), upper(fullName)});
    }

    // An id of 0 means one is generated. The second part of splitLeaf's result names the parent
    // within the same tree. When it is empty, parent_id stays a null Value.
    std::int64_t addObject(std::int64_t treeId, const std::string& tree, const std::string& fullName,
                           const std::string& baseClass, std::int64_t id) {
        const auto names = splitLeaf(fullName);
        Value parent;
        if (!names.second.empty())
            parent = static_cast<long long>(objectId(tree, names.second));
        if (!id)
            id = nextId();
        m_store.exec(
            "INSERT INTO objects(id, tree_id, parent_id, name, full_name, base_class) "
            "VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
            {static_cast<long long>(id), static_cast<long long>(treeId), parent, names.first, fullName, baseClass});
        // Recorded after the insert, so a failed insert leaves no dangling lookup entry.
        m_objects[{upper(tree), upper(fullName)}] = id;
        return id;
    }

    void addTree(const Description::Tree& tree) {
        m_store.exec("INSERT INTO trees(name, default_context) VALUES(?1, ?2)", {tree.name, tree.defaultContext});
        const std::int64_t treeId = m_store.lastInsertId();
        m_trees[upper(tree.name)] = treeId;
        const std::time_t now = std::time(nullptr);

        for (const auto& object : tree.objects) {
            const std::int64_t id = addObject(treeId, tree.name, object.fullName, object.baseClass, object.id);
            // Works on a copy, so the expired-password time it adds never changes the Description.
            // The added time is one day (86400 s) before now.
            auto attributes = object.attributes;
            if (object.passwordExpired)
                attributes["Password Expiration Time"] = {std::to_string(now - 86400)};
            // Each value of a multi-valued attribute gets seq 0, 1, 2… in the order listed.
            for (const auto& attribute : attributes)
                for (std::size_t seq = 0; seq < attribute.second.size(); ++seq)
                    m_store.exec("INSERT INTO attributes(object_id, name, seq, value) VALUES(?1, ?2, ?3, ?4)",
                                 {static_cast<long long>(id), attribute.first, seq, attribute.second[seq]});
            if (object.hasPassword)
                m_store.exec(
                    "INSERT INTO passwords(object_id, hash, changed) VALUES(?1, ?2, ?3)",
                    {static_cast<long long>(id), hashPassword(object.password, m_cost), static_cast<long long>(now)});
            for (const auto& previous : object.previousPasswords)
                m_store.exec("INSERT INTO password_history(object_id, hash, changed) VALUES(?1, ?2, ?3)",
                             {static_cast<long long>(id), hashPassword(previous, m_cost), static_cast<long long>(now)});
        }
        // Memberships and attribute rights go in only after every object of the tree exists, so
        // they may name objects listed later. INSERT OR IGNORE drops a duplicate membership
        // instead of failing.
        for (const auto& object : tree.objects)
            for (const auto& member : object.members)
                m_store.exec("INSERT OR IGNORE INTO group_members(group_id, member_id) VALUES(?1, ?2)",
                             {static_cast<long long>(objectId(tree.name, object.fullName)),
                              static_cast<long long>(objectId(tree.name, member))});
        for (const auto& object : tree.objects)
            for (const auto& right : object.attributeRights)
                m_store.exec("INSERT INTO attribute_rights(object_id, trustee_id, attribute, rights) "
                             "VALUES(?1, ?2, ?3, ?4)",
                             {static_cast<long long>(objectId(tree.name, object.fullName)),
                              static_cast<long long>(objectId(tree.name, right.trustee)), right.attribute,
                              static_cast<long long>(right.rights)});
    }

    // A server with no tree gets null tree_id and object_id. With a tree but no context it gets a
    // tree_id but no server object. Otherwise an object "name.context" of class "BCP Server" is
    // added to that tree.
    void addServer(const Description::Server& server) {
        Value treeId;
        Value serverObject;
        if (!server.tree.empty()) {
            treeId = static_cast<long long>(m_trees.at(upper(server.tree)));
            if (!server.context.empty())
                serverObject = static_cast<long long>(
                    addObject(treeId.integer(), server.tree, server.name + "." + server.context, "BCP Server", 0));
        }
        m_store.exec("INSERT INTO servers(name, tree_id, object_id, address, default_context, max_connections, "
                     "reachable, version, claimed_tree) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                     {server.name, treeId, serverObject, server.address, server.defaultContext, server.maxConnections,
                      server.reachable, server.version, server.claimedTree});
        const std::int64_t serverId = m_store.lastInsertId();
        m_servers[upper(server.name)] = serverId;

        for (const auto& volume : server.volumes)
            addVolume(server, serverId, volume);
    }

    // An empty user name maps to owner id 0. Any other name must exist in the server's tree.
    std::int64_t userId(const Description::Server& server, const std::string& name) const {
        return name.empty() ? 0 : objectId(server.tree, name);
    }

    // A volume object named "SERVER_VOL.context" exists only when the server has both a tree and a
    // context. The name spaces are stored joined with commas, for example "DOS,LONG".
    void addVolume(const Description::Server& server, std::int64_t serverId, const Description::Volume& volume) {
        Value volumeObject;
        if (!server.tree.empty() && !server.context.empty())
            volumeObject =
                static_cast<long long>(addObject(m_trees.at(upper(server.tree)), server.tree,
                                                 server.name + "_" + volume.name + "." + server.context, "Volume", 0));
        std::string nameSpaces;
        for (const auto& nameSpace : volume.nameSpaces)
            nameSpaces += (nameSpaces.empty() ? "" : ",") + nameSpace;
        m_store.exec("INSERT INTO volumes(server_id, number, name, object_id, size_kb, block_size, max_dir_entries, "
                     "name_spaces, purge_immediate) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                     {static_cast<long long>(serverId), volume.number, volume.name, volumeObject,
                      static_cast<long long>(volume.sizeKb), static_cast<long long>(volume.blockSize),
                      static_cast<long long>(volume.maxDirEntries), nameSpaces, volume.purgeImmediate});
        const long long volumeId = m_store.lastInsertId();
        const fs::path root = m_store.volumeRoot(server.name, volume.name);
        makeDirectories(root);
        const long long now = std::time(nullptr);

        // A created time of 0 defaults to now, and a modified time of 0 defaults to the created
        // time. For example, created=0 and modified=0 store now for both. Binding ?4 twice makes
        // the owner also the modifier, and ?6 serves as both modified and accessed. INSERT OR
        // REPLACE lets a later entry with the same path replace an earlier one.
        for (const auto& file : volume.files) {
            const fs::path path = root / file.path;
            if (file.directory)
                makeDirectories(path);
            else
                writeBytes(path, file.content);
            setModified(path, file.modified);
            const long long created = file.created ? file.created : now;
            const long long modified = file.modified ? file.modified : created;
            m_store.exec("INSERT OR REPLACE INTO entries(volume_id, path, attributes, owner_id, modifier_id, created, "
                         "modified, accessed) VALUES(?1, ?2, ?3, ?4, ?4, ?5, ?6, ?6)",
                         {volumeId, file.path, file.attributes, static_cast<long long>(userId(server, file.owner)),
                          created, modified});
        }

        // The salvage area and its folders are made only for a volume that has deleted files. The
        // folder is opened without following links before its subfolders are made in it.
        if (!volume.deleted.empty()) {
            const std::string area = m_store.salvageRoot(server.name, volume.name);
            makeDirectories(area);
            // The folders of the salvages' journals and the purges' marks come with the area,
            // made by its owner: no process of another user's (root's) ever makes them.
            const tvcFileDescriptor folder(::open(area.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!folder.isOpen())
                fileFailure("Cannot open the folder " + area + ": " + std::strerror(errno));
            makeSalvageAreaFolders(folder.get(), area);
        }
        for (const auto& file : volume.deleted) {
            // Splits off the last component: "docs/a.txt" gives directory "docs" and name "a.txt",
            // while "a.txt" gives directory "" and name "a.txt".
            const auto slash = file.path.rfind('/');
            const std::string directory = slash == std::string::npos ? "" : file.path.substr(0, slash);
            const std::string name = slash == std::string::npos ? file.path : file.path.substr(slash + 1);
            makeDirectories(root / directory);
            const long long deleted = file.deleted ? file.deleted : now;
            m_store.exec("INSERT INTO deleted_files(volume_id, directory, name, size, deletor_id, deleted, owner_id, "
                         "modifier_id, created, modified, accessed) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, ?6, ?6, ?6)",
                         {volumeId, directory, name, static_cast<long long>(file.content.size()),
                          static_cast<long long>(userId(server, file.deletedBy)), deleted,
                          static_cast<long long>(userId(server, file.owner))});
            // The salvage file is named by the row id just inserted, so this write must follow
            // that insert with no other insert in between.
            writeBytes(m_store.salvagePath(server.name, volume.name, m_store.lastInsertId()), file.content);
        }

        // Trustees and user space limits resolve their objects in the server's tree. Directory
        // limits and inherited rights masks only record paths.
        for (const auto& trustee : volume.trustees)
            m_store.exec("INSERT INTO trustees(volume_id, path, object_id, rights) VALUES(?1, ?2, ?3, ?4)",
                         {volumeId, trustee.path, static_cast<long long>(objectId(server.tree, trustee.object)),
                          trustee.rights});
        for (const auto& mask : volume.inheritedRightsMasks)
            m_store.exec("INSERT INTO inherited_rights_masks(volume_id, path, mask) VALUES(?1, ?2, ?3)",
                         {volumeId, mask.path, mask.mask});
        for (const auto& limit : volume.spaceLimits)
            m_store.exec("INSERT INTO dir_space_limits(volume_id, path, limit_kb) VALUES(?1, ?2, ?3)",
                         {volumeId, limit.path, static_cast<long long>(limit.limitKb)});
        for (const auto& limit : volume.userSpaceLimits)
            m_store.exec("INSERT INTO user_space_limits(volume_id, object_id, limit_kb) VALUES(?1, ?2, ?3)",
                         {volumeId, static_cast<long long>(objectId(server.tree, limit.user)),
                          static_cast<long long>(limit.limitKb)});
    }

    // Without an explicit flag, every described server or tree is appended to whatever discovered
    // names were listed. With the flag, only the listed names are used. INSERT OR IGNORE drops
    // duplicates.
    void addDiscovery() {
        std::vector<std::string> servers = m_d.discoveredServers;
        if (!m_d.hasDiscoveredServers)
            for (const auto& server : m_d.servers)
                servers.push_back(server.name);
        std::vector<std::string> trees = m_d.discoveredTrees;
        if (!m_d.hasDiscoveredTrees)
            for (const auto& tree : m_d.trees)
                trees.push_back(tree.name);
        for (const auto& name : servers)
            m_store.exec("INSERT OR IGNORE INTO discovery(kind, name) VALUES('server', ?1)", {name});
        for (const auto& name : trees)
            m_store.exec("INSERT OR IGNORE INTO discovery(kind, name) VALUES('tree', ?1)", {name});
    }

    // First reserves each server's explicitly numbered connections, then gives each unnumbered one
    // the lowest free number from 1. For example, explicit 1 and 3 lead the next two unnumbered
    // connections on that server to get 2 and 4.
    void addConnections() {
        std::map<std::int64_t, std::set<int>> taken;
        for (const auto& connection : m_d.connections)
            if (connection.number)
                taken[m_servers.at(upper(connection.server))].insert(connection.number);
        const long long now = std::time(nullptr);
        for (const auto& connection : m_d.connections) {
            const std::int64_t serverId = m_servers.at(upper(connection.server));
            int number = connection.number;
            if (!number) {
                number = 1;
                while (taken[serverId].count(number))
                    ++number;
                taken[serverId].insert(number);
            }
            // Looked up by case-folded name to find the tree in which the connection's user is
            // resolved. Each connection is stored as auth_state 2, licensed and not local.
            const auto server = std::find_if(m_d.servers.begin(), m_d.servers.end(),
                                             [&](const auto& s) { return upper(s.name) == upper(connection.server); });
            m_store.exec("INSERT INTO connections(server_id, number, auth_state, user_id, licensed, local, "
                         "station_address, opened) VALUES(?1, ?2, 2, ?3, 1, 0, ?4, ?5)",
                         {static_cast<long long>(serverId), number,
                          static_cast<long long>(objectId(server->tree, connection.user)), connection.station, now});
        }
    }

    const Description& m_d;
    Store& m_store;
    int m_cost = 0;
    // Generated object ids start here and rise past any reserved id.
    std::int64_t m_nextId = 0x01000001;
    std::set<std::int64_t> m_usedIds;
    std::map<std::pair<std::string, std::string>, std::int64_t> m_objects;
    std::map<std::string, std::int64_t> m_trees;
    std::map<std::string, std::int64_t> m_servers;
};

} // namespace

// Strips trailing separators, so "/x/net/" becomes "/x/net". This keeps the staging and .old names
// siblings of the target rather than children of it.
void createNetwork(const Description& description, const std::string& directory, bool overwrite) {
    fs::path target(directory);
    while (target.has_filename() == false && target.has_parent_path() && target != target.root_path())
        target = target.parent_path();
    const std::string database = Store::databasePath(target.string());
    std::error_code error;
    // An existing database is refused unless overwrite is set; only the database file's presence
    // is checked.
    if (fs::exists(database, error) && !overwrite)
        fileFailure("A simulated network already exists at " + database + " (use --force to replace it)");

    makeDirectories(target.parent_path());
    // The process id in the staging and .old names keeps two processes building the same target
    // from clearing each other's folders.
    const std::string suffix = "." + std::to_string(::getpid());
    const fs::path staging = target.string() + ".new" + suffix;
    removeAll(staging);
    makeDirectories(staging);
    try {
        Store store = Store::createEmpty(staging.string());
        // Nobody sees the staging folder and a failure discards it, so syncing to disk here
        // would only slow every test's fresh network down.
        store.execScript("PRAGMA synchronous=OFF");
        // The whole build is one transaction, so a throw anywhere in Builder leaves no partial
        // database behind.
        store.transaction([&] { Builder(description, store).build(); });
    } catch (...) {
        // Errors while discarding are ignored so that the original exception is the one rethrown.
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        throw;
    }

    // Swap the finished network in; the old one is moved aside first so the new one
    // appears under its name in one rename.
    const fs::path old = target.string() + ".old" + suffix;
    // The old network is renamed aside before the new one takes its name. If that second rename
    // fails, the old network stays under its ".old.<pid>" name.
    const bool hadOld = fs::exists(target, error);
    if (hadOld) {
        removeAll(old);
        fs::rename(target, old, error);
        if (error)
            fileFailure("Cannot move the old network " + target.string() + " aside: " + error.message());
    }
    fs::rename(staging, target, error);
    if (error)
        fileFailure("Cannot move the new network into " + target.string() + ": " + error.message());
    if (hadOld)
        removeAll(old);
}

} // namespace simnet
