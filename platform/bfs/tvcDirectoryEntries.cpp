// Entry information, directory entry lists and volume space of the simulated volumes.
#include "tvcDirectory.h"

#include "bcpNetwork.h"
#include "bfsErrorCodes.h"
#include "simnetStore.h"
#include "tvcVolumeUsage.h"

#include <algorithm>
#include <ctime>
#include <dirent.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace BFS {

using BCP::bcpNetwork;

namespace {

// Origin passed to every FAIL of this file, so its exceptions are reported under the class name.
const char* const kOrigin = "tvcDirectory";

// Raises a tvcDirectory::Exception through bcpNetwork::raise with the origin, the error code, the
// text and the source file and line of the failing check.
#define FAIL(code, description)                                                                                        \
    bcpNetwork::raise<tvcDirectory::Exception>(kOrigin, (code), (description), __FILE__, __LINE__)

// Splits seconds since the epoch into a local date and time; tm_year counts from 1900 and tm_mon
// from 0, which is why 1900 and 1 are added before absDate is built.
std::pair<absDate, absTime> localDateTime(std::int64_t seconds) {
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm local{};
    ::localtime_r(&when, &local);
    return {absDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
            absTime(local.tm_hour, local.tm_min, local.tm_sec)};
}

// The record of an existing entry, named name; its stored row (if any) overrides the defaults.
tvcNSEntryInfo entryInfo(const tvcEntryPath& entry, const std::string& hostPath, const std::string& name) {
    // Zeroed so that, should stat fail, the mode reads as neither file nor directory and the sizes
    // stay 0.
    struct stat info {};
    ::stat(hostPath.c_str(), &info);
    tvcNSEntryInfo record;
    record.setEntryName(name);
    // A volume root is reported as neither file nor directory, although its host folder is a
    // directory.
    record.setFile(!entry.isRoot() && S_ISREG(info.st_mode));
    record.setDirectory(!entry.isRoot() && S_ISDIR(info.st_mode));
    // Only a regular file has a data stream size; a directory reports 0.
    record.setDataStreamSize(S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0);
    // st_blocks counts 512-byte units, so 8 blocks give 4096 bytes allocated, which can differ
    // from the data stream size.
    record.setSpaceAllocated(static_cast<std::uint64_t>(info.st_blocks) * 512);
    // Creation time defaults to the host's modification time; the stored row replaces it when it
    // holds a nonzero value.
    std::int64_t created = info.st_mtime;
    std::int64_t modified = info.st_mtime;
    std::int64_t accessed = info.st_atime;
    // 0 stands for never archived: no archive date or time is set for it below.
    std::int64_t archived = 0;
    // Name space reported when the entry has no stored row.
    record.setNSCreator("LONG");

    simnet::Store& store = bcpNetwork::store();
    // The stored row is keyed by volume id and volume-relative path; its columns are read by
    // position in the SELECT's order, so the query and the reads below must change together.
    if (const std::optional<simnet::Row> row = store.queryOne(
            "SELECT attributes, owner_id, modifier_id, archiver_id, created, modified, accessed, archived, "
            "creator_name_space, maximum_rights_mask FROM entries WHERE volume_id = ?1 AND path = ?2",
            {entry.getVolumeId(), entry.getPath()})) {
        record.setAttributes(tvcAttributes(static_cast<std::uint32_t>(row->integer(0))));
        record.setCreatorID(static_cast<std::uint32_t>(row->integer(1)));
        record.setModifierID(static_cast<std::uint32_t>(row->integer(2)));
        record.setArchiverID(static_cast<std::uint32_t>(row->integer(3)));
        // A stored time of 0 means unset and keeps the host's time.
        if (row->integer(4) != 0)
            created = row->integer(4);
        if (row->integer(5) != 0)
            modified = row->integer(5);
        if (row->integer(6) != 0)
            accessed = row->integer(6);
        archived = row->integer(7);
        record.setNSCreator(row->text(8));
        record.setMaximumRightsMask(static_cast<std::uint16_t>(row->integer(9)));
    }
    // The inherited rights mask has a table of its own; without a row the record keeps its default
    // mask.
    if (const std::optional<simnet::Row> mask =
            store.queryOne("SELECT mask FROM inherited_rights_masks WHERE volume_id = ?1 AND path = ?2",
                           {entry.getVolumeId(), entry.getPath()}))
        record.setInheritedRightsMask(static_cast<std::uint16_t>(mask->integer(0)));
    const auto [createdDate, createdTime] = localDateTime(created);
    record.setCreation(createdDate, createdTime);
    const auto [modifiedDate, modifiedTime] = localDateTime(modified);
    record.setModify(modifiedDate, modifiedTime);
    // Only the date of the last access is kept, not its time.
    record.setLastAccessDate(localDateTime(accessed).first);
    if (archived != 0) {
        const auto [archivedDate, archivedTime] = localDateTime(archived);
        record.setArchive(archivedDate, archivedTime);
    }
    return record;
}

} // namespace

// Existence is checked before visibility, so a missing entry fails with INVALID_PATH rather than
// NO_RIGHTS; a volume root is named by its volume name, any other entry by its own name.
tvcNSEntryInfo tvcDirectory::getNSEntryInfo(const std::string& entryPath) {
    bcpNetwork::Session session;
    // The injected failure is raised before the path is resolved, so it wins over any path error.
    injectedFault("getNSEntryInfo");
    const tvcEntryPath entry = resolve(entryPath);
    const std::optional<std::string> host = entry.findHostPath();
    if (!host)
        FAIL(INVALID_PATH, "[" + tvcEntryPath::named(entryPath) + "] does not exist on " + entry.getServerName());
    requireVisible(entry, "see the attributes of");
    return entryInfo(entry, *host, entry.isRoot() ? entry.getVolumeName() : entry.getName());
}

std::list<tvcNSEntryInfo> tvcDirectory::getDirEntryList(bool directories, bool files) {
    bcpNetwork::Session session;
    // Taken before the injected fault, so an unbound handle fails with INVALID_DIRECTORY_HANDLE
    // first; recheck then reuses this resolved directory instead of following its links again.
    const tvcEntryPath& directory = allocated();
    injectedFault("getDirEntryList");
    recheck(directory);
    const std::optional<std::string> folder = directory.findHostPath();
    if (!folder)
        FAIL(INVALID_PATH, "The directory [" + directory.toString() + "] is gone");
    // The stream is closed by closedir whenever the function returns or throws.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder->c_str()), &::closedir);
    if (!dir)
        FAIL(IO_FAILURE, "Cannot list [" + directory.toString() + "]");
    // Each entry is what it leads to: a link of the host is listed with the record of the place
    // it leads to, and not at all when that place is out of the volume.
    std::vector<std::pair<std::string, tvcEntryPath>> listed;
    while (const dirent* item = ::readdir(dir.get())) {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info {};
        // stat follows links, so the kind tested is that of the place a link leads to; an entry
        // that cannot be stat'ed, such as a dangling link, is skipped.
        if (::stat((*folder + "/" + name).c_str(), &info) != 0)
            continue;
        // Only directories and regular files are listed, and each only when its kind was asked
        // for; with both flags false the list is empty.
        if (!((S_ISDIR(info.st_mode) && directories) || (S_ISREG(info.st_mode) && files)))
            continue;
        std::optional<tvcEntryPath> entry = directory.child(name);
        // An item whose d_type is neither directory nor regular file (a link, or DT_UNKNOWN) is
        // resolved through whereItLeads; an empty result drops it from the list.
        if (item->d_type != DT_DIR && item->d_type != DT_REG)
            entry = entry->whereItLeads();
        if (entry)
            listed.emplace_back(name, std::move(*entry));
    }
    // Sorts case-insensitively by host name, so "b", "A", "c" list as "A", "b", "c"; names
    // differing only in case compare equal and std::sort leaves their order unfixed.
    std::sort(listed.begin(), listed.end(),
              [](const auto& a, const auto& b) { return ::strcasecmp(a.first.c_str(), b.first.c_str()) < 0; });
    std::list<tvcNSEntryInfo> entries;
    for (const auto& [name, entry] : listed)
        entries.push_back(entryInfo(entry, *folder + "/" + name, name));
    return entries;
}

// Needs no binding: the volume number is mapped to a name through the connection, and an empty
// name means there is no such volume.
tvcDirSpaceInfo tvcDirectory::getVolumeSpaceInfo(std::uint16_t volumeNumber) {
    bcpNetwork::Session session;
    injectedFault("getVolumeSpaceInfo");
    if (!isbcpConnection2Attached())
        FAIL(INVALID_CONNECTION, "The directory handle has no connection");
    const std::string volumeName = getbcpConnection2()->getVolumeName(volumeNumber);
    if (volumeName.empty())
        FAIL(INVALID_PATH, "No volume number " + std::to_string(volumeNumber));
    // Resolving "NAME:" yields the volume root, which carries the volume id used for the store
    // query.
    const tvcEntryPath root = resolve(volumeName + ":");
    const std::optional<simnet::Row> volume = bcpNetwork::store().queryOne(
        "SELECT size_kb, block_size, max_dir_entries FROM volumes WHERE id = ?1", {root.getVolumeId()});
    const tvcVolumeUsage usage = tvcVolumeUsage::of(root.getVolumeRoot());
    tvcDirSpaceInfo space;
    space.setVolumeName(root.getVolumeName());
    space.setTotalSpace(static_cast<double>(volume->integer(0)));
    space.setUsedSpace(usage.usedKb);
    const double purgeableKb = tvcVolumeUsage::purgeableKb(root);
    space.setPurgeableSpace(purgeableKb);
    space.setFreeSpace(usage.leavesFreeKb(static_cast<double>(volume->integer(0)), purgeableKb));
    // Block size is stored in bytes: 4096 gives 4.0 KB per block.
    space.setKbPerBlock(static_cast<double>(volume->integer(1)) / 1024.0);
    const auto total = static_cast<std::uint32_t>(volume->integer(2));
    space.setTotalDirEntries(total);
    space.setUsedDirEntries(usage.entries);
    // Clamped so usage above the total gives 0 instead of an unsigned subtraction wrapping: a
    // total of 100 with 120 used gives 0.
    space.setAvailableDirEntries(usage.entries >= total ? 0 : total - usage.entries);
    return space;
}

} // namespace BFS
