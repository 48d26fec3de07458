#pragma once

#include "absBRPath.h"
#include "absNameSpace.h"
#include "absRights.h"
#include "absSpaceRestriction.h"
#include "absTrusteeEntry.h"
#include "tvcConventions.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ILogin;

namespace BCP {
class bcpConnection2;
}

namespace BFS {
class tvcNSEntryInfo;
class tvcDirSpaceInfo;
} // namespace BFS

// The business side of the property tool: the server and the network entry
// (file, directory or volume) the tool works on, its own connection to that
// server, and every query and change the property dialogs need. No widgets;
// failures reach the calling dialog as exceptions. Nothing the server returns
// is cached: every call asks anew.
//
// The entry path is one or more "VOL:path" entries joined with "*". Every
// per-entry operation works on the first entry, normalised to its full entry
// path: "SYS:public/doc" -> "SYS:public\doc\", "SYS:" and "SYS:\" stay as
// they are (the volume root).
class krnTEPropertyEngine {
public:
    TVC_EXCEPTION;

    using TrusteeList = std::list<absTrusteeEntry>;

    krnTEPropertyEngine();
    virtual ~krnTEPropertyEngine();
    krnTEPropertyEngine(const krnTEPropertyEngine&) = delete;
    krnTEPropertyEngine& operator=(const krnTEPropertyEngine&) = delete;

    // --- Set-up and accessors ---
    void setLogin(ILogin* aLogin) { m_Login = aLogin; }
    // Asserts (-777) when no login callback is stored.
    ILogin* getLogin();
    // Stores the name, closes the connection when open and opens it to that
    // server again (also for the name already set). A failed open propagates
    // and leaves the engine without an open connection.
    void setServerName(const std::string& aServerName);
    // Code 1 "INVALID DIRECTORY PATH" when the first entry has no ":"; a
    // rejected path changes nothing, so the engine keeps working on the
    // previous entry as a whole.
    void setEntryPath(const std::string& anEntryPath);
    // setServerName with the path's server, then setEntryPath with its full path.
    void setURIPath(const absBRPath& aPath);
    std::string getEntryPath() const { return m_EntryPath; }
    std::string getServerName() const { return m_ServerName; }
    std::string getVolumeName() const { return m_VolumeName; }
    // Volume name + ":" + path of the first entry.
    std::string makeFullEntryPath() const;
    bool isVolumeRoot() const { return m_VolumeRoot; }
    // The engine keeps ownership.
    BCP::bcpConnection2* getConnection() const { return m_Connection.get(); }
    // True when the entry path holds more than one "*"-joined entry.
    bool getCombMultTrusttesStatus() const;

    // --- Identity and directory names ---
    // The directory object ID of the user logged in over the connection.
    int getUserID();
    // That user's name up to its first "."; "Unavailable" when it cannot be found.
    std::string getUserName();
    int getIDbyName(const std::string& anObjectName);
    // "Unavailable" (translated) when the lookup fails; nothing propagates.
    std::string getNameByID(int anObjectID);

    // --- Rights and attributes (of the first entry) ---
    absRights getEffectiveRights();
    // The connection user's rights at another "VOL:path".
    absRights getEffectiveRights(const std::string& aPath);
    // The trustee's own effective rights at the row's volume path (not the connection user's).
    absRights getTrusteeEffectiveRights(const absTrusteeEntry& aTrustee);
    bool hasAccessControlRight();
    bool hasModifyRight();
    bool hasSupervisorRight();
    absRights getInheritedRightsMask();
    void setInheritedRightsMask(const absRights& aMask);
    void setMaximumRightsMask(const absRights& aMask);
    void setAttributes(unsigned int anAttributes);
    BFS::tvcNSEntryInfo getEntryInfo();
    // The entries of the current directory as paths "//server/" + first entry
    // as given + "/" + name; empty for a file.
    std::list<absBRPath> getSubdirsList();

    // --- Volume and space restrictions ---
    int getVolumeNumber();
    BFS::tvcDirSpaceInfo getVolumeStats();
    // "Unavailable" (translated) when it cannot be read; nothing propagates.
    std::string getVolumeObjectName();
    std::list<absNameSpace> getNamespaceList();
    // The directory restriction of the entry; without a user limit its total is
    // the volume's total space, and its current value is capped at the volume's
    // free space. On failure the record is filled as far as it got.
    void obtainSpaceRestriction(absSpaceRestriction& aRestriction);
    void modifySpaceRestriction(absSpaceRestriction aRestriction);
    void removeSpaceRestriction();
    // The logged-in user's restriction on the entry's volume (not capped).
    absSpaceRestriction getUserSpaceRestriction();

    // --- Trustees ---
    // Readers finish with the editability gate: the rights of a row are
    // changeable only with Access Control, its Supervisor flag only with
    // Supervisor (on the entry for local rows, at the row's own location for
    // rows above and below the entry).
    TrusteeList getLocalTrustees();
    // Stores the list at the first entry; with combine, every other entry of
    // the "*" list then gets the changes made to the list that getLocalTrustees
    // read last (rows added, removed or with other rights), its other trustees kept.
    void setLocalTrustees(TrusteeList aTrustees, bool aCombine);
    // The entry's own trustees, then each parent's, the volume root ("VOL:") last.
    TrusteeList getAboveTrustees();
    // Writes each level back the rows whose volume path names it. Only levels
    // that the last getAboveTrustees of this entry read, and whose rows changed
    // since, are written: a level that could not be read is never emptied by a
    // stale or partial list, and an unchanged one is not written at all.
    // A refused level does not stop the others; the failure, naming every
    // level that was not stored, is thrown after the last level.
    void setAboveTrustees(TrusteeList aTrustees);
    // The trustees of the entry and of its whole subtree, depth first.
    TrusteeList getBelowTrustees();
    // As setAboveTrustees, for the levels the last getBelowTrustees read.
    void setBelowTrustees(TrusteeList aTrustees);
    // Depth first, pre-order; failures are traced and end that directory's part.
    TrusteeList getTrusteesForDirTree(const std::string& aPath);
    // Depth first, pre-order, the whole list at every level that the last
    // subtree read got. A failure to look at the top level propagates at once;
    // a refused level, or a subdirectory that cannot be looked at, does not
    // stop the others, and the failure, naming every level not stored, is
    // thrown after the walk (as by setAboveTrustees).
    void setTrusteesForDirTree(const std::string& aPath, TrusteeList aTrustees);
    // The rows whose volume path equals the path, letter case aside.
    static TrusteeList extractTrusteesFor(const std::string& aPath, TrusteeList aTrustees);

private:
    // The levels of the upward walk, the entry first, the volume root ("VOL:") last.
    std::vector<std::string> aboveLevels() const;
    // Marks what the user may change in each row by the rights at the row's own volume path.
    void gateByRightsAtEachLevel(TrusteeList& aTrustees);
    // The levels a store of trustees did not write, each named with its failure, and the first failure's code.
    struct LevelsNotStored {
        std::string names;
        int code = 0;
        // Traces the failure and names the level.
        void add(const std::string& aLevel, const bcpException& e);
    };
    // Throws, when a level was not stored, the failure that names them all.
    static void throwIfNotStored(const LevelsNotStored& aNotStored);
    void storeTrusteesForDirTree(const std::string& aPath, const TrusteeList& aTrustees, LevelsNotStored& aNotStored);
    // What the last walk of a view read, per upper-cased level: the rows' signature.
    using LevelsRead = std::map<std::string, std::string>;
    static std::string signatureOf(const TrusteeList& aTrustees);
    // Which directory object a row stands for: its ID, or its name when it has none.
    static std::string trusteeKey(const absTrusteeEntry& anEntry);
    // The rows of the level as given differ from what the last walk read there (false when it read nothing there).
    static bool changedSinceRead(const LevelsRead& aLevels, const std::string& aPath, const TrusteeList& aRows);
    static bool wasRead(const LevelsRead& aLevels, const std::string& aPath);
    void forgetLevelsRead();

    ILogin* m_Login = nullptr;
    std::string m_EntryPath;
    std::string m_ServerName;
    std::unique_ptr<BCP::bcpConnection2> m_Connection;
    bool m_VolumeRoot = true;
    std::string m_VolumeName;
    std::string m_Path;
    // The levels whose trustees the last upward and subtree reads got;
    // forgotten whenever the entry or the server changes.
    LevelsRead m_AboveLevelsRead;
    LevelsRead m_BelowLevelsRead;
    // The first entry's trustees as getLocalTrustees read them last.
    TrusteeList m_LocalTrusteesRead;
};
