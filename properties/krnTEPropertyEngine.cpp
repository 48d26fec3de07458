/*
 * Implements the engine's connection, entry-path and non-trustee queries. The engine owns one
 * server connection, which setServerName opens by name. setEntryPath parses the first "*"-joined
 * entry into a volume name and a backslash-ended path. Every rights, attribute, name and space
 * call builds a short-lived directory or lookup context on that connection and names the entry
 * through makeFullEntryPath. Both setters clear the trustee levels read, so a later trustee store
 * never writes using signatures taken from another entry or server.
 */
#include "krnTEPropertyEngine.h"

#include "CTrace.h"
#include "ILogin.h"
#include "QDS.h"
#include "bcpConnection2.h"
#include "qdsContext.h"
#include "tvcDirSpaceInfo.h"
#include "tvcDirectory.h"
#include "tvcNSEntryInfo.h"
#include "tvcStringUtils.h"
#include "tvcTr.h"

namespace {

// Name format, open state and transport type of the engine's server connection.
constexpr std::uint32_t kNameFormat = 0x8000;
constexpr std::uint32_t kOpenState = 8;
constexpr std::uint32_t kTransport = 0x8000;
// Context flag of the name lookups.
constexpr int kNameLookupFlags = 4;

// Holds the parse result so that setEntryPath assigns its members together at the end, after the
// colon check has passed.
struct ParsedEntry {
    std::string volumeName;
    std::string path;
    bool volumeRoot = true;
};

} // namespace

// Every method uses this connection, and setServerName is the only method here that opens it by
// name.
krnTEPropertyEngine::krnTEPropertyEngine() : m_Connection(std::make_unique<BCP::bcpConnection2>(0, 0)) {
    TVC_TRACE_METHOD();
}

krnTEPropertyEngine::~krnTEPropertyEngine() {
    TVC_TRACE_METHOD();
}

ILogin* krnTEPropertyEngine::getLogin() {
    TVC_TRACE_METHOD();
    TVC_ASSERT(this->m_Login != __null);
    return m_Login;
}

void krnTEPropertyEngine::setServerName(const std::string& aServerName) {
    TVC_TRACE_METHOD();
    m_ServerName = aServerName;
    // The levels read are forgotten before reconnecting, so they are already gone if the open
    // below throws.
    forgetLevelsRead();
    if (m_Connection->IsConnected())
        m_Connection->Close();
    m_Connection->OpenConnByName(m_ServerName, kNameFormat, kOpenState, kTransport);
}

void krnTEPropertyEngine::setEntryPath(const std::string& anEntryPath) {
    TVC_TRACE_METHOD();
    // Only the first entry is parsed. An empty path gives an empty first entry, which has no colon
    // and so is rejected below.
    const std::vector<std::string> entries = SplitCommaDelimitedString(anEntryPath, '*');
    const std::string first = entries.empty() ? std::string() : entries.front();
    const std::string::size_type colon = first.find(':');
    // A rejected path changes nothing: half of it applied would let the trustee
    // store of the "*" list and the per-entry operations work on different entries.
    if (colon == std::string::npos)
        TVC_THROW(tvcTrUtf8("INVALID DIRECTORY PATH"), 1);

    ParsedEntry parsed;
    parsed.volumeName = first.substr(0, colon);
    CTrace::Debug("VOLUME [%s]", parsed.volumeName.c_str());
    parsed.path = first.substr(colon + 1);
    // Slashes become backslashes. For example, "SYS:a/b/" gives volume "SYS" and path "a\b\",
    // which already ends in a backslash and is kept as it is.
    for (char& c : parsed.path)
        if (c == '/')
            c = '\\';
    // Only a non-root path gets the trailing backslash. The subtree walk relies on it when it
    // appends a subdirectory name and "\" straight onto makeFullEntryPath.
    parsed.volumeRoot = parsed.path.empty() || parsed.path == "\\";
    if (!parsed.volumeRoot) {
        if (parsed.path.back() != '\\')
            parsed.path += '\\';
        CTrace::Debug("PATH [%s]", parsed.path.c_str());
    }
    // Assigned only now, all together, and then the levels read for the old entry are dropped.
    m_EntryPath = anEntryPath;
    m_VolumeName = parsed.volumeName;
    m_Path = parsed.path;
    m_VolumeRoot = parsed.volumeRoot;
    forgetLevelsRead();
}

void krnTEPropertyEngine::setURIPath(const absBRPath& aPath) {
    TVC_TRACE_METHOD();
    setServerName(aPath.getServerName());
    setEntryPath(aPath.getFullPath());
}

std::string krnTEPropertyEngine::makeFullEntryPath() const {
    return m_VolumeName + ":" + m_Path;
}

bool krnTEPropertyEngine::getCombMultTrusttesStatus() const {
    // For example, "SYS:a*SYS:b" splits into two entries and gives true; a path without "*" gives
    // false.
    return SplitCommaDelimitedString(m_EntryPath, '*').size() > 1;
}

// --- Identity and directory names ---

int krnTEPropertyEngine::getUserID() {
    TVC_TRACE_METHOD();
    return static_cast<int>(m_Connection->getAllInfo().getUserID());
}

std::string krnTEPropertyEngine::getUserName() {
    TVC_TRACE_METHOD();
    std::string name = getNameByID(getUserID());
    // For example, "admin.corp" becomes "admin". A name without a dot is returned whole, and a
    // failed lookup's "Unavailable" passes through unchanged.
    const std::string::size_type dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

// Unlike getNameByID, this catches nothing, so a failed lookup propagates to the caller. It also
// adds no lookup flag to the context.
int krnTEPropertyEngine::getIDbyName(const std::string& anObjectName) {
    TVC_TRACE_METHOD();
    QDS::qdsContext context(0);
    context.setTree(m_Connection->getTree());
    return static_cast<int>(context.MapNameToID(m_Connection->getConnHandle(), anObjectName));
}

std::string krnTEPropertyEngine::getNameByID(int anObjectID) {
    TVC_TRACE_METHOD();
    try {
        QDS::qdsContext context(0);
        context.setTree(m_Connection->getTree());
        context.addFlags(kNameLookupFlags);
        return context.MapIDToName(m_Connection->getConnHandle(), static_cast<std::uint32_t>(anObjectID));
    } catch (const bcpException&) {
        return tvcTrUtf8("Unavailable");
    }
}

// --- Rights and attributes ---

absRights krnTEPropertyEngine::getEffectiveRights() {
    TVC_TRACE_METHOD();
    return getEffectiveRights(makeFullEntryPath());
}

absRights krnTEPropertyEngine::getEffectiveRights(const std::string& aPath) {
    TVC_TRACE_METHOD();
    // The rights mask the server returns goes into absRights unchanged; the directory object lives
    // only for this call.
    BFS::tvcDirectory directory(m_Connection.get());
    absRights rights;
    rights.setMask(directory.getEffectiveRightsByPath(aPath));
    return rights;
}

absRights krnTEPropertyEngine::getTrusteeEffectiveRights(const absTrusteeEntry& aTrustee) {
    TVC_TRACE_METHOD();
    // A row added by name may not carry its object ID yet.
    const std::uint32_t objectID = aTrustee.getObjectID() != 0
                                       ? aTrustee.getObjectID()
                                       : static_cast<std::uint32_t>(getIDbyName(aTrustee.getUserName()));
    BFS::tvcDirectory directory(m_Connection.get());
    absRights rights;
    rights.setMask(directory.getObjectEffectiveRightsByPath(aTrustee.getVolumePath(), objectID));
    return rights;
}

bool krnTEPropertyEngine::hasAccessControlRight() {
    // Each of these three checks asks the server anew for the effective rights of the first entry.
    return getEffectiveRights().getFlag(absRights::AccessControl);
}

bool krnTEPropertyEngine::hasModifyRight() {
    return getEffectiveRights().getFlag(absRights::Modify);
}

bool krnTEPropertyEngine::hasSupervisorRight() {
    return getEffectiveRights().getFlag(absRights::Supervisor);
}

absRights krnTEPropertyEngine::getInheritedRightsMask() {
    TVC_TRACE_METHOD();
    absRights mask;
    mask.setMask(getEntryInfo().getInheritedRightsMask());
    return mask;
}

void krnTEPropertyEngine::setInheritedRightsMask(const absRights& aMask) {
    TVC_TRACE_METHOD();
    BFS::tvcDirectory directory(m_Connection.get());
    // Only the low 16 bits of the mask are passed, because this call takes a 16-bit mask;
    // setMaximumRightsMask below passes the whole mask.
    directory.modifyInheritedRightsMask(makeFullEntryPath(), static_cast<std::uint16_t>(aMask.getMask() & 0xFFFF));
}

void krnTEPropertyEngine::setMaximumRightsMask(const absRights& aMask) {
    TVC_TRACE_METHOD();
    BFS::tvcDirectory directory(m_Connection.get());
    directory.modifyMaximumRightsMask(makeFullEntryPath(), aMask.getMask());
}

void krnTEPropertyEngine::setAttributes(unsigned int anAttributes) {
    TVC_TRACE_METHOD();
    BFS::tvcDirectory directory(m_Connection.get());
    directory.modifyNSEntryAttributes(makeFullEntryPath(), anAttributes);
}

BFS::tvcNSEntryInfo krnTEPropertyEngine::getEntryInfo() {
    TVC_TRACE_METHOD();
    BFS::tvcDirectory directory(m_Connection.get());
    return directory.getNSEntryInfo(makeFullEntryPath());
}

std::list<absBRPath> krnTEPropertyEngine::getSubdirsList() {
    TVC_TRACE_METHOD();
    std::list<absBRPath> paths;
    BFS::tvcDirectory directory(m_Connection.get());
    // A file has nothing to list, so the empty list is returned before any directory is allocated.
    if (!directory.getNSEntryInfo(makeFullEntryPath()).isDirectory())
        return paths;
    // getDirEntryList reads the directory allocated here, which is released as soon as the list is
    // taken.
    directory.AllocateTemporary(makeFullEntryPath(), 0);
    const auto entries = directory.getDirEntryList(true, true);
    directory.Deallocate();
    const std::vector<std::string> given = SplitCommaDelimitedString(m_EntryPath, '*');
    const std::string first = given.empty() ? std::string() : given.front();
    for (const auto& entry : entries) {
        absBRPath path;
        // Paths are built from the first entry as given, not the normalised path. For example,
        // server "S" and entry "SYS:a/b" give "//S/SYS:a/b", onto which absBRPath appends each
        // entry's name.
        path.setAbsolutePath("//" + m_ServerName + "/" + first);
        path.append(entry.getEntryName());
        paths.push_back(path);
    }
    return paths;
}

// --- Volume and space restrictions ---

int krnTEPropertyEngine::getVolumeNumber() {
    TVC_TRACE_METHOD();
    // Resolved from the volume name on every call. The callers below narrow the result to 16 bits.
    return m_Connection->getVolumeNumber(m_VolumeName);
}

BFS::tvcDirSpaceInfo krnTEPropertyEngine::getVolumeStats() {
    TVC_TRACE_METHOD();
    const auto volume = static_cast<std::uint16_t>(getVolumeNumber());
    BFS::tvcDirectory directory(m_Connection.get());
    return directory.getVolumeSpaceInfo(volume);
}

std::string krnTEPropertyEngine::getVolumeObjectName() {
    TVC_TRACE_METHOD();
    try {
        const auto volume = static_cast<std::uint16_t>(getVolumeNumber());
        BFS::tvcDirectory directory(m_Connection.get());
        const std::uint32_t objectID = directory.getVolumeExtInfo(volume).getDirectoryServicesObjectID();
        QDS::qdsContext context(0);
        context.setTree(m_Connection->getTree());
        context.addFlags(kNameLookupFlags);
        return context.MapIDToName(m_Connection->getConnHandle(), objectID);
    } catch (const bcpException&) {
        return tvcTrUtf8("Unavailable");
    }
}

std::list<absNameSpace> krnTEPropertyEngine::getNamespaceList() {
    TVC_TRACE_METHOD();
    return m_Connection->getLoadedNamespaceList(getVolumeNumber());
}

void krnTEPropertyEngine::obtainSpaceRestriction(absSpaceRestriction& aRestriction) {
    TVC_TRACE_METHOD();
    {
        BFS::tvcDirectory directory(m_Connection.get());
        directory.AllocateTemporary(makeFullEntryPath(), 0);
        aRestriction = directory.getDirSpaceLimit();
        directory.Deallocate();
    }
    aRestriction.TraceDump();
    // For example, with no user limit on a volume whose total is 1000000, the total becomes
    // 1000000. A current value of 600000 with 400000 free is then lowered to 400000.
    if (aRestriction.isUserUnlimited())
        aRestriction.setTotalInKb(getVolumeStats().getTotalSpace());
    // A restriction never leaves more available than the volume has free.
    const double freeSpace = getVolumeStats().getFreeSpace();
    // An equal value is set again to the same number, which has no effect.
    if (aRestriction.getCurrInKb() >= freeSpace)
        aRestriction.setCurrInKb(freeSpace);
    aRestriction.TraceDump();
}

void krnTEPropertyEngine::modifySpaceRestriction(absSpaceRestriction aRestriction) {
    TVC_TRACE_METHOD();
    BFS::tvcDirectory directory(m_Connection.get());
    // The restriction is written to the allocated directory and released afterwards. The record is
    // taken by value, so the caller's copy is never altered.
    directory.AllocateTemporary(makeFullEntryPath(), 0);
    directory.setDirSpaceLimit(aRestriction);
    directory.Deallocate();
}

void krnTEPropertyEngine::removeSpaceRestriction() {
    TVC_TRACE_METHOD();
    BFS::tvcDirectory directory(m_Connection.get());
    // Removal works on the allocated directory like the other space calls and leaves no limit
    // record for the entry.
    directory.AllocateTemporary(makeFullEntryPath(), 0);
    directory.removeDirSpaceLimit();
    directory.Deallocate();
}

absSpaceRestriction krnTEPropertyEngine::getUserSpaceRestriction() {
    TVC_TRACE_METHOD();
    // Both the volume number and the user ID are separate server requests, made before the
    // directory object is created.
    const auto volume = static_cast<std::uint16_t>(getVolumeNumber());
    const auto user = static_cast<std::uint32_t>(getUserID());
    absSpaceRestriction restriction;
    {
        BFS::tvcDirectory directory(m_Connection.get());
        restriction = directory.getUserSpaceRestriction(volume, user);
    }
    restriction.TraceDump();
    // As in obtainSpaceRestriction, an unlimited user gets the volume's total as the total, but
    // the current value keeps the server's figure.
    if (restriction.isUserUnlimited())
        restriction.setTotalInKb(getVolumeStats().getTotalSpace());
    restriction.TraceDump();
    return restriction;
}
