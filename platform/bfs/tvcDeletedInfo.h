#pragma once

#include "absDate.h"
#include "absDateTime.h"

#include <cstdint>
#include <string>

namespace BFS {

// One deleted file that can still be salvaged, as the directory lists it. The
// sequence number names it in the volume's salvage area; purge and salvage
// find the file by it, so a record stays valid while other files come and go.
class tvcDeletedInfo {
public:
    tvcDeletedInfo() = default;

    const std::string& getFileName() const { return m_fileName; }
    // Bytes. Wider than the server's 32-bit field, so big files do not turn negative.
    std::int64_t getFileSize() const { return m_fileSize; }
    std::uint32_t getOwnerID() const { return m_ownerID; }
    std::uint32_t getUpdatorID() const { return m_updatorID; }
    std::uint32_t getLastArchiverID() const { return m_lastArchiverID; }
    std::uint32_t getDeletorID() const { return m_deletorID; }
    const absDateTime& getDeletedDateAndTime() const { return m_deleted; }
    const absDateTime& getUpdateDateAndTime() const { return m_updated; }
    const absDateTime& getCreationDateAndTime() const { return m_created; }
    const absDateTime& getLastArchiveDateAndTime() const { return m_archived; }
    const absDate& getLastAccessDate() const { return m_lastAccess; }
    std::uint32_t getAttributes() const { return m_attributes; }

    std::int64_t getSequence() const { return m_sequence; }
    // The volume number and the volume-relative directory ("sales/2024") the file was deleted from.
    int getVolumeNumber() const { return m_volumeNumber; }
    const std::string& getDirectory() const { return m_directory; }

    void setFileName(const std::string& value) { m_fileName = value; }
    void setFileSize(std::int64_t value) { m_fileSize = value; }
    void setOwnerID(std::uint32_t value) { m_ownerID = value; }
    void setUpdatorID(std::uint32_t value) { m_updatorID = value; }
    void setLastArchiverID(std::uint32_t value) { m_lastArchiverID = value; }
    void setDeletorID(std::uint32_t value) { m_deletorID = value; }
    void setDeletedDateAndTime(const absDateTime& value) { m_deleted = value; }
    void setUpdateDateAndTime(const absDateTime& value) { m_updated = value; }
    void setCreationDateAndTime(const absDateTime& value) { m_created = value; }
    void setLastArchiveDateAndTime(const absDateTime& value) { m_archived = value; }
    void setLastAccessDate(const absDate& value) { m_lastAccess = value; }
    void setAttributes(std::uint32_t value) { m_attributes = value; }
    void setSequence(std::int64_t value) { m_sequence = value; }
    void setVolumeNumber(int value) { m_volumeNumber = value; }
    void setDirectory(const std::string& value) { m_directory = value; }

private:
    std::string m_fileName;
    std::int64_t m_fileSize = 0;
    std::uint32_t m_ownerID = 0;
    std::uint32_t m_updatorID = 0;
    std::uint32_t m_lastArchiverID = 0;
    std::uint32_t m_deletorID = 0;
    absDateTime m_deleted;
    absDateTime m_updated;
    absDateTime m_created;
    absDateTime m_archived;
    absDate m_lastAccess;
    std::uint32_t m_attributes = 0;
    std::int64_t m_sequence = 0;
    int m_volumeNumber = -1;
    std::string m_directory;
};

} // namespace BFS
