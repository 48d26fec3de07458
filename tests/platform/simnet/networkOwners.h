#pragma once

// What the tests of who may write a network's files share: acting as another user in a child
// process, turning the fixture's network into one an older version made for a user, and looking
// at files without following a link.

#include "simnetFixture.h"
#include "tvcTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace networkowners {

constexpr uid_t kOwner = 65534;    // nobody, whose network it is
constexpr uid_t kStranger = 65533; // another user

// A file's or folder's mode bits (-1 when there is none), and its owner; a link is not followed.
inline int modeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

inline uid_t ownerOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

// Whether what is at path (a link not followed) is a regular file of the user's with no other
// name that no one else may read or write.
inline bool isPrivateFileOf(const std::string& path, uid_t user) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == user &&
           (info.st_mode & 077) == 0;
}

// Runs body in a child process as the user (its group alike, no other groups) and gives the
// child's exit status; a body that throws ends with 99.
inline int inChildAs(uid_t user, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        int status = 98;
        if (tvctest::becomeUser(user)) {
            try {
                status = body();
            } catch (...) {
                status = 99;
            }
        }
        ::_exit(status);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The folders of the default network that are the network's own, not a volume's contents,
// and how far each is kept to its owner: what anyone else may not do with it.
inline std::vector<std::pair<std::string, int>> networkFolders(const tvctest::SimNet& net) {
    const std::string network = net.networkDirectory();
    std::vector<std::pair<std::string, int>> folders = {
        {network, 022}, {network + "/volumes", 022}, {network + "/salvage", 022}};
    for (const std::string area : {"/volumes/", "/salvage/"})
        for (const std::string server : {"FS1", "FS2"})
            folders.push_back({network + area + server, 022});
    for (const std::string volume : {"FS1/SYS", "FS1/DATA", "FS2/SYS"})
        folders.insert(folders.end(), {{network + "/volumes/" + volume, 022},
                                       {network + "/salvage/" + volume, 022},
                                       {network + "/salvage/" + volume + "/salvaging", 077}});
    return folders;
}

// Turns the default network into a first-schema network that a user made under umask 0:
// every file and folder is the user's, the database readable, the folders and the other files
// (the volumes' and the kept bytes) writable by all.
inline void makeFirstSchemaOfUserUnderUmask0(tvctest::SimNet& net, uid_t user) {
    for (const auto& folder : networkFolders(net))
        std::filesystem::create_directories(folder.first);
    net.makeFirstSchema();
    ASSERT_EQ(::chmod(net.root().c_str(), 0755), 0);
    const std::string network = net.networkDirectory();
    ASSERT_EQ(::lchown(network.c_str(), user, user), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(network)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), user, user), 0) << entry.path();
        if (entry.is_directory()) {
            ASSERT_EQ(::chmod(entry.path().c_str(), 0777), 0) << entry.path();
        } else if (entry.is_regular_file() && entry.path().filename().string().rfind("network.db", 0) != 0) {
            ASSERT_EQ(::chmod(entry.path().c_str(), 0666), 0) << entry.path();
        }
    }
    ASSERT_EQ(::chmod(network.c_str(), 0777), 0);
}

// Gives the fixture's network, as it was made, to the user, as if that user had made it.
inline void giveNetworkTo(tvctest::SimNet& net, uid_t user) {
    ASSERT_EQ(::chmod(net.root().c_str(), 0755), 0);
    const std::string network = net.networkDirectory();
    ASSERT_EQ(::lchown(network.c_str(), user, user), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(network))
        ASSERT_EQ(::lchown(entry.path().c_str(), user, user), 0) << entry.path();
}

// What the sqlite3 shell reads of a network, without the store, which would change it.
inline std::string schemaStamp(const std::string& database) {
    return tvctest::SimNet::run("/usr/bin/sqlite3",
                                {database, "SELECT value FROM settings WHERE key = 'schema_version';"})
        .out;
}

} // namespace networkowners
