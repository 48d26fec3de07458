// The trustee operations of the business property engine: the entry's own
// trustees, those of the entry and every directory above it, and those of the
// entry's whole subtree, each with the rights the user may change marked.
#include "krnTEPropertyEngine.h"

#include "CTrace.h"
#include "tvcDirectory.h"
#include "tvcNSEntryInfo.h"
#include "tvcStringUtils.h"
#include "tvcTr.h"

#include <algorithm>
#include <map>

namespace {

// Without Access Control no right of a row may be changed.
void disableAllFlags(absTrusteeEntry& anEntry) {
    for (int flag = 0; flag < absTrusteeEntry::FlagCount; ++flag)
        anEntry.enableFlag(flag, false);
}

} // namespace

krnTEPropertyEngine::TrusteeList krnTEPropertyEngine::getLocalTrustees() {
    TVC_TRACE_METHOD();
    TrusteeList trustees;
    {
        BFS::tvcDirectory directory(m_Connection.get());
        trustees = directory.getTrusteeEntryList(makeFullEntryPath());
    }
    m_LocalTrusteesRead = trustees;
    if (!hasAccessControlRight())
        for (absTrusteeEntry& entry : trustees)
            disableAllFlags(entry);
    const bool supervisor = hasSupervisorRight();
    for (absTrusteeEntry& entry : trustees)
        entry.enableFlag(absTrusteeEntry::Supervisor, supervisor);
    return trustees;
}

void krnTEPropertyEngine::setLocalTrustees(TrusteeList aTrustees, bool aCombine) {
    TVC_TRACE_METHOD();
    BFS::tvcDirectory directory(m_Connection.get());
    directory.setTrusteeEntryList(makeFullEntryPath(), aTrustees);
    if (!aCombine)
        return;
    // The other entries have trustees of their own that the dialog never
    // showed: each gets only what the user changed in the first entry's list.
    std::map<std::string, const absTrusteeEntry*> before;
    for (const absTrusteeEntry& entry : m_LocalTrusteesRead)
        before[trusteeKey(entry)] = &entry;
    std::map<std::string, const absTrusteeEntry*> after;
    for (const absTrusteeEntry& entry : aTrustees)
        after[trusteeKey(entry)] = &entry;
    const std::vector<std::string> entries = SplitCommaDelimitedString(m_EntryPath, '*');
    for (std::size_t i = 1; i < entries.size(); ++i) {
        TrusteeList theirs = directory.getTrusteeEntryList(entries[i]);
        theirs.remove_if([&](const absTrusteeEntry& entry) {
            const std::string key = trusteeKey(entry);
            return before.count(key) != 0 && after.count(key) == 0;
        });
        for (const auto& [key, entry] : after) {
            const auto was = before.find(key);
            if (was != before.end() && was->second->getRightsMask() == entry->getRightsMask())
                continue;
            auto same = std::find_if(theirs.begin(), theirs.end(),
                                     [&, key = key](const absTrusteeEntry& their) { return trusteeKey(their) == key; });
            if (same != theirs.end())
                same->setRightsMask(entry->getRightsMask());
            else
                theirs.push_back(*entry);
        }
        directory.setTrusteeEntryList(entries[i], theirs);
    }
}

std::string krnTEPropertyEngine::trusteeKey(const absTrusteeEntry& anEntry) {
    return anEntry.getObjectID() != 0 ? std::to_string(anEntry.getObjectID()) : ConvertToUpper(anEntry.getUserName());
}

std::vector<std::string> krnTEPropertyEngine::aboveLevels() const {
    std::vector<std::string> levels;
    // "VOL:\" is the volume root itself, which the walk ends at anyway: list it once.
    std::string remaining = m_Path == "\\" ? std::string() : m_Path;
    while (!remaining.empty()) {
        levels.push_back(m_VolumeName + ":" + remaining);
        // The separator before the last name (the trailing one does not count).
        const std::string::size_type from = remaining.size() >= 2 ? remaining.size() - 2 : 0;
        const std::string::size_type separator = remaining.find_last_of("/\\", from);
        if (separator != std::string::npos && separator > 0)
            remaining.erase(separator + 1);
        else
            remaining.clear();
    }
    levels.push_back(m_VolumeName + ":");
    return levels;
}

krnTEPropertyEngine::TrusteeList krnTEPropertyEngine::getAboveTrustees() {
    TVC_TRACE_METHOD();
    m_AboveLevelsRead.clear();
    TrusteeList trustees;
    {
        BFS::tvcDirectory directory(m_Connection.get());
        for (const std::string& level : aboveLevels()) {
            TrusteeList rows = directory.getTrusteeEntryList(level);
            m_AboveLevelsRead[ConvertToUpper(level)] = signatureOf(rows);
            trustees.splice(trustees.end(), rows);
        }
    }
    gateByRightsAtEachLevel(trustees);
    return trustees;
}

void krnTEPropertyEngine::gateByRightsAtEachLevel(TrusteeList& aTrustees) {
    // A row lies at its own level: what the user may change there decides,
    // for the Supervisor flag as for the others.
    std::map<std::string, absRights> rightsAt;
    for (absTrusteeEntry& entry : aTrustees) {
        const std::string key = ConvertToUpper(entry.getVolumePath());
        auto found = rightsAt.find(key);
        if (found == rightsAt.end())
            found = rightsAt.emplace(key, getEffectiveRights(entry.getVolumePath())).first;
        if (!found->second.getFlag(absRights::AccessControl))
            disableAllFlags(entry);
        entry.enableFlag(absTrusteeEntry::Supervisor, found->second.getFlag(absRights::Supervisor));
    }
}

void krnTEPropertyEngine::setAboveTrustees(TrusteeList aTrustees) {
    TVC_TRACE_METHOD();
    BFS::tvcDirectory directory(m_Connection.get());
    LevelsNotStored notStored;
    for (const std::string& level : aboveLevels()) {
        const TrusteeList rows = extractTrusteesFor(level, aTrustees);
        if (!wasRead(m_AboveLevelsRead, level)) {
            CTrace::Warning("Trustees of [%s] were not read; left as they are", level.c_str());
            continue;
        }
        if (!changedSinceRead(m_AboveLevelsRead, level, rows))
            continue;
        // Each level stands on its own: one refused level keeps none of the others from being stored.
        try {
            directory.setTrusteeEntryList(level, rows);
            m_AboveLevelsRead[ConvertToUpper(level)] = signatureOf(rows);
        } catch (const bcpException& e) {
            notStored.add(level, e);
        }
    }
    throwIfNotStored(notStored);
}

void krnTEPropertyEngine::LevelsNotStored::add(const std::string& aLevel, const bcpException& e) {
    tvcTraceException(e);
    // Named as the server names an entry: without the separator that ends a level (the level may
    // be a file), the volume root as "VOL:".
    const std::string::size_type end = aLevel.find_last_not_of("\\/");
    const std::string level = end == std::string::npos ? aLevel : aLevel.substr(0, end + 1);
    names +=
        (names.empty() ? "" : "\n") + tvcTrUtf8("Trustees not stored at") + " [" + level + "]: " + e.getDescription();
    if (code == 0)
        code = e.getCode();
}

void krnTEPropertyEngine::throwIfNotStored(const LevelsNotStored& aNotStored) {
    if (!aNotStored.names.empty())
        TVC_THROW(aNotStored.names, aNotStored.code);
}

krnTEPropertyEngine::TrusteeList krnTEPropertyEngine::getBelowTrustees() {
    TVC_TRACE_METHOD();
    m_BelowLevelsRead.clear();
    TrusteeList trustees = getTrusteesForDirTree(makeFullEntryPath());
    gateByRightsAtEachLevel(trustees);
    return trustees;
}

void krnTEPropertyEngine::setBelowTrustees(TrusteeList aTrustees) {
    TVC_TRACE_METHOD();
    setTrusteesForDirTree(makeFullEntryPath(), aTrustees);
}

krnTEPropertyEngine::TrusteeList krnTEPropertyEngine::getTrusteesForDirTree(const std::string& aPath) {
    TVC_TRACE_METHOD();
    CTrace::Debug("Directory [%s]", aPath.c_str());
    TrusteeList trustees;
    try {
        BFS::tvcDirectory directory(m_Connection.get());
        trustees = directory.getTrusteeEntryList(aPath);
        m_BelowLevelsRead[ConvertToUpper(aPath)] = signatureOf(trustees);
        if (directory.getNSEntryInfo(aPath).isDirectory()) {
            directory.AllocateTemporary(aPath, 0);
            const absDirectoryList subdirectories = directory.getDirectoryList();
            directory.Deallocate();
            for (const absDirectory& subdirectory : subdirectories) {
                // A link leads to a folder elsewhere (perhaps above this one, or beside the
                // subtree): each folder is read once, under its own path, and none outside.
                if (subdirectory.isLink())
                    continue;
                try {
                    trustees.splice(trustees.end(),
                                    getTrusteesForDirTree(aPath + subdirectory.getDirectoryName() + "\\"));
                } catch (const bcpException& e) {
                    tvcTraceException(e);
                }
            }
        }
    } catch (const bcpException& e) {
        // What was gathered so far is the answer; the levels not read are never written back.
        tvcTraceException(e);
    }
    return trustees;
}

void krnTEPropertyEngine::setTrusteesForDirTree(const std::string& aPath, TrusteeList aTrustees) {
    TVC_TRACE_METHOD();
    LevelsNotStored notStored;
    storeTrusteesForDirTree(aPath, aTrustees, notStored);
    throwIfNotStored(notStored);
}

void krnTEPropertyEngine::storeTrusteesForDirTree(const std::string& aPath, const TrusteeList& aTrustees,
                                                  LevelsNotStored& aNotStored) {
    if (!wasRead(m_BelowLevelsRead, aPath)) {
        // A level the last read did not get: its trustees, and those below it, stay as they are.
        CTrace::Warning("Trustees of [%s] were not read; left as they are", aPath.c_str());
        return;
    }
    BFS::tvcDirectory directory(m_Connection.get());
    const BFS::tvcNSEntryInfo info = directory.getNSEntryInfo(aPath);
    const TrusteeList rows = extractTrusteesFor(aPath, aTrustees);
    // Each level stands on its own: one refused level keeps none of the others from being stored.
    if (changedSinceRead(m_BelowLevelsRead, aPath, rows)) {
        try {
            directory.setTrusteeEntryList(aPath, rows);
        } catch (const bcpException& e) {
            aNotStored.add(aPath, e);
        }
    }
    if (!info.isDirectory())
        return;
    directory.AllocateTemporary(aPath, 0);
    const absDirectoryList subdirectories = directory.getDirectoryList();
    directory.Deallocate();
    for (const absDirectory& subdirectory : subdirectories) {
        // Only the subtree's own folders: a folder made a link since the read is not written through.
        if (subdirectory.isLink())
            continue;
        const std::string path = aPath + subdirectory.getDirectoryName() + "\\";
        try {
            storeTrusteesForDirTree(path, aTrustees, aNotStored);
        } catch (const bcpException& e) {
            // Looking at the subdirectory failed: its own level, or the levels below it, were not stored.
            aNotStored.add(path, e);
        }
    }
}

krnTEPropertyEngine::TrusteeList krnTEPropertyEngine::extractTrusteesFor(const std::string& aPath,
                                                                         TrusteeList aTrustees) {
    const std::string wanted = ConvertToUpper(aPath);
    TrusteeList found;
    for (const absTrusteeEntry& entry : aTrustees)
        if (ConvertToUpper(entry.getVolumePath()) == wanted)
            found.push_back(entry);
    return found;
}

std::string krnTEPropertyEngine::signatureOf(const TrusteeList& aTrustees) {
    std::vector<std::string> rows;
    for (const absTrusteeEntry& entry : aTrustees)
        rows.push_back(std::to_string(entry.getObjectID()) + "|" + ConvertToUpper(entry.getUserName()) + "|" +
                       std::to_string(entry.getRightsMask()));
    std::sort(rows.begin(), rows.end());
    std::string signature;
    for (const std::string& row : rows)
        signature += row + "\n";
    return signature;
}

bool krnTEPropertyEngine::wasRead(const LevelsRead& aLevels, const std::string& aPath) {
    return aLevels.count(ConvertToUpper(aPath)) != 0;
}

bool krnTEPropertyEngine::changedSinceRead(const LevelsRead& aLevels, const std::string& aPath,
                                           const TrusteeList& aRows) {
    const auto read = aLevels.find(ConvertToUpper(aPath));
    return read != aLevels.end() && read->second != signatureOf(aRows);
}

void krnTEPropertyEngine::forgetLevelsRead() {
    m_AboveLevelsRead.clear();
    m_BelowLevelsRead.clear();
    m_LocalTrusteesRead.clear();
}
