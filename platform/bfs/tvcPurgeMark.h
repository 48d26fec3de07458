#pragma once

// To the owner of a network, whatever process is killed at whatever point of a purge: the kept
// bytes of a deleted file do not outlive its record for longer than the next call on the volume,
// and a mark removes no kept bytes that a record still has, nor anything when it is no mark or
// not the user's own.

#include "simnetStore.h"
#include "tvcEntryPath.h"
#include "tvcFolderChanges.h"
#include "tvcProcessJournals.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>

namespace BFS {

// A purge in flight says which deleted file it purges in a mark of its process in this folder of
// the volume's salvage area, one file per process, made, locked (flock) and removed at the
// process's end as its salvage journals are (ProcessJournals): the file's id, written in place
// before the record goes, so a purge makes and removes no file for its mark. A purge killed after
// its commit leaves the kept bytes without a record; the mark of a process that has ended then
// says which bytes are no record's, to the next call on the volume (finishInterruptedPurges). A
// purge that went through leaves its mark said until the process's next purge or its end: the
// kept bytes it names are gone, so it asks nothing of anyone, and a run writes once per file.
constexpr const char* kPurgingFolder = simnet::Store::PurgeMarkFolder;
// The id in decimal, then NULs; a cleared mark's first byte is NUL.
constexpr std::size_t kPurgeMarkSize = 24;

class PurgeMark {
public:
    // seen: the folder's stamp as finishInterruptedPurges found it on the same call.
    PurgeMark(const std::string& salvageRoot, const FolderChanges::Stamp& seen)
        : m_folder(salvageRoot + "/" + kPurgingFolder), m_seen(seen) {}
    ~PurgeMark() {
        if (m_process.journal)
            ProcessJournals::give(m_folder, std::move(m_process));
    }
    PurgeMark(const PurgeMark&) = delete;
    PurgeMark& operator=(const PurgeMark&) = delete;

    // Says the purge of deletedId. Where it cannot, false, and failure() says which step failed:
    // a purge that cannot say its mark is not made, as a kill after its commit would leave the
    // kept bytes without a record for good.
    bool say(std::int64_t deletedId) {
        if (!m_process.journal)
            m_process = ProcessJournals::take(m_folder, &m_seen);
        if (!m_process.journal) {
            m_failure = m_process.failure;
            return false;
        }
        char text[kPurgeMarkSize] = {};
        std::to_string(deletedId).copy(text, sizeof text - 1);
        if (::pwrite(m_process.journal.get(), text, sizeof text, 0) != sizeof text) {
            m_failure = "cannot write " + m_folder + "/" + m_process.name + ": " + std::strerror(errno);
            return false;
        }
        m_said = true;
        return true;
    }
    const std::string& failure() const { return m_failure; }
    // The purge did not go through: the mark says nothing any more.
    void clear() {
        if (m_said && ::pwrite(m_process.journal.get(), "", 1, 0) == 1)
            m_said = false;
    }

    // What a mark says: a deleted file's id, or nothing (cleared); none for what is no mark. A
    // mark is cleared by its first byte alone (clear() writes no other), so what follows that
    // byte is what the id said before, and says nothing any more.
    static std::optional<std::optional<std::int64_t>> parse(const std::string& text) {
        if (text.size() > kPurgeMarkSize)
            return std::nullopt;
        if (text.empty() || text.front() == '\0')
            return std::optional<std::int64_t>();
        const std::string::size_type end = std::min(text.find('\0'), text.size());
        if (text.find_first_not_of('\0', end) != std::string::npos)
            return std::nullopt;
        const std::optional<std::int64_t> id = parseId(text.substr(0, end));
        if (!id)
            return std::nullopt;
        return id;
    }

private:
    std::string m_folder;
    FolderChanges::Stamp m_seen;
    ProcessJournal m_process;
    bool m_said = false;
    std::string m_failure;
};

// Finishes the purges of the volume that a killed process left half done (see PurgeMark): the
// kept bytes whose record is gone are removed, then the mark; a mark whose record is still
// there (its purge never committed), or whose kept bytes are gone, is removed alone, and one
// whose kept bytes' name holds anything but a regular file is set aside. The mark of a live
// process is that process's to finish, and anything that is no mark is none of this, but for
// the file an ended process left while it made its mark under a name.
// Takes the write lock only when an ended process's mark says a file whose kept bytes are still
// there: one look at the folder otherwise, and none while no name in the folder changed since a
// look found nothing but this process's own mark there. The folder's stamp as the call found it
// (FolderChanges), for the purge's own mark.
FolderChanges::Stamp finishInterruptedPurges(const tvcEntryPath& volume);

} // namespace BFS
