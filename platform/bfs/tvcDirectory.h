#pragma once

#include "absDirectoryList.h"
#include "absSpaceRestriction.h"
#include "absTrusteeEntry.h"
#include "bcpConnection2.h"
#include "bcpConnection2Holder.h"
#include "bcpException.h"
#include "tvcDeletedInfo.h"
#include "tvcDirSpaceInfo.h"
#include "tvcEntryPath.h"
#include "tvcNSEntryInfo.h"
#include "tvcVolumeExtInfo.h"

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <utility>

namespace BFS {

// A directory handle on a server volume, working over a connection it does not
// own (given to the constructor or later through setbcpConnection2). Paths are
// "VOL:dir\sub" with either separator. AllocateTemporary binds the handle to a
// directory; the deleted-file and listing calls work on that directory. The
// destructor releases the binding.
//
// A connection that is not authenticated has no rights on the volumes: every
// call then fails with NO_RIGHTS. Every failure is a tvcDirectory::Exception
// with a code of bfsErrorCodes.h (or an injected one).
class tvcDirectory : public BCP::bcpConnection2Holder {
public:
    TVC_EXCEPTION;

    tvcDirectory();
    explicit tvcDirectory(BCP::bcpConnection2* connection);
    explicit tvcDirectory(BCP::bcpConnection2& connection);
    ~tvcDirectory() override;
    tvcDirectory(const tvcDirectory&) = delete;
    tvcDirectory& operator=(const tvcDirectory&) = delete;

    // Binds the handle to the directory (a volume root too); INVALID_PATH when it is no directory.
    // The mode is accepted as callers pass it (0).
    void AllocateTemporary(const std::string& entryPath, int mode = 0);
    // Releases the binding; harmless when there is none.
    void Deallocate();
    bool isAllocated() const { return m_allocated.has_value(); }

    // The deleted files of the bound directory in the order they were deleted;
    // with leaveOutZeroSize, files of 0 bytes are not listed. Needs File Scan at the directory.
    std::list<tvcDeletedInfo> getDeletedFiles(bool leaveOutZeroSize);
    // Drops a deleted file of the bound directory for good (record and bytes).
    // INVALID_PATH when it is no longer there. Needs Erase at the directory.
    void PurgeDeletedFile(const tvcDeletedInfo& file);
    // Restores a deleted file of the bound directory with its bytes, owner, times and
    // attributes, under its own name when newName is empty. FILE_NAME_EXISTS when the
    // directory already holds an entry of that name, INVALID_NAME for a name that is
    // not a plain name, INVALID_PATH when the deleted file is no longer there. Needs Create
    // at the directory.
    void RecoverDeletedFile(const tvcDeletedInfo& file, const std::string& newName);
    // The subdirectories of the bound directory, sorted by name; a link of the host that leads to
    // a folder of the volume is listed as that folder and marked as a link (absDirectory::isLink).
    absDirectoryList getDirectoryList();

    // True when the entry (file, directory or volume root) exists; needs no binding.
    // Fails on an unknown volume or when the connection cannot be used.
    bool GetPathEntry(const std::string& entryPath);

    // --- Rights, trustees and space limits: declared below, defined in their own sources ---
    // (tvcDirectoryRights.cpp) Rights are computed as the server does: at each level from the
    // volume root down, an explicit assignment of the user, of a group the user belongs to or of
    // a container above the user replaces what that object inherited; inherited rights pass the
    // level's inherited rights mask; Supervisor is never lost below where it is granted and
    // implies all rights.
    // The connection user's effective rights at the entry (a file, directory or volume root).
    std::uint16_t getEffectiveRightsByPath(const std::string& entryPath);
    // Another directory object's effective rights at the entry, by the same rules (its groups
    // and the containers above it count for it).
    std::uint16_t getObjectEffectiveRightsByPath(const std::string& entryPath, std::uint32_t objectID);
    // The trustees assigned exactly at the entry, each carrying the entry path as given.
    // Needs some right at the entry, or a trustee assignment of the user at or below it
    // (the way to where the user has rights stays visible); NO_RIGHTS otherwise.
    std::list<absTrusteeEntry> getTrusteeEntryList(const std::string& entryPath);
    // Makes the trustees of the entry exactly the list; a "*"-joined list of entries gets the
    // same list at each. Needs Access Control (and Supervisor to grant or take Supervisor) at
    // every entry, checked for all of them before anything is stored.
    void setTrusteeEntryList(const std::string& entryPaths, const std::list<absTrusteeEntry>& trustees);
    // Need Access Control at the entry.
    void modifyInheritedRightsMask(const std::string& entryPath, std::uint16_t mask);
    void modifyMaximumRightsMask(const std::string& entryPath, std::uint16_t mask);
    // Needs Modify at the entry.
    void modifyNSEntryAttributes(const std::string& entryPath, std::uint32_t attributes);
    // The space restriction of the bound directory: its limit and the space it leaves
    // available (limit minus what lies below the directory, or the volume's free space
    // when unlimited). Seen by whoever may see the directory's trustees.
    absSpaceRestriction getDirSpaceLimit();
    // Need Supervisor at the bound directory.
    void setDirSpaceLimit(absSpaceRestriction restriction);
    void removeDirSpaceLimit();
    // The user's restriction on the volume; its current value is the space the user's files take.
    // Another user's restriction needs Supervisor at the volume root.
    absSpaceRestriction getUserSpaceRestriction(std::uint16_t volumeNumber, std::uint32_t userID);
    tvcVolumeExtInfo getVolumeExtInfo(std::uint16_t volumeNumber);
    // (tvcDirectoryEntries.cpp) What the server keeps about the entry: kind, owner, times,
    // attributes, rights masks and sizes. INVALID_PATH when it does not exist; seen by
    // whoever may see the entry's trustees.
    tvcNSEntryInfo getNSEntryInfo(const std::string& entryPath);
    // The entries of the bound directory sorted by name: subdirectories and/or files.
    std::list<tvcNSEntryInfo> getDirEntryList(bool directories, bool files);
    // The volume's size, free and purgeable space and directory entries.
    tvcDirSpaceInfo getVolumeSpaceInfo(std::uint16_t volumeNumber);
    // --- end of rights, trustees and space limits ---

protected:
    // The entry path resolved on this handle's connection (throws Exception).
    tvcEntryPath resolve(const std::string& entryPath, struct stat* seen = nullptr) const;
    // The bound directory (throws INVALID_DIRECTORY_HANDLE when unbound), its links followed.
    const tvcEntryPath& allocated() const;
    // The connection, its server and the bound directory's volume checked again (throws
    // Exception), for the directory allocated() gave on this call: its links are not followed twice.
    void recheck(const tvcEntryPath& directory) const;
    // The injected failure of the operation, if any, raised as an Exception.
    static void injectedFault(const char* operation);
    // NO_RIGHTS unless the connection user holds every one of the rights at the entry.
    void requireRights(const tvcEntryPath& entry, std::uint16_t rights, const std::string& what) const;
    // NO_RIGHTS unless the connection user has some right at the entry or is a trustee at or below it.
    void requireVisible(const tvcEntryPath& entry, const std::string& what) const;

private:
    // Sets one value of the entry at entryPath with upsert (?1 volume, ?2 path, ?3 value) once the
    // connection user is found to hold right there; refused as "No right to change <what> of [entry]".
    void setEntryValue(const char* operation, const std::string& entryPath, std::uint16_t right,
                       const std::string& what, const char* upsert, long long value);
    // Sets the space limit of the directory, or takes it away (nullopt), once the connection user
    // is found to hold Supervisor there.
    void writeSpaceLimit(const tvcEntryPath& directory, std::optional<double> maxKb);

    std::optional<tvcEntryPath> m_allocated;
};

} // namespace BFS
