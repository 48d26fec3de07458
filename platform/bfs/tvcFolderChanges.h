#pragma once

// Whether a folder of the salvage area has changed since this process last looked at it, so that
// a purge or a salvage, which asks before every file, reads the folder only when something in it
// may have to be acted on. The kernel's change notes (inotify) of the folder say when a name in it
// was made, removed or renamed, or the folder's own owner or mode changed; the path is looked up
// on every question, so another folder put at the path, or a folder above it moved, counts as a
// change as well. Where no notes can be had, every question says "changed".

#include <cstdint>
#include <string>

namespace BFS {

class FolderChanges {
public:
    struct Stamp {
        // The path leads to no real folder (nothing, a link, a file): there is nothing in it.
        bool missing = false;
        // The same while the path leads to the same folder and nothing in it changed, a new one
        // after any change; never 0 but when it cannot be told.
        std::uint64_t value = 0;
    };
    // The folder's stamp now; every change made by any process before the question counts.
    static Stamp of(const std::string& folder);
};

} // namespace BFS
