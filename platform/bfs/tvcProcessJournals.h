#pragma once

// The one file per process that each folder of a volume's salvage area holds for the process's
// salvage journal or purge mark. The file is locked (flock) for as long as its process has it, so
// another process that gets its lock knows the process has ended and may act on what the file
// says; the file is written in place, one write at a time, so a kill never leaves half of one;
// and only the user's own folder is written in, so what another user made there is never taken
// for the user's own.

#include "tvcFolderChanges.h"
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
    // The folder's stamp (FolderChanges) when the file was last found at its name there: while
    // the folder keeps it, no name in it changed, and the file is still where a settling looks.
    std::uint64_t checked = 0;
    // When there is no file: the step that failed and why, naming the folder.
    std::string failure;
};

class ProcessJournals {
public:
    // The process's journal in folder: kept from its last salvage there, or made now. seen, when
    // given, is the folder's stamp as this call has just found it (FolderChanges), not asked again.
    static ProcessJournal take(const std::string& folder, const FolderChanges::Stamp* seen = nullptr);
    static void give(const std::string& folder, ProcessJournal journal);
    // Whether name in folder is this process's own file, kept for its next salvage or purge there.
    static bool isOwn(const std::string& folder, const std::string& name);

private:
    ~ProcessJournals();
    static ProcessJournals& instance();
    static bool stillAt(const std::string& folder, const std::string& name, const struct stat& info);
    static ProcessJournal make(const std::string& folder);
    // The process's file made, locked and named in the folder open as journals, unnamed first or
    // under a name no settling reads (named); false with the failed step in journal.failure.
    static bool makeIn(int journals, const std::string& folder, bool named, ProcessJournal& journal);
    // The folder, missing, made for the network's owner alone, as its database is, whatever the
    // umask: only by the owner of the volume's salvage area (see openJournalFolder); false with the
    // failed step in failure.
    static bool makeFolder(const std::string& path, std::string& failure);

    std::mutex m_mutex;
    std::map<std::string, ProcessJournal> m_journals;
};

// The folder of a volume's salvage journals, opened without following a link; not open (errno
// set, and failure, when given, saying why) when it is missing, no real folder or not the user's
// own: journals in another user's folder are none of this user's salvages, and none of the
// user's own are written there. Such a folder is made by the network's owner alone, with the
// network or at the owner's open (or by the owner's process that finds it missing); no other
// user's process makes one, so a process that finds one not its own says so.
Descriptor openJournalFolder(const std::string& path, std::string* failure = nullptr);
// Whether a name is one that ProcessJournals gives a process's file: "p", its process id, "-"
// and a number.
bool isProcessFileName(const std::string& name);
// Whether a name in the folder is the one a process's file has while it is made under a name,
// before its process holds it: "p", its process id, ".new". Such a file of the user's whose
// process has ended (killed in between) is a leftover, and is removed here; one of a live
// process is that process's own.
bool settleFileBeingMade(int folder, const std::string& name);
// Puts what is not acted on (a journal, a mark) aside in its folder, under its name followed by
// ".aside" (then "-1", "-2" and so on), which no settling looks at: its bytes stay for whoever
// wants to know what it said.
void setAside(int folder, const std::string& folderPath, const std::string& name);
// A deleted file's id as a journal writes it; none for anything else.
std::optional<std::int64_t> parseId(const std::string& text);

} // namespace BFS
