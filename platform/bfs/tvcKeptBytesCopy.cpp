/*
 * Copies a deleted file's kept bytes into a directory on another file system. copyKeptBytes opens
 * the source and makes the copy: unnamed (O_TMPFILE) where it can be named later, otherwise under
 * the first free fallback name. It then records the copy's identity in the journal, renames the
 * source aside, copies, fsyncs and names the copy. Any failure after the rename aside removes a
 * named copy and renames the source back, and blocked records the step that failed.
 */
#include "tvcKeptBytesCopy.h"

#include "tvcStopPoint.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BFS {

std::string copyNameFor(std::int64_t deletedId) {
    return ".tvc-salvage-" + std::to_string(deletedId);
}

// Attempt 0 is first itself and attempt 3 is first + "-3", which is the order the create loop
// below tries them in.
std::string copyNameFor(const std::string& first, int attempt) {
    return attempt == 0 ? first : first + "-" + std::to_string(attempt);
}

void removeCopy(int folder, const std::string& first, const FileIdentity& identity) {
    for (int attempt = 0; attempt < kCopyNames; ++attempt) {
        const std::string name = copyNameFor(first, attempt);
        // The identity check spares a user's file at one of these names, and only the first match
        // is removed.
        if (regularFileAt(folder, name) == identity) {
            ::unlinkat(folder, name.c_str(), 0);
            return;
        }
    }
}

KeptBytes copyKeptBytes(const std::string& from, int folder, const std::string& to, std::int64_t deletedId,
                        SalvageJournal& journal, const std::string& entryPath, const std::string& hostRelative,
                        CopyBlocked& blocked) {
    const Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    // The step is set before the check so that a failed open reports it; ENOENT means the salvage
    // area no longer holds the bytes.
    blocked.step = "cannot read the kept bytes";
    if (!in)
        return errno == ENOENT ? KeptBytes::Lost : KeptBytes::Untouched;
    Descriptor out;
    if (unnamedFilesAllowed())
        out = Descriptor(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644));
    else
        errno = EOPNOTSUPP;
    // One this process could not name once it is whole is made under a name instead: asked
    // before the journal names it, which a second copy would have to say again.
    if (out && !unnamedFileNameable(out.get())) {
        out.reset();
        errno = EOPNOTSUPP;
    }
    std::string named;
    if (!out && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        const std::string first = copyNameFor(deletedId);
        std::string name;
        for (int attempt = 0; attempt < kCopyNames && !out; ++attempt) {
            name = copyNameFor(first, attempt);
            named = name;
            // O_EXCL with O_NOFOLLOW never opens an existing file or link. Only EEXIST moves on to
            // the next name, and when every name is taken the last one tried lands in
            // blocked.copyName.
            out =
                Descriptor(::openat(folder, named.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
            if (!out && errno != EEXIST)
                break;
        }
        if (!out && errno == EEXIST)
            blocked.copyName = name;
    }
    struct stat info {};
    blocked.step = "cannot make the copy";
    if (!out || ::fstat(out.get(), &info) != 0)
        return KeptBytes::Untouched;
    const FileIdentity copy = identityOf(info);
    // The journal is written before the source leaves its name, so a kill from here on leaves a
    // journal that names the copy.
    if (!journal.write(entryPath, hostRelative, copy))
        return KeptBytes::Untouched;
    const std::string aside = copyingNameFor(from);
    blocked.step = "cannot take the kept bytes aside";
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) != 0) {
        const int saved = errno;
        // The copy, still empty, was made for nothing.
        if (!named.empty() && regularFileAt(folder, named) == copy)
            ::unlinkat(folder, named.c_str(), 0);
        blocked.keptCopyLeft = saved == EEXIST;
        errno = saved;
        return saved == ENOENT ? KeptBytes::Lost : KeptBytes::Untouched;
    }
    bool whole = true;
    bool first = true;
    char buffer[65536];
    while (whole) {
        const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        // EINTR is retried; n == 0 is end of file and keeps whole, while a negative n fails the
        // copy.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            blocked.step = "cannot read the kept bytes";
            whole = n == 0;
            break;
        }
        if (!writeAll(out.get(), buffer, static_cast<std::size_t>(n))) {
            blocked.step = "cannot write the copy";
            whole = false;
            break;
        }
        if (first)
            tvcStopPoint("salvage-copying");
        first = false;
    }
    if (whole) {
        blocked.step = "cannot write the copy to the disk";
        whole = ::fsync(out.get()) == 0;
    }
    if (whole) {
        blocked.step = "cannot give the copy its name";
        // The copy is named only after fsync, and neither call replaces a taken name, so the new
        // name never shows a partial file.
        whole = named.empty() ? nameUnnamedFile(out.get(), folder, to) : renameNoReplace(folder, named, to);
    }
    if (whole)
        return KeptBytes::Copied;
    const int saved = errno;
    // Undo: a named copy is removed only while it still has the copy's identity, the kept bytes
    // return from their aside name, and errno is restored for the caller.
    if (!named.empty() && regularFileAt(folder, named) == copy)
        ::unlinkat(folder, named.c_str(), 0);
    ::rename(aside.c_str(), from.c_str());
    errno = saved;
    return KeptBytes::Untouched;
}

} // namespace BFS
