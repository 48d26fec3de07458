#include "tvcPurgeMark.h"

#include "CTrace.h"
#include "bcpNetwork.h"
#include "simnetStore.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace BFS {

using BCP::bcpNetwork;

void finishInterruptedPurges(const tvcEntryPath& volume) {
    simnet::Store& store = bcpNetwork::store();
    const std::string folderPath =
        store.salvageRoot(volume.getServerName(), volume.getVolumeName()) + "/" + kPurgingFolder;
    const int opened = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (opened < 0)
        return;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(opened), &::closedir);
    if (!dir) {
        ::close(opened);
        return;
    }
    const int folder = ::dirfd(dir.get());
    struct Ended {
        std::string name;
        Descriptor mark; // locked, so no other call acts on it meanwhile
        FileIdentity identity;
        std::optional<std::int64_t> id;
    };
    std::vector<Ended> ended;
    bool anySaid = false;
    // Each look costs a few calls of the system only: a purge looks before every file.
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if ((entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) || !isProcessFileName(name))
            continue;
        Descriptor mark(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (!mark || ::flock(mark.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(mark.get(), &info) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        const std::optional<std::string> text = readSmallFile(mark.get(), kPurgeMarkSize);
        const std::optional<std::optional<std::int64_t>> said = text ? PurgeMark::parse(*text) : std::nullopt;
        if (!said)
            continue;
        anySaid = anySaid || said->has_value();
        ended.push_back(Ended{name, std::move(mark), identityOf(info), *said});
    }
    const auto remove = [&](const Ended& mark) {
        if (regularFileAt(folder, mark.name) == mark.identity)
            ::unlinkat(folder, mark.name.c_str(), 0);
    };
    // A cleared mark asks nothing of the network.
    if (!anySaid) {
        for (const Ended& mark : ended)
            remove(mark);
        return;
    }
    store.transaction([&] {
        for (const Ended& mark : ended) {
            if (mark.id && !store.queryOne("SELECT 1 FROM deleted_files WHERE id = ?1", {*mark.id})) {
                const std::string kept = store.salvagePath(volume.getServerName(), volume.getVolumeName(), *mark.id);
                if (::unlink(kept.c_str()) != 0 && errno != ENOENT) {
                    CTrace::Warning("tvcDirectory: the bytes of the purged file %s stay behind: %s", kept.c_str(),
                                    std::strerror(errno));
                    continue;
                }
            }
            remove(mark);
        }
    });
}

} // namespace BFS
