/*
 * Holds one name-space entry's details as plain values, each with a getter and a setter and no
 * checks or conversions between them. Creation, modification and archive dates are set together
 * with their times, while last access carries a date only. Whether the entry is archived is
 * derived from the archive date rather than stored.
 */
#pragma once

#include "absDate.h"
#include "absTime.h"
#include "tvcAttributes.h"

#include <cstdint>
#include <string>

namespace BFS {

// What the server keeps about one file or directory in a name space.
class tvcNSEntryInfo {
public:
    // A default entry is neither file nor directory, with empty names, zero ids and sizes, and
    // both rights masks at the same nonzero default.
    tvcNSEntryInfo() = default;

    const std::string& getEntryName() const { return m_entryName; }
    // A volume root is neither file nor directory.
    bool isFile() const { return m_file; }
    bool isDirectory() const { return m_directory; }
    std::uint32_t getCreatorID() const { return m_creatorID; }
    std::uint32_t getModifierID() const { return m_modifierID; }
    std::uint32_t getArchiverID() const { return m_archiverID; }
    // The name space the entry was created in ("LONG", "DOS", "NFS", ...).
    const std::string& getNSCreatorAsString() const { return m_nsCreator; }
    std::uint64_t getDataStreamSize() const { return m_dataStreamSize; }
    std::uint64_t getSpaceAllocated() const { return m_spaceAllocated; }
    const absDate& getCreationDate() const { return m_creationDate; }
    const absTime& getCreationTime() const { return m_creationTime; }
    const absDate& getModifyDate() const { return m_modifyDate; }
    const absTime& getModifyTime() const { return m_modifyTime; }
    const absDate& getArchiveDate() const { return m_archiveDate; }
    const absTime& getArchiveTime() const { return m_archiveTime; }
    const absDate& getLastAccessDate() const { return m_lastAccessDate; }
    // No flag is kept: the entry counts as archived exactly when m_archiveDate.isAvailable() is
    // true, so setArchive alone decides it.
    bool isArchived() const { return m_archiveDate.isAvailable(); }
    const tvcAttributes& getAttributes() const { return m_attributes; }
    std::uint16_t getInheritedRightsMask() const { return m_inheritedRightsMask; }
    std::uint16_t getMaximumRightsMask() const { return m_maximumRightsMask; }

    void setEntryName(const std::string& value) { m_entryName = value; }
    // setFile and setDirectory change their flags independently; nothing here keeps the two from
    // both being true.
    void setFile(bool value) { m_file = value; }
    void setDirectory(bool value) { m_directory = value; }
    void setCreatorID(std::uint32_t value) { m_creatorID = value; }
    void setModifierID(std::uint32_t value) { m_modifierID = value; }
    void setArchiverID(std::uint32_t value) { m_archiverID = value; }
    void setNSCreator(const std::string& value) { m_nsCreator = value; }
    void setDataStreamSize(std::uint64_t value) { m_dataStreamSize = value; }
    void setSpaceAllocated(std::uint64_t value) { m_spaceAllocated = value; }
    // A date and its time always go in together through one call, so one half cannot be replaced
    // without the other.
    void setCreation(const absDate& date, const absTime& time) {
        m_creationDate = date;
        m_creationTime = time;
    }
    void setModify(const absDate& date, const absTime& time) {
        m_modifyDate = date;
        m_modifyTime = time;
    }
    void setArchive(const absDate& date, const absTime& time) {
        m_archiveDate = date;
        m_archiveTime = time;
    }
    // Last access keeps a date only, with no time beside it.
    void setLastAccessDate(const absDate& date) { m_lastAccessDate = date; }
    void setAttributes(const tvcAttributes& value) { m_attributes = value; }
    void setInheritedRightsMask(std::uint16_t value) { m_inheritedRightsMask = value; }
    void setMaximumRightsMask(std::uint16_t value) { m_maximumRightsMask = value; }

private:
    std::string m_entryName;
    bool m_file = false;
    bool m_directory = false;
    std::uint32_t m_creatorID = 0;
    std::uint32_t m_modifierID = 0;
    std::uint32_t m_archiverID = 0;
    std::string m_nsCreator;
    std::uint64_t m_dataStreamSize = 0;
    std::uint64_t m_spaceAllocated = 0;
    absDate m_creationDate;
    absTime m_creationTime;
    absDate m_modifyDate;
    absTime m_modifyTime;
    absDate m_archiveDate;
    absTime m_archiveTime;
    absDate m_lastAccessDate;
    tvcAttributes m_attributes;
    // Both masks start at the same nonzero value rather than 0, and each setter replaces its mask
    // whole.
    std::uint16_t m_inheritedRightsMask = 0x1FB;
    std::uint16_t m_maximumRightsMask = 0x1FB;
};

} // namespace BFS
