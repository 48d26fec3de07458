#include "tvcEntryPath.h"

#include "bfsErrorCodes.h"
#include "simnetStore.h"

#include <dirent.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>

namespace BFS {

namespace {

// The entry of a real folder whose name matches ignoring case; the exact spelling wins.
std::optional<std::string> findInFolder(const std::string& folder, const std::string& name) {
    struct stat info {};
    const std::string exact = folder + "/" + name;
    if (::lstat(exact.c_str(), &info) == 0)
        return exact;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir)
        return std::nullopt;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0)
            return folder + "/" + entry->d_name;
    }
    return std::nullopt;
}

} // namespace

std::optional<tvcEntryPath> tvcEntryPath::lookup(const BCP::bcpConnection2& connection, const std::string& text,
                                                 int* code, std::string* description) {
    auto refuse = [&](int c, const std::string& d) -> std::optional<tvcEntryPath> {
        *code = c;
        *description = d;
        return std::nullopt;
    };
    if (!connection.IsConnected())
        return refuse(INVALID_CONNECTION, "The directory handle has no open connection");
    const std::string::size_type colon = text.find(':');
    const bool namesVolume = colon != std::string::npos && colon != 0;
    const std::string volumeName = namesVolume ? text.substr(0, colon) : std::string();
    // Server, connection and volume in one look-up: a purge or salvage asks this for every file.
    simnet::Store& store = BCP::bcpNetwork::store();
    const std::optional<simnet::Row> found = store.queryOne(
        "SELECT s.id, s.name, s.reachable, c.auth_state, v.id, v.number, v.name FROM servers s LEFT JOIN connections "
        "c ON c.reference = ?2 LEFT JOIN volumes v ON v.server_id = s.id AND v.name = ?3 WHERE s.name = ?1",
        {connection.getServerName(), connection.getReference(), volumeName});
    if (!found)
        return refuse(INVALID_CONNECTION, "The server " + connection.getServerName() + " is gone");
    const std::string serverName = found->text(1);
    if (found->integer(2) == 0)
        return refuse(REQUEST_TIMED_OUT, "The server " + serverName + " does not answer");
    // A connection closed meanwhile: its own question says so.
    const BCP::AUTHENTICATION_STATE state = found->isNull(3)
                                                ? connection.getAuthenticationState()
                                                : static_cast<BCP::AUTHENTICATION_STATE>(found->integer(3));
    if (state == BCP::NOT_AUTHENTICATED)
        return refuse(NO_RIGHTS, "The connection to " + serverName + " is not authenticated");

    if (!namesVolume)
        return refuse(INVALID_PATH, "The path [" + text + "] names no volume");
    if (found->isNull(4))
        return refuse(INVALID_PATH, "The server " + serverName + " has no volume " + volumeName);

    tvcEntryPath path;
    try {
        path.m_path = simnet::Store::normalizePath(text.substr(colon + 1));
    } catch (const bcpException&) {
        return refuse(INVALID_PATH, "The path [" + text + "] leaves its volume");
    }
    path.m_serverId = found->integer(0);
    path.m_serverName = serverName;
    path.m_volumeId = found->integer(4);
    path.m_volumeNumber = static_cast<int>(found->integer(5));
    path.m_volumeName = found->text(6);
    return path;
}

std::string tvcEntryPath::getName() const {
    const std::string::size_type slash = m_path.rfind('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

std::string tvcEntryPath::toString() const {
    return m_volumeName + ":" + m_path;
}

tvcEntryPath tvcEntryPath::child(const std::string& name) const {
    tvcEntryPath result = *this;
    result.m_path = m_path.empty() ? name : m_path + "/" + name;
    return result;
}

tvcEntryPath tvcEntryPath::parent() const {
    tvcEntryPath result = *this;
    const std::string::size_type slash = m_path.rfind('/');
    result.m_path = slash == std::string::npos ? std::string() : m_path.substr(0, slash);
    return result;
}

std::string tvcEntryPath::getVolumeRoot() const {
    return BCP::bcpNetwork::store().volumeRoot(m_serverName, m_volumeName);
}

std::optional<std::string> tvcEntryPath::findHostPath() const {
    std::string current = getVolumeRoot();
    struct stat info {};
    if (::stat(current.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    std::string::size_type start = 0;
    while (start < m_path.size()) {
        std::string::size_type slash = m_path.find('/', start);
        if (slash == std::string::npos)
            slash = m_path.size();
        const std::optional<std::string> next = findInFolder(current, m_path.substr(start, slash - start));
        if (!next)
            return std::nullopt;
        current = *next;
        start = slash + 1;
    }
    return current;
}

bool tvcEntryPath::isDirectory() const {
    const std::optional<std::string> host = findHostPath();
    struct stat info {};
    return host && ::stat(host->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace BFS
