/*
 * Holds one volume's space figures as plain values that are set one by one and read back. Nothing
 * is derived or checked here, so used and free space need not add up to the total unless whoever
 * fills it in makes them.
 */
#pragma once

#include <cstdint>
#include <string>

namespace BFS {

// The space of a volume: sizes in KB, directory entries as counts.
class tvcDirSpaceInfo {
public:
    tvcDirSpaceInfo() = default;

    const std::string& getVolumeName() const { return m_volumeName; }
    // Sizes are doubles, so KB counts past 32 bits stay exact up to 2^53.
    double getTotalSpace() const { return m_totalSpace; }
    double getFreeSpace() const { return m_freeSpace; }
    double getPurgeableSpace() const { return m_purgeableSpace; }
    double getUsedSpace() const { return m_usedSpace; }
    std::uint32_t getTotalDirEntries() const { return m_totalDirEntries; }
    std::uint32_t getAvailableDirEntries() const { return m_availableDirEntries; }
    std::uint32_t getUsedDirEntries() const { return m_usedDirEntries; }
    // KB per block is stored as given; no size here is computed from it.
    double getKbPerBlock() const { return m_kbPerBlock; }

    void setVolumeName(const std::string& value) { m_volumeName = value; }
    void setTotalSpace(double kb) { m_totalSpace = kb; }
    void setFreeSpace(double kb) { m_freeSpace = kb; }
    void setPurgeableSpace(double kb) { m_purgeableSpace = kb; }
    void setUsedSpace(double kb) { m_usedSpace = kb; }
    void setTotalDirEntries(std::uint32_t value) { m_totalDirEntries = value; }
    void setAvailableDirEntries(std::uint32_t value) { m_availableDirEntries = value; }
    void setUsedDirEntries(std::uint32_t value) { m_usedDirEntries = value; }
    void setKbPerBlock(double value) { m_kbPerBlock = value; }

private:
    std::string m_volumeName;
    // Every figure starts at 0 and the volume name starts empty until it is set.
    double m_totalSpace = 0;
    double m_freeSpace = 0;
    double m_purgeableSpace = 0;
    double m_usedSpace = 0;
    std::uint32_t m_totalDirEntries = 0;
    std::uint32_t m_availableDirEntries = 0;
    std::uint32_t m_usedDirEntries = 0;
    double m_kbPerBlock = 0;
};

} // namespace BFS
