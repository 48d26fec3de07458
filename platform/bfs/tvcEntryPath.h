#pragma once

#include "bcpConnection2.h"
#include "bcpNetwork.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace BFS {

// An entry path of a connection's server ("VOL:dir\sub", "VOL:dir/sub", "VOL:", "VOL:\";
// either separator, mixed too) looked up in the simulated network: the volume it names
// and its volume-relative path in the stored form ("dir/sub", "" for the root). The
// volume's files are real files, found ignoring letter case as the server compares names.
// A folder of a volume may hold links of the host: a path is the place it leads to, so its
// rights, its records and its changes are that place's, and a path that leads out of the
// volume is no path of the volume.
class tvcEntryPath {
public:
    // Throws E, named after origin: INVALID_CONNECTION when the connection is not open,
    // REQUEST_TIMED_OUT when its server does not answer, NO_RIGHTS when the connection is
    // not authenticated, INVALID_PATH for a text without a volume, an unknown volume, a
    // path that climbs out of its volume with ".." or one that a link of the host leads out
    // of it. The path is the one it leads to, every link of the host on the way followed.
    // seen, when given, gets what is at the end of the path it leads to (lstat; all 0 when
    // nothing is there; stat for the volume's folder).
    template <class E>
    static tvcEntryPath resolve(const BCP::bcpConnection2& connection, const std::string& text, const char* origin,
                                struct stat* seen = nullptr) {
        int code = 0;
        std::string description;
        std::optional<tvcEntryPath> path = lookup(connection, text, &code, &description, true, seen);
        if (!path)
            BCP::bcpNetwork::raise<E>(origin, code, description, __FILE__, __LINE__);
        return *path;
    }
    // The same checks of the connection, the server and the volume for a path this call has just
    // followed (a directory handle's, whose links were followed on the same call): its links are
    // not followed again, so a call follows them once.
    template <class E>
    static void recheck(const BCP::bcpConnection2& connection, const tvcEntryPath& followed, const char* origin) {
        int code = 0;
        std::string description;
        if (!lookup(connection, followed.toString(), &code, &description, false))
            BCP::bcpNetwork::raise<E>(origin, code, description, __FILE__, __LINE__);
    }

    std::int64_t getServerId() const { return m_serverId; }
    const std::string& getServerName() const { return m_serverName; }
    std::int64_t getVolumeId() const { return m_volumeId; }
    int getVolumeNumber() const { return m_volumeNumber; }
    const std::string& getVolumeName() const { return m_volumeName; }
    // Volume-relative, '/'-separated, "" for the volume root.
    const std::string& getPath() const { return m_path; }
    bool isRoot() const { return m_path.empty(); }
    // The last name of the path ("" for the root).
    std::string getName() const;
    // "VOL:dir/sub" with the stored volume spelling.
    std::string toString() const;
    tvcEntryPath child(const std::string& name) const;
    tvcEntryPath parent() const;

    // The folder that holds the volume's files.
    std::string getVolumeRoot() const;
    // The real file or folder of the entry, each name matched ignoring case; none when it does not exist.
    std::optional<std::string> findHostPath() const;
    // The same, with what the look-up read about the real entry itself (lstat), all 0 where it
    // read nothing about it.
    std::optional<std::string> findHostPath(struct stat* seen) const;
    bool exists() const { return findHostPath().has_value(); }
    // The real entry of a real folder named like name ignoring case; folderSeen is what the
    // look-up of the folder has just read about it (findHostPath(seen)).
    static std::optional<std::string> findHostChild(const std::string& hostFolder, const struct stat& folderSeen,
                                                    const std::string& name);
    bool isDirectory() const;

    // The entry this one leads to now (see followInVolume); none when it leads out of the volume.
    // seen, when given, gets what is at its end, as resolve gives it.
    std::optional<tvcEntryPath> whereItLeads(struct stat* seen = nullptr) const;
    // Whether the path leads to itself now: no link of the host on its way leads it elsewhere.
    bool leadsToItself() const;
    // Where a volume-relative path leads in the volume's folder: every link of the host on the
    // way followed as the kernel follows it, "." and ".." worked out on the real folders, names
    // inside the volume found ignoring case. The real entry (below volumeRoot as given) and its
    // path as the volume names it ("" for the root; a name of the given path keeps its spelling,
    // a tail that does not exist stays as written); none when it leads out of the volume's
    // folder or its links loop (then looped, when given, is set). seen, when given, gets what is
    // at the end of the walk, as resolve gives it.
    static std::optional<std::pair<std::string, std::string>> followInVolume(const std::string& volumeRoot,
                                                                             const std::string& path,
                                                                             bool* looped = nullptr,
                                                                             struct stat* seen = nullptr);
    // Where an absolute path of the host leads, every link followed; a tail that does not exist
    // stays as written. None when its links loop.
    static std::optional<std::string> followHostPath(const std::string& path);
    // Whether a path of the host is the folder itself or lies below it; a folder beside it whose
    // name begins with the folder's name does not.
    static bool liesWithin(const std::string& path, const std::string& folder);
    // An entry path as given, the way a message names it: without the separators that end it,
    // which a file's name never has ("VOL:dir\file\" is "VOL:dir\file", "VOL:\" is "VOL:").
    static std::string named(const std::string& text);

private:
    static std::optional<tvcEntryPath> lookup(const BCP::bcpConnection2& connection, const std::string& text, int* code,
                                              std::string* description, bool follow = true,
                                              struct stat* seen = nullptr);

    std::int64_t m_serverId = 0;
    std::string m_serverName;
    std::int64_t m_volumeId = 0;
    int m_volumeNumber = 0;
    std::string m_volumeName;
    std::string m_path;
};

} // namespace BFS
