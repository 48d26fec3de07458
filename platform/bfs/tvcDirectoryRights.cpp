// Rights, trustees, inherited and maximum rights masks, attributes and space
// limits of the simulated volumes.
#include "tvcDirectory.h"

#include "absRights.h"
#include "bcpErrorCodes.h"
#include "bcpNetwork.h"
#include "bfsErrorCodes.h"
#include "simnetStore.h"
#include "tvcStopPoint.h"
#include "tvcStringUtils.h"
#include "tvcVolumeUsage.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace BFS {

using BCP::bcpNetwork;

namespace {

// Origin passed to every FAIL of this file.
const char* const kOrigin = "tvcDirectory";

// Raises tvcDirectory::Exception with this file's origin, the code, the text and the source
// position.
#define FAIL(code, description)                                                                                        \
    bcpNetwork::raise<tvcDirectory::Exception>(kOrigin, (code), (description), __FILE__, __LINE__)

// Every right of the mask; what Supervisor implies.
constexpr std::uint16_t kAllRights = absRights::AllRights;

// The volume-relative paths from the root down to the entry: "", "a", "a/b".
std::vector<std::string> levelsOf(const std::string& path) {
    // The root "" is always the first level. "a/b" gives "", then "a" at the first slash, then
    // "a/b" once no slash is left; an empty path gives only the root.
    std::vector<std::string> levels{std::string()};
    std::string::size_type start = 0;
    while (start < path.size()) {
        std::string::size_type slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        levels.push_back(path.substr(0, slash));
        start = slash + 1;
    }
    return levels;
}

// Walks the levels from the root down, keeping for each security equivalent (the user and the
// objects securityEquivalents returns for it) the rights that reach the level; user id 0, a
// connection with no user, has no rights at all.
std::uint16_t effectiveRights(const tvcEntryPath& entry, std::int64_t userId) {
    if (userId == 0)
        return 0;
    simnet::Store& store = bcpNetwork::store();
    const std::vector<std::int64_t> equivalents = bcpNetwork::securityEquivalents(userId);
    std::map<std::int64_t, std::uint16_t> inherited;
    const std::vector<std::string> levels = levelsOf(entry.getPath());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        std::map<std::int64_t, std::uint16_t> assigned;
        // The explicit trustee assignments made exactly at this level, by object.
        for (const simnet::Row& row : store.query("SELECT object_id, rights FROM trustees WHERE volume_id = ?1 AND "
                                                  "path = ?2",
                                                  {entry.getVolumeId(), levels[i]}))
            assigned[row.integer(0)] = static_cast<std::uint16_t>(row.integer(1));
        // The volume root has no inherited rights filter: a mask stored for path "" is not read
        // here.
        std::uint16_t filter = kAllRights;
        if (i > 0) {
            if (const std::optional<simnet::Row> mask =
                    store.queryOne("SELECT mask FROM inherited_rights_masks WHERE volume_id = ?1 AND path = ?2",
                                   {entry.getVolumeId(), levels[i]}))
                filter = static_cast<std::uint16_t>(mask->integer(0));
        }
        // Example: group G holds Read and File Scan at the root, the mask of "a" lacks File Scan,
        // and the user is assigned Write at "a"; at "a" G passes on Read only, the user holds
        // Write, and the result is Read and Write.
        for (std::int64_t id : equivalents) {
            // An object with nothing from above starts from 0 through the map's default value.
            const std::uint16_t from = inherited[id];
            // Supervisor from above is never lost: no filter and no assignment below takes it.
            const std::uint16_t kept = from & absRights::Supervisor;
            const auto explicitRights = assigned.find(id);
            if (explicitRights != assigned.end())
                inherited[id] =
                    static_cast<std::uint16_t>(explicitRights->second | kept); // replaces what was inherited
            else
                inherited[id] = static_cast<std::uint16_t>((from & filter) | kept);
        }
    }
    // The rights of all equivalents are joined; Supervisor held by any of them widens the result
    // to every right.
    std::uint16_t rights = 0;
    for (const auto& [id, mask] : inherited)
        rights |= mask;
    if (rights & absRights::Supervisor)
        rights = kAllRights;
    return rights;
}

// The user (or a group or container of the user) is a trustee at the entry or
// somewhere below it: the directories on the way there stay visible.
bool leadsToAssignment(const tvcEntryPath& entry, std::int64_t userId) {
    // With no user there is no assignment to find.
    if (userId == 0)
        return false;
    simnet::Store& store = bcpNetwork::store();
    for (std::int64_t id : bcpNetwork::securityEquivalents(userId)) {
        // At the root any trustee of the volume counts; otherwise a trustee at the exact path or
        // anywhere below it, the prefix compared case-insensitively: for "a", "a" and "A/b" match,
        // "ab" does not.
        const std::int64_t found =
            store
                .scalar("SELECT count(*) FROM trustees WHERE volume_id = ?1 AND object_id = ?2 AND "
                        "(?3 = '' OR path = ?3 OR lower(substr(path, 1, length(?3) + 1)) = lower(?3 || '/'))",
                        {entry.getVolumeId(), id, entry.getPath()})
                .integer();
        // Stops at the first equivalent that has such an assignment.
        if (found > 0)
            return true;
    }
    return false;
}

// Takes the user of the matching local connection, 0 when it has none; when the store holds no
// such connection, the connection's own info supplies the user id.
std::int64_t connectionUser(const BCP::bcpConnection2& connection) {
    // Only the user is read; a connection closed meanwhile is refused as its whole record is.
    const std::optional<simnet::Row> user =
        bcpNetwork::store().queryOne("SELECT COALESCE(c.user_id, 0) FROM connections c JOIN servers s ON s.id = "
                                     "c.server_id WHERE c.local = 1 AND c.reference = ?1",
                                     {static_cast<long long>(connection.getReference())});
    if (user)
        return user->integer(0);
    return static_cast<std::int64_t>(connection.getAllInfo().getUserID());
}

// The entry must exist on the volume.
void requireEntry(const tvcEntryPath& entry, const std::string& text) {
    // A volume root always counts as existing; any other entry must exist on the host.
    if (!entry.isRoot() && !entry.exists())
        FAIL(INVALID_PATH, "[" + tvcEntryPath::named(text) + "] does not exist on " + entry.getServerName());
}

} // namespace

// Every asked bit must be held: asking for Read and Write with only Read held fails.
void tvcDirectory::requireRights(const tvcEntryPath& entry, std::uint16_t rights, const std::string& what) const {
    if ((effectiveRights(entry, connectionUser(*getbcpConnection2())) & rights) != rights)
        FAIL(NO_RIGHTS, "No right to " + what + " [" + entry.toString() + "]");
}

void tvcDirectory::requireVisible(const tvcEntryPath& entry, const std::string& what) const {
    // Fails only when the user holds no right at all at the entry and no trustee assignment of the
    // user lies at or below it.
    const std::int64_t user = connectionUser(*getbcpConnection2());
    if (effectiveRights(entry, user) == 0 && !leadsToAssignment(entry, user))
        FAIL(NO_RIGHTS, "No rights to " + what + " [" + entry.toString() + "]");
}

// The entry must exist, but seeing one's own rights needs no visibility check.
std::uint16_t tvcDirectory::getEffectiveRightsByPath(const std::string& entryPath) {
    bcpNetwork::Session session;
    injectedFault("getEffectiveRightsByPath");
    const tvcEntryPath entry = resolve(entryPath);
    requireEntry(entry, entryPath);
    return effectiveRights(entry, connectionUser(*getbcpConnection2()));
}

// Rights of the given object instead of the connection user; an objectID of 0 gives 0.
std::uint16_t tvcDirectory::getObjectEffectiveRightsByPath(const std::string& entryPath, std::uint32_t objectID) {
    bcpNetwork::Session session;
    injectedFault("getObjectEffectiveRightsByPath");
    const tvcEntryPath entry = resolve(entryPath);
    requireEntry(entry, entryPath);
    return effectiveRights(entry, static_cast<std::int64_t>(objectID));
}

// Trustees come in insertion order (rowid); one whose object has no row in objects is left out by
// the join.
std::list<absTrusteeEntry> tvcDirectory::getTrusteeEntryList(const std::string& entryPath) {
    bcpNetwork::Session session;
    injectedFault("getTrusteeEntryList");
    const tvcEntryPath entry = resolve(entryPath);
    requireEntry(entry, entryPath);
    requireVisible(entry, "see the trustees of");
    std::list<absTrusteeEntry> trustees;
    for (const simnet::Row& row :
         bcpNetwork::store().query("SELECT t.object_id, o.full_name, t.rights FROM trustees t JOIN objects o ON o.id = "
                                   "t.object_id WHERE t.volume_id = ?1 AND t.path = ?2 ORDER BY t.rowid",
                                   {entry.getVolumeId(), entry.getPath()})) {
        absTrusteeEntry trustee;
        trustee.setObjectID(static_cast<std::uint32_t>(row.integer(0)));
        trustee.setUserName(row.text(1));
        // The caller's path text is kept as given, not the resolved form.
        trustee.setVolumePath(entryPath);
        trustee.setRightsMask(static_cast<std::uint16_t>(row.integer(2)));
        trustees.push_back(trustee);
    }
    return trustees;
}

void tvcDirectory::setTrusteeEntryList(const std::string& entryPaths, const std::list<absTrusteeEntry>& trustees) {
    bcpNetwork::Session session;
    injectedFault("setTrusteeEntryList");
    simnet::Store& store = bcpNetwork::store();

    struct Target {
        tvcEntryPath entry;
        std::map<std::int64_t, std::uint16_t> rights; // object -> rights, what is stored afterwards
    };
    std::vector<Target> targets;
    // Every entry is checked, and every trustee found, before anything is stored, under the lock
    // the change is made under: no right taken meanwhile is used.
    store.transaction([&] {
        // The connection user is read once, inside the transaction, and used for every entry of
        // the list.
        const std::int64_t user = connectionUser(*getbcpConnection2());
        // Entries joined by "*" are split here; each is resolved, must exist, and gets its own map
        // of trustees.
        for (const std::string& text : SplitCommaDelimitedString(entryPaths, '*')) {
            Target target{resolve(text), {}};
            requireEntry(target.entry, text);
            const std::optional<bcpNetwork::Server> server = bcpNetwork::serverById(target.entry.getServerId());
            for (const absTrusteeEntry& trustee : trustees) {
                std::optional<bcpNetwork::Object> object;
                // A trustee is found by object id first; when the id is 0, unknown, or of another
                // tree than the entry's server, it is looked up by name in that server's tree
                // instead, and NO_SUCH_OBJECT is raised when neither finds it.
                if (trustee.getObjectID() != 0)
                    object = bcpNetwork::objectById(trustee.getObjectID());
                if (!object || (server && object->treeId != server->treeId))
                    object = server ? bcpNetwork::findObject(server->treeId, trustee.getUserName()) : std::nullopt;
                if (!object)
                    FAIL(BCP::NO_SUCH_OBJECT, "No object " + trustee.getUserName() + " for a trustee of [" +
                                                  tvcEntryPath::named(text) + "]");
                // The same object listed twice keeps the rights of its last listing.
                target.rights[object->id] = trustee.getRightsMask();
            }
            // Rights are those held before the change, so a list that takes away the user's own
            // Access Control still goes through.
            const std::uint16_t rights = effectiveRights(target.entry, user);
            if ((rights & absRights::AccessControl) == 0)
                FAIL(NO_RIGHTS, "No right to change the trustees of [" + tvcEntryPath::named(text) + "]");
            // Granting or taking Supervisor takes Supervisor.
            std::set<std::int64_t> supervisorsBefore;
            std::set<std::int64_t> supervisorsAfter;
            for (const simnet::Row& row : store.query("SELECT object_id, rights FROM trustees WHERE volume_id = ?1 AND "
                                                      "path = ?2",
                                                      {target.entry.getVolumeId(), target.entry.getPath()}))
                if (row.integer(1) & absRights::Supervisor)
                    supervisorsBefore.insert(row.integer(0));
            for (const auto& [id, mask] : target.rights)
                if (mask & absRights::Supervisor)
                    supervisorsAfter.insert(id);
            // The sets differ when any object gains or loses Supervisor here: before {A} and after
            // {A, B} needs Supervisor, while a list keeping exactly the same Supervisor trustees
            // needs only Access Control.
            if (supervisorsBefore != supervisorsAfter && (rights & absRights::Supervisor) == 0)
                FAIL(NO_RIGHTS, "No right to change the Supervisor trustees of [" + tvcEntryPath::named(text) + "]");
            targets.push_back(std::move(target));
        }
        tvcStopPoint("rights-checked");
        // Reached only when every entry passed its checks, so either all entries are written or
        // none is.
        for (const Target& target : targets) {
            // Deleting before inserting makes the trustees exactly the list; an empty list clears
            // every trustee of the entry.
            store.exec("DELETE FROM trustees WHERE volume_id = ?1 AND path = ?2",
                       {target.entry.getVolumeId(), target.entry.getPath()});
            for (const auto& [id, mask] : target.rights)
                store.exec("INSERT INTO trustees(volume_id, path, object_id, rights) VALUES(?1, ?2, ?3, ?4)",
                           {target.entry.getVolumeId(), target.entry.getPath(), id, static_cast<long long>(mask)});
        }
    });
}

void tvcDirectory::modifyInheritedRightsMask(const std::string& entryPath, std::uint16_t mask) {
    // The stored mask filters what passes into this entry in effectiveRights; stored for the
    // volume root it is not read there, since the root level is unfiltered.
    setEntryValue("modifyInheritedRightsMask", entryPath, absRights::AccessControl, "the inherited rights filter",
                  "INSERT INTO inherited_rights_masks(volume_id, path, mask) VALUES(?1, ?2, ?3) "
                  "ON CONFLICT(volume_id, path) DO UPDATE SET mask = excluded.mask",
                  mask);
}

void tvcDirectory::modifyMaximumRightsMask(const std::string& entryPath, std::uint16_t mask) {
    // Creates the entries row when absent; entryInfo reads the column back as the maximum rights
    // mask.
    setEntryValue("modifyMaximumRightsMask", entryPath, absRights::AccessControl, "the maximum rights",
                  "INSERT INTO entries(volume_id, path, maximum_rights_mask) VALUES(?1, ?2, ?3) "
                  "ON CONFLICT(volume_id, path) DO UPDATE SET maximum_rights_mask = excluded.maximum_rights_mask",
                  mask);
}

void tvcDirectory::modifyNSEntryAttributes(const std::string& entryPath, std::uint32_t attributes) {
    // Stored in the same entries row and read back by entryInfo as tvcAttributes.
    setEntryValue("modifyNSEntryAttributes", entryPath, absRights::Modify, "the attributes",
                  "INSERT INTO entries(volume_id, path, attributes) VALUES(?1, ?2, ?3) "
                  "ON CONFLICT(volume_id, path) DO UPDATE SET attributes = excluded.attributes",
                  attributes);
}

// Resolution, the existence check, the rights check and the write all run in one transaction, so
// the right is checked under the same lock the change is made under; holding any bit of right is
// enough.
void tvcDirectory::setEntryValue(const char* operation, const std::string& entryPath, std::uint16_t right,
                                 const std::string& what, const char* upsert, long long value) {
    bcpNetwork::Session session;
    injectedFault(operation);
    simnet::Store& store = bcpNetwork::store();
    store.transaction([&] {
        const tvcEntryPath entry = resolve(entryPath);
        requireEntry(entry, entryPath);
        if ((effectiveRights(entry, connectionUser(*getbcpConnection2())) & right) == 0)
            FAIL(NO_RIGHTS, "No right to change " + what + " of [" + tvcEntryPath::named(entryPath) + "]");
        tvcStopPoint("rights-checked");
        // value is long long so both 16-bit masks and 32-bit attributes pass without loss.
        store.exec(upsert, {entry.getVolumeId(), entry.getPath(), value});
    });
}

absSpaceRestriction tvcDirectory::getDirSpaceLimit() {
    bcpNetwork::Session session;
    // Taken before the injected fault, so an unbound handle fails first; recheck then reuses this
    // directory.
    const tvcEntryPath& directory = allocated();
    injectedFault("getDirSpaceLimit");
    recheck(directory);
    requireVisible(directory, "see the space restriction of");
    // The volume's free space, which is what is reported when the directory has no limit.
    const double freeKb = tvcVolumeUsage::freeKb(directory);
    const std::optional<simnet::Row> limit =
        bcpNetwork::store().queryOne("SELECT limit_kb FROM dir_space_limits WHERE volume_id = ?1 AND path = ?2",
                                     {directory.getVolumeId(), directory.getPath()});
    if (!limit) {
        absSpaceRestriction unlimited;
        unlimited.setCurrInKb(freeKb);
        return unlimited;
    }
    const double maxKb = limit->real(0);
    // A stored limit of 0 or less reads as fully restricted.
    absSpaceRestriction restriction =
        maxKb <= 0 ? absSpaceRestriction::theFullRestriction() : absSpaceRestriction::limitedTo(maxKb);
    const std::optional<std::string> folder = directory.findHostPath();
    const double used = folder ? tvcVolumeUsage::of(*folder).usedKb : 0.0;
    // Space left is the limit minus what lies below the directory, not below 0: a 1000 KB limit
    // with 250 used gives 750, with 1200 used gives 0, and a limit of 0 always gives 0.
    restriction.setCurrInKb(used >= maxKb ? 0.0 : maxKb - used);
    return restriction;
}

void tvcDirectory::setDirSpaceLimit(absSpaceRestriction restriction) {
    bcpNetwork::Session session;
    const tvcEntryPath& directory = allocated();
    injectedFault("setDirSpaceLimit");
    // A full restriction is stored as a limit of 0, which getDirSpaceLimit reads back as fully
    // restricted.
    const double maxKb = restriction.isFullyLimited() ? 0.0 : restriction.getMaxInKb();
    // Negative or non-finite limits are rejected before any rights check; an unlimited restriction
    // skips the test, as its value is not stored.
    if (!restriction.isUnlimited() && (!std::isfinite(maxKb) || maxKb < 0))
        FAIL(INVALID_PARAMETER, "A space limit must be a number of kilobytes of 0 or more");
    // Unlimited becomes nullopt, which deletes the row exactly as removeDirSpaceLimit does.
    writeSpaceLimit(directory, restriction.isUnlimited() ? std::nullopt : std::optional<double>(maxKb));
}

void tvcDirectory::removeDirSpaceLimit() {
    bcpNetwork::Session session;
    const tvcEntryPath& directory = allocated();
    injectedFault("removeDirSpaceLimit");
    writeSpaceLimit(directory, std::nullopt);
}

void tvcDirectory::writeSpaceLimit(const tvcEntryPath& directory, std::optional<double> maxKb) {
    simnet::Store& store = bcpNetwork::store();
    // The recheck, the Supervisor check and the write share one transaction, so the right cannot
    // be lost between check and write.
    store.transaction([&] {
        recheck(directory);
        if ((effectiveRights(directory, connectionUser(*getbcpConnection2())) & absRights::Supervisor) == 0)
            FAIL(NO_RIGHTS, "No right to restrict the space of [" + directory.toString() + "]");
        tvcStopPoint("rights-checked");
        // Without a value the row is deleted, which getDirSpaceLimit reads as unlimited; otherwise
        // the limit is inserted or replaced.
        if (!maxKb)
            store.exec("DELETE FROM dir_space_limits WHERE volume_id = ?1 AND path = ?2",
                       {directory.getVolumeId(), directory.getPath()});
        else
            store.exec("INSERT INTO dir_space_limits(volume_id, path, limit_kb) VALUES(?1, ?2, ?3) "
                       "ON CONFLICT(volume_id, path) DO UPDATE SET limit_kb = excluded.limit_kb",
                       {directory.getVolumeId(), directory.getPath(), *maxKb});
    });
}

absSpaceRestriction tvcDirectory::getUserSpaceRestriction(std::uint16_t volumeNumber, std::uint32_t userID) {
    bcpNetwork::Session session;
    injectedFault("getUserSpaceRestriction");
    if (!isbcpConnection2Attached())
        FAIL(INVALID_CONNECTION, "The directory handle has no connection");
    const std::string volumeName = getbcpConnection2()->getVolumeName(volumeNumber);
    if (volumeName.empty())
        FAIL(INVALID_PATH, "No volume number " + std::to_string(volumeNumber));
    const tvcEntryPath root = resolve(volumeName + ":");
    // Asking about the connection user needs no right; any other user needs Supervisor at the
    // volume root.
    if (static_cast<std::int64_t>(userID) != connectionUser(*getbcpConnection2()))
        requireRights(root, absRights::Supervisor, "see another user's space restriction on");
    simnet::Store& store = bcpNetwork::store();
    const std::optional<simnet::Row> limit = store.queryOne(
        "SELECT limit_kb FROM user_space_limits WHERE volume_id = ?1 AND object_id = ?2", {root.getVolumeId(), userID});
    // Without a stored limit the restriction stays default constructed; a stored 0 or less reads
    // as fully restricted.
    absSpaceRestriction restriction;
    if (limit)
        restriction = limit->real(0) <= 0 ? absSpaceRestriction::theFullRestriction()
                                          : absSpaceRestriction::limitedTo(limit->real(0));
    // What the user's own files and folders take.
    double used = 0;
    // Only entries that have a stored row naming the user as owner are summed.
    for (const simnet::Row& row : store.query("SELECT path FROM entries WHERE volume_id = ?1 AND owner_id = ?2",
                                              {root.getVolumeId(), static_cast<long long>(userID)})) {
        // The empty path is the volume root itself.
        const tvcEntryPath owned = row.text(0).empty() ? root : root.child(row.text(0));
        // A path that a link of the host leads elsewhere names another entry's file, or none of the volume's.
        if (!owned.leadsToItself())
            continue;
        if (const std::optional<std::string> host = owned.findHostPath()) {
            struct stat info {};
            // lstat does not follow links, and only regular files count: folders add nothing, and
            // a file of 3072 bytes adds 3.0 KB.
            if (::lstat(host->c_str(), &info) == 0 && S_ISREG(info.st_mode))
                used += static_cast<double>(info.st_size) / 1024.0;
        }
    }
    restriction.setCurrInKb(used);
    return restriction;
}

tvcVolumeExtInfo tvcDirectory::getVolumeExtInfo(std::uint16_t volumeNumber) {
    bcpNetwork::Session session;
    injectedFault("getVolumeExtInfo");
    if (!isbcpConnection2Attached())
        FAIL(INVALID_CONNECTION, "The directory handle has no connection");
    const std::string volumeName = getbcpConnection2()->getVolumeName(volumeNumber);
    if (volumeName.empty())
        FAIL(INVALID_PATH, "No volume number " + std::to_string(volumeNumber));
    const tvcEntryPath root = resolve(volumeName + ":");
    tvcVolumeExtInfo info;
    info.setVolumeName(root.getVolumeName());
    info.setVolumeNumber(root.getVolumeNumber());
    // A volume with no object id recorded reports 0.
    info.setDirectoryServicesObjectID(static_cast<std::uint32_t>(
        bcpNetwork::store()
            .scalar("SELECT COALESCE(object_id, 0) FROM volumes WHERE id = ?1", {root.getVolumeId()})
            .integer()));
    return info;
}

} // namespace BFS
