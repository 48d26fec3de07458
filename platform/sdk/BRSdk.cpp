#include "BRSdk.h"

#include "CTrace.h"
#include "bcpConnection2.h"
#include "bcpErrorCodes.h"
#include "bcpException.h"
#include "bcpNetwork.h"
#include "qdsContextHandles.h"
#include "qdsErrorCodes.h"
#include "simnetStore.h"
#include "tvcDirectory.h"
#include "tvcPathUsers.h"
#include "tvcStopPoint.h"
#include "tvcStringUtils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using BCP::bcpNetwork;

namespace {

// Carries an SDK answer code out of a transaction, rolling it back.
struct Refusal {
    int code;
};

void copyText(const std::string& text, char* buffer, std::uint32_t size) {
    if (buffer == nullptr || size == 0)
        return;
    const std::size_t length = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// A local path as mappings are recorded: trailing slashes dropped.
std::string mappingKey(const char* localPath) {
    std::string path = localPath == nullptr ? std::string() : std::string(localPath);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string parentOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A failure injected here makes the mapping's transaction end without being committed,
// after its link was made, as a failing commit does.
const char* const kCommitFault = "BRSetDriveBase2:commit";

// The directory as the connection's user sees it: a mapping needs what a listing of the
// directory's trustees needs (some right there, or a trustee assignment at or below it).
class MappedDirectory : public BFS::tvcDirectory {
public:
    using BFS::tvcDirectory::tvcDirectory;
    void requireVisible(const std::string& entryPath) const {
        BFS::tvcDirectory::requireVisible(resolve(entryPath), "map");
    }
};

void requireVisible(std::uint32_t connHandle, const std::string& entryPath) {
    try {
        BCP::bcpConnection2 connection(0, 0);
        connection.OpenConnByRef(connHandle, 0);
        MappedDirectory(connection).requireVisible(entryPath);
    } catch (const bcpException& e) {
        CTrace::Debug("BRSetDriveBase2: %s (code %X)", e.getDescription().c_str(), static_cast<unsigned>(e.getCode()));
        throw Refusal{e.getCode() != 0 ? e.getCode() : static_cast<int>(BCP::NO_RIGHTS)};
    }
}

// A link the caller may take as a leftover of a mapping that was never recorded, or whose
// record went with its connection: a symbolic link of the caller's own that leads into one of
// this network's volumes. Whatever else lies at a path is never touched.
bool isLeftoverLink(simnet::Store& store, const std::string& local) {
    struct stat info {};
    if (::lstat(local.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) || info.st_uid != ::getuid())
        return false;
    std::vector<char> target(static_cast<std::size_t>(PATH_MAX) + 1, '\0');
    const ssize_t length = ::readlink(local.c_str(), target.data(), target.size() - 1);
    if (length <= 0)
        return false;
    // Judged by where the text leads, every link of the host on the way followed, not how it
    // begins: ".../volumes/../../x" leads elsewhere, and so does a volume's folder holding a
    // link out of the volume.
    const std::optional<std::string> leads =
        BFS::tvcEntryPath::followHostPath(std::string(target.data(), static_cast<std::size_t>(length)));
    if (!leads)
        return false;
    for (const simnet::Row& volume :
         store.query("SELECT s.name, v.name FROM volumes v JOIN servers s ON s.id = v.server_id")) {
        std::unique_ptr<char, decltype(&std::free)> root(
            ::realpath(store.volumeRoot(volume.text(0), volume.text(1)).c_str(), nullptr), &std::free);
        if (root && BFS::tvcEntryPath::liesWithin(*leads, root.get()))
            return true;
    }
    return false;
}

// Inside a transaction, with no record at the path: whoever made a link there has ended its
// own transaction without a record (failed, or killed before its commit), so the link blocks
// the path for nothing and goes.
void clearUnrecordedLink(simnet::Store& store, const std::string& local) {
    if (!isLeftoverLink(store, local))
        return;
    if (::unlink(local.c_str()) == 0)
        CTrace::Warning("BRSetDriveBase2: removed the unrecorded link %s", local.c_str());
    else
        CTrace::Error("BRSetDriveBase2: cannot remove the unrecorded link %s: %s", local.c_str(), std::strerror(errno));
}

// After a mapping failed to commit: its link goes under a transaction of its own, so a
// mapping another caller has recorded at the path since is left alone.
void removeUnrecordedLink(simnet::Store& store, const std::string& local) noexcept {
    try {
        store.transaction([&] {
            if (store.scalar("SELECT count(*) FROM mappings WHERE local_path = ?1", {local}).integer() == 0)
                clearUnrecordedLink(store, local);
        });
    } catch (const bcpException& e) {
        // The next mapping at the path clears it.
        CTrace::Error("BRSetDriveBase2: cannot remove the link %s of a failed mapping: %s", local.c_str(),
                      e.getDescription().c_str());
    }
}

// Runs an SDK call: a Refusal is its answer, any other failure is traced and answered as its code.
template <class F> int answer(const char* call, F f) {
    bcpNetwork::Session session;
    try {
        if (const std::optional<int> fault = bcpNetwork::takeFault(call))
            return *fault;
        return f();
    } catch (const Refusal& refusal) {
        return refusal.code;
    } catch (const bcpException& e) {
        CTrace::Error("%s: %s (code %X)", call, e.getDescription().c_str(), static_cast<unsigned>(e.getCode()));
        return e.getCode() != 0 ? e.getCode() : BCP::INVALID_PATH;
    }
}

// The mappings as the last BRGetMappedDrives of this thread read them, for the
// enumeration of the array it filled.
struct MappingList {
    struct Entry {
        bool present = false; // false: its server or volume is gone
        std::uint32_t connRef = 0;
        std::string localPath;
        std::string dirPath;
    };
    const std::uint32_t* array = nullptr; // null: enumerate by asking the network
    simnet::Store::ChangeStamp stamp;     // the database as it was read
    std::vector<std::uint32_t> ids;
    std::vector<Entry> entries;
};
thread_local MappingList t_mappingList;

// Answers an enumeration of the array the last BRGetMappedDrives filled from what
// that call read; false when the array is another one (the caller then asks anew).
bool enumerateReadList(const std::uint32_t* mappings, std::uint32_t* position, std::uint32_t* connRef,
                       std::uint32_t localPathSize, char* localPath, std::uint32_t dirPathSize, char* dirPath,
                       int* answered) {
    MappingList& list = t_mappingList;
    if (mappings == nullptr || position == nullptr || mappings != list.array)
        return false;
    try {
        // Anything written since the reading (a mapping gone, a failure injected): ask anew.
        if (bcpNetwork::store().changeStamp() != list.stamp)
            return false;
    } catch (const bcpException&) {
        return false;
    }
    for (; mappings[*position] != 0; ++*position) {
        if (*position >= list.ids.size() || list.ids[*position] != mappings[*position])
            return false;
        const MappingList::Entry& entry = list.entries[*position];
        if (!entry.present)
            continue;
        if (connRef != nullptr)
            *connRef = entry.connRef;
        copyText(entry.localPath, localPath, localPathSize);
        copyText(entry.dirPath, dirPath, dirPathSize);
        ++*position;
        *answered = 0;
        return true;
    }
    list = MappingList();
    *answered = static_cast<int>(BCP::NO_MORE_MAPPINGS);
    return true;
}

} // namespace

extern "C" {

int BRSetDriveBase2(const char* localPath, std::uint32_t connHandle, std::uint32_t, const char* remotePath,
                    std::uint32_t) {
    return answer("BRSetDriveBase2", [&] {
        const std::string local = mappingKey(localPath);
        const std::string remote = remotePath == nullptr ? std::string() : std::string(remotePath);
        if (local.empty() || local[0] != '/')
            return static_cast<int>(BCP::INVALID_PATH);
        const std::optional<BCP::bcpConnectionInfo> connection = bcpNetwork::localConnection(connHandle);
        if (!connection)
            return static_cast<int>(BCP::INVALID_CONNECTION);
        const std::optional<bcpNetwork::Server> server = bcpNetwork::findServer(connection->getServerName());
        const std::string::size_type colon = remote.find(':');
        if (!server || colon == std::string::npos || colon == 0)
            return static_cast<int>(BCP::INVALID_PATH);
        simnet::Store& store = bcpNetwork::store();
        const std::optional<simnet::Row> volume = store.queryOne(
            "SELECT id, name FROM volumes WHERE server_id = ?1 AND name = ?2", {server->id, remote.substr(0, colon)});
        if (!volume)
            return static_cast<int>(BCP::INVALID_PATH);
        std::string path;
        try {
            path = simnet::Store::normalizePath(remote.substr(colon + 1));
        } catch (const bcpException&) {
            return static_cast<int>(BCP::INVALID_PATH);
        }
        // Where the path leads, a link of the host inside the volume followed, is what the
        // mapping shows, so that is where it is judged and where its own link points.
        const std::optional<std::pair<std::string, std::string>> resolved =
            BFS::tvcEntryPath::followInVolume(store.volumeRoot(server->name, volume->text("name")), path);
        if (!resolved)
            return static_cast<int>(BCP::INVALID_PATH);
        const std::string& target = resolved->first;
        struct stat info {};
        if (::stat(target.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return static_cast<int>(BCP::INVALID_PATH);
        const std::string folder = parentOf(local);
        if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return static_cast<int>(BCP::INVALID_PATH);
        const std::optional<int> commitFault = bcpNetwork::takeFault(kCommitFault);

        // The record and the link are made together: a second caller waits for
        // the first one's transaction and then finds the path taken.
        bool linked = false;
        try {
            return store.transaction([&] {
                if (store.scalar("SELECT count(*) FROM mappings WHERE local_path = ?1", {local}).integer() > 0)
                    throw Refusal{BCP::DRIVE_IN_USE};
                // Checked under the transaction's lock: the rights cannot change before the record lands.
                requireVisible(connHandle, volume->text("name") + ":" + resolved->second);
                clearUnrecordedLink(store, local);
                store.exec("INSERT INTO mappings (local_path, connection_reference, server_id, volume_id, remote_path, "
                           "owner_uid, created) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                           {local, connHandle, server->id, volume->integer("id"), path,
                            static_cast<long long>(::getuid()), static_cast<long long>(std::time(nullptr))});
                if (::symlink(target.c_str(), local.c_str()) != 0) {
                    const int error = errno;
                    if (error == EEXIST)
                        throw Refusal{BCP::DRIVE_IN_USE};
                    CTrace::Error("BRSetDriveBase2: cannot link %s: %s", local.c_str(), std::strerror(error));
                    throw Refusal{BCP::INVALID_PATH};
                }
                linked = true;
                tvcStopPoint("BRSetDriveBase2:linked");
                if (commitFault)
                    throw Refusal{*commitFault};
                return 0;
            });
        } catch (...) {
            // Nothing was recorded: the link goes too, unless another caller has mapped the
            // path meanwhile (it cleared this link and made its own).
            if (linked)
                removeUnrecordedLink(store, local);
            throw;
        }
    });
}

int BRDeleteDriveBase2(const char* localPath) {
    return answer("BRDeleteDriveBase2", [&] {
        const std::string local = mappingKey(localPath);
        simnet::Store& store = bcpNetwork::store();
        return store.transaction([&] {
            const std::optional<simnet::Row> mapping =
                store.queryOne("SELECT id, owner_uid FROM mappings WHERE local_path = ?1", {local});
            if (!mapping)
                throw Refusal{BCP::INVALID_PATH};
            if (mapping->integer("owner_uid") != static_cast<long long>(::getuid()))
                throw Refusal{BCP::NO_RIGHTS};
            // Like unmounting a busy file system: a process still working in the
            // mapped directory keeps the mapping.
            if (!tvcPathUsers::find(local).empty())
                throw Refusal{BCP::DRIVE_IN_USE};
            store.exec("DELETE FROM mappings WHERE id = ?1", {mapping->integer("id")});
            // Only our own link goes; whatever else took its place stays.
            struct stat info {};
            if (::lstat(local.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && ::unlink(local.c_str()) != 0) {
                CTrace::Error("BRDeleteDriveBase2: cannot remove %s: %s", local.c_str(), std::strerror(errno));
                throw Refusal{BCP::INVALID_PATH};
            }
            return 0;
        });
    });
}

int BRGetMappedDrives(std::uint32_t* mappings, std::uint32_t* count) {
    return answer("BRGetMappedDrives", [&] {
        if (count == nullptr)
            return static_cast<int>(BCP::INVALID_PATH);
        simnet::Store& store = bcpNetwork::store();
        if (mappings == nullptr) {
            *count = static_cast<std::uint32_t>(store.scalar("SELECT count(*) FROM mappings").integer());
            return *count == 0 ? static_cast<int>(BCP::NO_MORE_MAPPINGS) : 0;
        }
        // The caller's array holds *count + 1 values whatever has happened since it counted.
        // The mappings are read whole here, once, and enumerated from this reading.
        MappingList& list = t_mappingList;
        list = MappingList();
        // Taken before the reading: a change that lands in between makes the enumeration ask anew.
        const simnet::Store::ChangeStamp stamp = store.changeStamp();
        const bool faultWaiting =
            store.queryOne("SELECT 1 FROM faults WHERE operation = 'BREnumMappedDrives' LIMIT 1").has_value();
        std::uint32_t written = 0;
        store.forEach(
            "SELECT m.id, m.local_path, COALESCE(m.connection_reference, 0), s.name, v.name, m.remote_path FROM "
            "mappings m LEFT JOIN servers s ON s.id = m.server_id LEFT JOIN volumes v ON v.id = m.volume_id "
            "ORDER BY m.id LIMIT ?1",
            {static_cast<long long>(*count)}, [&](const simnet::Row& row) {
                mappings[written++] = static_cast<std::uint32_t>(row.integer(0));
                list.ids.push_back(static_cast<std::uint32_t>(row.integer(0)));
                if (row.isNull(3) || row.isNull(4)) {
                    list.entries.emplace_back(); // the enumeration passes it over
                    return;
                }
                std::string remote = row.text(5);
                std::replace(remote.begin(), remote.end(), '/', '\\');
                list.entries.push_back(MappingList::Entry{true, static_cast<std::uint32_t>(row.integer(2)), row.text(1),
                                                          "\\\\" + row.text(3) + "\\" + row.text(4) + ":" + remote});
            });
        mappings[written] = 0;
        *count = written;
        // A failure waiting for the enumeration is taken by the enumeration itself.
        if (!faultWaiting) {
            list.array = mappings;
            list.stamp = stamp;
        }
        return 0;
    });
}

int BREnumMappedDrives(const std::uint32_t* mappings, std::uint32_t* position, std::uint32_t* connRef,
                       std::uint32_t localPathSize, char* localPath, std::uint32_t dirPathSize, char* dirPath) {
    if (int answered = 0;
        enumerateReadList(mappings, position, connRef, localPathSize, localPath, dirPathSize, dirPath, &answered))
        return answered;
    return answer("BREnumMappedDrives", [&] {
        if (mappings == nullptr || position == nullptr)
            return static_cast<int>(BCP::NO_MORE_MAPPINGS);
        simnet::Store& store = bcpNetwork::store();
        for (; mappings[*position] != 0; ++*position) {
            const std::optional<simnet::Row> mapping = store.queryOne(
                "SELECT m.local_path, COALESCE(m.connection_reference, 0) AS reference, s.name AS server, v.name AS "
                "volume, m.remote_path FROM mappings m JOIN servers s ON s.id = m.server_id JOIN volumes v ON v.id = "
                "m.volume_id WHERE m.id = ?1",
                {mappings[*position]});
            if (!mapping)
                continue;
            std::string remote = mapping->text("remote_path");
            std::replace(remote.begin(), remote.end(), '/', '\\');
            if (connRef != nullptr)
                *connRef = static_cast<std::uint32_t>(mapping->integer("reference"));
            copyText(mapping->text("local_path"), localPath, localPathSize);
            copyText("\\\\" + mapping->text("server") + "\\" + mapping->text("volume") + ":" + remote, dirPath,
                     dirPathSize);
            ++*position;
            return 0;
        }
        return static_cast<int>(BCP::NO_MORE_MAPPINGS);
    });
}

int BRDSCreateContextHandle(std::uint32_t* handle) {
    if (handle == nullptr)
        return QDS::INVALID_CONTEXT_HANDLE;
    *handle = QDS::qdsContextHandles::create();
    return 0;
}

int BRDSSetContext(std::uint32_t handle, int key, const void* value) {
    if (value == nullptr)
        return QDS::INVALID_CONTEXT_HANDLE;
    return QDS::qdsContextHandles::set(handle, key, *static_cast<const std::uint32_t*>(value))
               ? 0
               : QDS::INVALID_CONTEXT_HANDLE;
}

int BRDSFreeContext(std::uint32_t handle) {
    return QDS::qdsContextHandles::release(handle) ? 0 : QDS::INVALID_CONTEXT_HANDLE;
}
}
