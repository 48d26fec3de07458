/*
 * Measures the real files behind a simulated volume and turns them into free space. of walks the
 * host folder tree through addFolder, summing file sizes and counting entries. freeKb reads the
 * volume's size from the store and gets the deleted-file total from purgeableKb. It then lets
 * leavesFreeKb subtract that total and the measured usage from the size, clamped at zero.
 */
#include "tvcVolumeUsage.h"

#include "bcpNetwork.h"
#include "simnetStore.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace BFS {

namespace {

// Adds the files and folders below an open folder, which it closes. Each entry is
// looked at once, relative to its folder, so a large volume costs one status
// call per entry.
void addFolder(int folder, tvcVolumeUsage& usage) {
    // Once fdopendir succeeds, the DIR owns the descriptor, so closedir releases it; only the
    // failure path below closes it by hand.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(folder), &::closedir);
    if (!dir) {
        ::close(folder);
        return;
    }
    while (const dirent* item = ::readdir(dir.get())) {
        if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0)
            continue;
        struct stat info {};
        // AT_SYMLINK_NOFOLLOW counts a link with its own size and never follows it, so a link to a
        // folder neither recurses nor loops.
        if (::fstatat(::dirfd(dir.get()), item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        ++usage.entries;
        if (!S_ISDIR(info.st_mode)) {
            usage.usedKb += static_cast<double>(info.st_size) / 1024.0;
            continue;
        }
        // O_NOFOLLOW makes the open fail on a link, so only a real folder is descended; a folder
        // that cannot be opened is still counted as one entry but adds nothing below it.
        const int below = ::openat(::dirfd(dir.get()), item->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (below >= 0)
            addFolder(below, usage);
    }
}

} // namespace

tvcVolumeUsage tvcVolumeUsage::of(const std::string& hostPath) {
    tvcVolumeUsage usage;
    struct stat info {};
    // A path that cannot be looked at gives an empty usage: 0 KB and 0 entries.
    if (::lstat(hostPath.c_str(), &info) != 0)
        return usage;
    if (!S_ISDIR(info.st_mode)) {
        usage.usedKb = static_cast<double>(info.st_size) / 1024.0;
        usage.entries = 1;
        return usage;
    }
    const int folder = ::open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
        addFolder(folder, usage);
    return usage;
}

double tvcVolumeUsage::leavesFreeKb(double volumeKb, double purgeableKb) const {
    const double taken = usedKb + purgeableKb;
    // Example: volumeKb 1000 and usedKb 700 with purgeableKb 400 give taken 1100, which is at
    // least 1000, so 0; with purgeableKb 200 the result is 100.
    return taken >= volumeKb ? 0.0 : volumeKb - taken;
}

double tvcVolumeUsage::purgeableKb(const tvcEntryPath& anyEntryOfTheVolume) {
    // COALESCE turns a volume with no deleted files into a sum of 0 instead of NULL; the byte
    // total is divided by 1024.
    return static_cast<double>(BCP::bcpNetwork::store()
                                   .scalar("SELECT COALESCE(SUM(size), 0) FROM deleted_files WHERE volume_id = ?1",
                                           {anyEntryOfTheVolume.getVolumeId()})
                                   .integer()) /
           1024.0;
}

double tvcVolumeUsage::freeKb(const tvcEntryPath& anyEntryOfTheVolume) {
    const double size = static_cast<double>(
        BCP::bcpNetwork::store()
            .scalar("SELECT size_kb FROM volumes WHERE id = ?1", {anyEntryOfTheVolume.getVolumeId()})
            .integer());
    return of(anyEntryOfTheVolume.getVolumeRoot()).leavesFreeKb(size, purgeableKb(anyEntryOfTheVolume));
}

} // namespace BFS
