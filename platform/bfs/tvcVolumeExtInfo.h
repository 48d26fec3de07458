#pragma once

#include <cstdint>
#include <string>

namespace BFS {

// What a server reports beyond a volume's space: its name, number and directory object.
class tvcVolumeExtInfo {
public:
    tvcVolumeExtInfo() = default;

    const std::string& getVolumeName() const { return m_volumeName; }
    int getVolumeNumber() const { return m_volumeNumber; }
    // The volume's object in the directory tree; 0 when it has none.
    std::uint32_t getDirectoryServicesObjectID() const { return m_objectID; }

    void setVolumeName(const std::string& value) { m_volumeName = value; }
    void setVolumeNumber(int value) { m_volumeNumber = value; }
    void setDirectoryServicesObjectID(std::uint32_t value) { m_objectID = value; }

private:
    std::string m_volumeName;
    int m_volumeNumber = -1;
    std::uint32_t m_objectID = 0;
};

} // namespace BFS
