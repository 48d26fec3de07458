#pragma once

// The copy of a deleted file's kept bytes into its directory on another file system, for a
// salvage: the new name never shows a part of the file, no file of the user's is ever taken or
// replaced for the copy, and the salvage's journal names the copy before the kept bytes leave
// their name, so a kill at any point leaves what the next settling puts right.

#include "tvcHostFiles.h"
#include "tvcSalvageJournal.h"

#include <cstdint>
#include <string>

namespace BFS {

// The name a copy of the kept bytes has in the directory until it is whole, where the file
// system cannot make a file without a name.
std::string copyNameFor(std::int64_t deletedId);

// A name that is taken (a file of the user's, or what a killed salvage left) is passed over for
// the next, as the journals do: the first name, then the first followed by "-1", "-2" and so on.
constexpr int kCopyNames = 100;

std::string copyNameFor(const std::string& first, int attempt);

// Removes the copy with the identity under whichever of the copy's names it got.
void removeCopy(int folder, const std::string& first, const FileIdentity& identity);

// What became of a deleted file's kept bytes on the way into the directory.
enum class KeptBytes {
    Untouched, // not moved: the new name failed (errno says why)
    Lost,      // the salvage area no longer holds them
    Moved,     // renamed to the new name
    Copied,    // copied to the new name; the kept file is still there
};

// What stops a copy of the kept bytes other than its new name taken: every name of the copy's
// (the last one tried), or their name aside in the salvage area; and the step that failed.
struct CopyBlocked {
    std::string copyName;
    bool keptCopyLeft = false;
    const char* step = "cannot copy the kept bytes";
};

// Copies the kept bytes (another file system) in bounded chunks to a file of their own in the
// directory (open as folder; every name below is one of it), flushes them to the disk and only then gives them the new
// name, so the new name never shows a part of the file. The copy has no name until then where the file system can make
// such a file, so a kill leaves nothing behind; elsewhere it is made under a name of its own that must not exist yet,
// so no file of the user's is ever taken for it. The journal names the copy before it can take the name, and the kept
// bytes leave their name (for their name aside) before the copy can take the new one. When something else than the new
// name stops the copy, blocked says what.
KeptBytes copyKeptBytes(const std::string& from, int folder, const std::string& to, std::int64_t deletedId,
                        SalvageJournal& journal, const std::string& entryPath, const std::string& hostRelative,
                        CopyBlocked& blocked);

} // namespace BFS
