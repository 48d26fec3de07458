#pragma once

// The one file per process that each folder of a volume's salvage area holds for the process's
// salvage journal or purge mark. The file is locked (flock) for as long as its process has it, so
// another process that gets its lock knows the process has ended and may act on what the file
// says; the file is written in place, one write at a time, so a kill never leaves half of one;
// and only the user's own folder is written in, so what another user made there is never taken
// for the user's own.

#include "tvcHostFiles.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>

namespace BFS {

// The journal each process writes its salvages in, one file per volume, locked (flock) for as
// long as the process has it. A salvage rewrites it in place, so no salvage makes or removes a
// file for its journal: the journal's whole text is one write, which a kill cannot cut short,
// and a cleared journal (its first byte 0) says nothing. The kept bytes leave their name only
// once the journal says where they go (by the rename into the directory, or by a rename aside
// while a copy is made on another file system), so a deleted file whose kept bytes are not at
// their name is the sign of a salvage that may be half done: the one thing a purge or a
// salvage of the file looks at first.
struct ProcessJournal {
    Descriptor journal;
    std::string name;
    std::size_t length = 0; // what was written last; a shorter text is padded to it
    pid_t owner = 0;        // a child made by fork has its parent's, which is not its own
};

class ProcessJournals {
public:
    // The process's journal in folder: kept from its last salvage there, or made now.
    static ProcessJournal take(const std::string& folder);
    static void give(const std::string& folder, ProcessJournal journal);

private:
    ~ProcessJournals();
    static ProcessJournals& instance();
    static bool stillAt(const std::string& folder, const std::string& name, const struct stat& info);
    static ProcessJournal make(const std::string& folder);
    // The folder is the network owner's alone, as its database is, whatever the umask.
    static bool makeFolder(const std::string& path);

    std::mutex m_mutex;
    std::map<std::string, ProcessJournal> m_journals;
};

// The folder of a volume's salvage journals, opened without following a link; not open (errno
// set) when it is missing, no real folder or not the user's own: journals in another user's
// folder are none of this user's salvages, and none of the user's own are written there.
Descriptor openJournalFolder(const std::string& path);
// Whether a name is one that ProcessJournals gives a process's file: "p", its process id, "-"
// and a number.
bool isProcessFileName(const std::string& name);
// A deleted file's id as a journal writes it; none for anything else.
std::optional<std::int64_t> parseId(const std::string& text);

} // namespace BFS
