#pragma once

#include "tvcEntryPath.h"

#include <cstdint>
#include <string>

namespace BFS {

// What the real files of a simulated volume take.
struct tvcVolumeUsage {
    double usedKb = 0;         // bytes of the files / 1024
    std::uint32_t entries = 0; // files and folders

    // The files and folders in and below a real path (the path itself counted when it is a file).
    static tvcVolumeUsage of(const std::string& hostPath);
    // The volume's size less its files and its salvageable deleted files, in KB (never below 0).
    static double freeKb(const tvcEntryPath& anyEntryOfTheVolume);
    // The same for a volume of volumeKb whose usage and deleted files were already read.
    double leavesFreeKb(double volumeKb, double purgeableKb) const;
    // What the volume's salvageable deleted files take, in KB.
    static double purgeableKb(const tvcEntryPath& anyEntryOfTheVolume);
};

} // namespace BFS
