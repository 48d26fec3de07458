/*
 * Queries a file server through an attached connection. The volume listing probes every volume
 * number and keeps those with a name. The directory listing opens a temporary directory on
 * "volume:path" and returns its subdirectories as entries. Each call builds its own bcpConnection2
 * and opens it by the record's connection reference.
 */
#include "guiFileSystemEngine.h"

#include "bcpConnection2.h"
#include "tvcDirectory.h"

#include <optional>

namespace {
// Volume numbers run from 0 to 254; every one is asked, gaps included.
constexpr unsigned kLastVolumeNumber = 254;
// The open state that attaches to an existing connection.
constexpr std::uint32_t kAttachExisting = 1;
} // namespace

// Both holders start without an engine.
guiFileSystemEngine::guiFileSystemEngine() : krnOptionsEngineHolder(nullptr), krnConnectionEngineHolder(nullptr) {
    TVC_TRACE_METHOD();
}

guiFileSystemEngine::~guiFileSystemEngine() {
    TVC_TRACE_METHOD();
}

std::list<absVolumeInfo> guiFileSystemEngine::getVolumeList(absConnection connection) {
    TVC_TRACE_METHOD();
    std::list<absVolumeInfo> volumes;
    BCP::bcpConnection2 server(0, 0);
    server.OpenConnByRef(connection.getConnRef(), kAttachExisting);
    std::optional<bcpException> failure;
    // Up to 255 queries per call, one for each number from 0 to 254.
    for (unsigned number = 0; number <= kLastVolumeNumber; ++number) {
        try {
            const std::string name = server.getVolumeName(number);
            // An empty name marks an unused number and is skipped without counting as a failure.
            if (name.empty())
                continue;
            absVolumeInfo volume;
            volume.setName(name);
            volume.setNumber(static_cast<int>(number));
            volumes.push_back(volume);
        } catch (const bcpException& e) {
            // One unreadable number must not hide the other volumes.
            tvcTraceException(e);
            // Only the last failure is kept, and it is thrown only when no volume was found: for
            // example, when some numbers fail and all the rest return empty names.
            failure = e;
        }
    }
    // Nothing readable at all is a failure, not a server without volumes.
    if (volumes.empty() && failure)
        throw *failure;
    return volumes;
}

std::list<absFileSystemEntry> guiFileSystemEngine::getFileSystemEntryList(absConnection connection, int volumeNumber,
                                                                          std::string path) {
    TVC_TRACE_METHOD();
    std::list<absFileSystemEntry> entries;
    BCP::bcpConnection2 server(0, 0);
    server.OpenConnByRef(connection.getConnRef(), kAttachExisting);
    // With volume name "SYS" and path "public/doc" this gives "SYS:public/doc"; a failing name
    // query throws out of the call.
    const std::string fullPath = server.getVolumeName(static_cast<unsigned>(volumeNumber)) + ":" + path;
    CTrace::Debug("Directory : %s", fullPath.c_str());
    BFS::tvcDirectory directory(server);
    directory.AllocateTemporary(fullPath, 0);
    // Only subdirectories are listed, each marked as a directory, so no files reach the view.
    for (const absDirectory& subdirectory : directory.getDirectoryList()) {
        absFileSystemEntry entry;
        entry.setName(subdirectory.getDirectoryName());
        entry.setIsDirectory(true);
        entries.push_back(entry);
    }
    return entries;
}

// Both hooks only trace and return 0.
int guiFileSystemEngine::onLogin() {
    TVC_TRACE_METHOD();
    return 0;
}

int guiFileSystemEngine::onLogout() {
    TVC_TRACE_METHOD();
    return 0;
}
