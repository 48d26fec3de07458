#pragma once

// To the owner of a deleted file, whatever process is killed at whatever point of a salvage:
// the deleted file stays whole (its record and its kept bytes) or the restored file is whole
// (its entry, owner, times and bytes), never neither and never both. The next call on the volume
// settles what a killed salvage left; a journal it did not write (planted, damaged, another
// user's) changes nothing.

#include "CTrace.h"
#include "simnetStore.h"
#include "tvcEntryPath.h"
#include "tvcHostFiles.h"
#include "tvcProcessJournals.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace BFS {

// What a salvage in flight has promised, in its process's journal in the volume's salvage area
// from just before the kept bytes leave their name until the record's change is committed: the
// deleted file, the entry it makes, the real file it fills (relative to the volume's folder)
// and the identity of the file that takes that name. Written only under the database's write
// lock, and settled only under it, so a live salvage never meets another call's settling of
// it. A salvage killed in between leaves it behind, and the next call on the volume, or on the
// file, settles it (settleInterruptedSalvages): the real file with that identity means the
// bytes arrived and the record's change is made again; anything else means they never did,
// the kept bytes go back to their name and a half-made copy is removed. Either way the deleted
// file or the restored file is whole. A journal is input like any other: it is acted on only
// where it names what the salvage of its own record could have made, and the kept bytes show
// that the salvage began.
class SalvageJournal {
public:
    SalvageJournal(const std::string& salvageRoot, std::int64_t deletedId)
        : m_folder(salvageRoot + "/" + kFolder), m_id(deletedId) {}
    // A journal still said is left so: what it says is for a settling to finish.
    ~SalvageJournal() {
        if (!m_written)
            clear();
    }
    SalvageJournal(const SalvageJournal&) = delete;
    SalvageJournal& operator=(const SalvageJournal&) = delete;

    static constexpr const char* kFolder = simnet::Store::JournalFolder;
    // Two paths and three numbers fit many times over; anything larger is no journal.
    static constexpr std::size_t kLongest = 16384;

    // Writes what this salvage promises, replacing what it said before (the copy's identity
    // after the kept file's); false with errno set.
    bool write(const std::string& entryPath, const std::string& hostRelative, const FileIdentity& identity) {
        if (!m_process.journal)
            m_process = ProcessJournals::take(m_folder);
        m_failed = !m_process.journal;
        if (m_failed) {
            m_failure = m_process.failure;
            return false;
        }
        std::string text = std::to_string(m_id) + '\0' + entryPath + '\0' + hostRelative + '\0' +
                           std::to_string(identity.device) + '\0' + std::to_string(identity.inode) + '\0';
        if (text.size() < m_process.length)
            text.append(m_process.length - text.size(), '\0');
        m_failed = !writeAllAtStart(m_process.journal.get(), text);
        if (m_failed) {
            const int saved = errno;
            m_failure = "cannot write " + m_folder + "/" + m_process.name + ": " + std::strerror(saved);
            errno = saved;
            return false;
        }
        m_process.length = text.size();
        m_written = true;
        return true;
    }
    // The salvage is committed: what the journal says is done, and settling it would change
    // nothing. Cleared, it asks nothing of the calls that follow (see nothingToSettle); it
    // stays the process's for its next salvage.
    void finish() {
        if (m_written && ::pwrite(m_process.journal.get(), "", 1, 0) != 1)
            CTrace::Debug("tvcDirectory: a done salvage's journal stays said: %s", std::strerror(errno));
        m_written = false;
        if (m_process.journal)
            ProcessJournals::give(m_folder, std::move(m_process));
    }
    // The salvage is undone: the journal says nothing any more.
    void clear() {
        if (m_written && ::pwrite(m_process.journal.get(), "", 1, 0) == 1)
            m_written = false;
        if (m_process.journal && !m_written)
            ProcessJournals::give(m_folder, std::move(m_process));
    }
    bool written() const { return m_written; }
    // Whether the last write failed: the journal's folder (or the journal) is what stopped the salvage.
    bool failed() const { return m_failed; }
    // The step of the last write that failed and why, naming the folder.
    const std::string& failure() const { return m_failure; }

    struct Entry {
        std::int64_t id = 0;
        std::string entryPath;
        std::string hostRelative;
        FileIdentity identity;
    };
    // The id, the two paths and the two numbers, each ending in a NUL, and nothing after them
    // but the NULs of a longer text written before; a journal that an older version named
    // after its file holds the four fields after the id. None for anything else, a cleared
    // journal too.
    static std::optional<Entry> parse(const std::string& text, const std::string& name) {
        std::vector<std::string> fields;
        std::string::size_type start = 0;
        for (std::string::size_type end;
             fields.size() < 5 && (end = text.find('\0', start)) != std::string::npos && end > start; start = end + 1)
            fields.push_back(text.substr(start, end - start));
        if (text.find_first_not_of('\0', start) != std::string::npos)
            return std::nullopt;
        if (fields.size() == 4)
            fields.insert(fields.begin(), name);
        if (fields.size() != 5)
            return std::nullopt;
        const auto number = [](const std::string& digits) -> std::optional<std::uint64_t> {
            std::uint64_t value = 0;
            const char* const end = digits.data() + digits.size();
            const std::from_chars_result parsed = std::from_chars(digits.data(), end, value);
            if (parsed.ec != std::errc() || parsed.ptr != end)
                return std::nullopt;
            return value;
        };
        const std::optional<std::int64_t> id = parseId(fields[0]);
        const std::optional<std::uint64_t> device = number(fields[3]);
        const std::optional<std::uint64_t> inode = number(fields[4]);
        if (!id || !device || !inode)
            return std::nullopt;
        return Entry{*id, fields[1], fields[2], FileIdentity{static_cast<dev_t>(*device), static_cast<ino_t>(*inode)}};
    }

private:
    std::string m_folder;
    std::int64_t m_id;
    ProcessJournal m_process;
    bool m_written = false;
    bool m_failed = false;
    std::string m_failure;
};

// The record's change that completes a salvage: the deleted file becomes the entry, with the
// record's owner and times, on the real file that now holds its bytes (name in folder, which
// may be AT_FDCWD for a path; a link there is not followed).
void commitSalvaged(simnet::Store& store, const simnet::Row& row, std::int64_t volumeId, const std::string& entryPath,
                    int folder, const std::string& name);

// Where the kept bytes wait while a copy of them is made on another file system: away from
// their own name, so that a purge or a salvage of the file, not finding them there, settles
// the salvage first.
std::string copyingNameFor(const std::string& keptPath);

// Finishes or undoes the salvages of the volume that a killed process left half done (see
// SalvageJournal), and removes the cleared journals of processes that have ended. Takes the
// write lock only when there is any: one look at the folder otherwise. A journal is acted on
// only with the proof a salvage leaves on disk: the kept bytes are no longer at their name (in
// the directory, or aside while they are copied), and the file it names as arrived holds them
// (after a copy, the same bytes as those aside; after a rename, on their file system). One
// without it, one that names anything but what its salvage could have made, and two that name
// one deleted file change nothing and are set aside; the journal of a live process is its own:
// it is settled again without change, never written or moved. The folder a journal names is
// reached as its salvage reached it, from the volume's folder one name at a time through no
// link; one that is there but cannot be reached so is no proof either way, and its journal
// stays as it is until a settling reaches the folder again.
void settleInterruptedSalvages(const tvcEntryPath& volume);

} // namespace BFS
