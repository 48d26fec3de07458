#include "tvcVolumeUsage.h"

#include "bcpNetwork.h"
#include "simnetStore.h"

#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace BFS {

tvcVolumeUsage tvcVolumeUsage::of(const std::string& hostPath) {
    tvcVolumeUsage usage;
    struct stat info {};
    if (::lstat(hostPath.c_str(), &info) != 0)
        return usage;
    if (!S_ISDIR(info.st_mode)) {
        usage.usedKb = static_cast<double>(info.st_size) / 1024.0;
        usage.entries = 1;
        return usage;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(hostPath.c_str()), &::closedir);
    if (!dir)
        return usage;
    while (const dirent* item = ::readdir(dir.get())) {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        const tvcVolumeUsage below = of(hostPath + "/" + name);
        usage.usedKb += below.usedKb;
        usage.entries += below.entries;
        struct stat child {};
        if (::lstat((hostPath + "/" + name).c_str(), &child) == 0 && S_ISDIR(child.st_mode))
            ++usage.entries; // the folder itself
    }
    return usage;
}

double tvcVolumeUsage::purgeableKb(const tvcEntryPath& anyEntryOfTheVolume) {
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
    const double taken = of(anyEntryOfTheVolume.getVolumeRoot()).usedKb + purgeableKb(anyEntryOfTheVolume);
    return taken >= size ? 0.0 : size - taken;
}

} // namespace BFS
