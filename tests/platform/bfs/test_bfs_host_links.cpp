#include "../bcp/bcpTestHelpers.h"
#include "BCP.h"
#include "BRSdk.h"
#include "absRights.h"
#include "bfsErrorCodes.h"
#include "bfsTestHelpers.h"
#include "simnetFixture.h"
#include "tvcBusyWait.h"
#include "tvcDirectory.h"

#include <gtest/gtest.h>

#include <iostream>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using bcptest::codeOf;
using bfstest::killStopped;
using bfstest::resumeStopped;
using bfstest::runUntilStopped;
using bfstest::salvageAreaElsewhere;
using bfstest::TmpfsDir;

// Alice owns home/alice (every right) and may read public; bob's folder beside hers is
// none of hers. admin may do anything anywhere.
const char* const kHomesNetwork = R"JSON({
  "crypt_cost": 1,
  "trees": [ { "name": "ACME", "objects": [
      { "name": "Acme", "class": "Organization" },
      { "name": "alice.Acme", "class": "User", "password": "alice-pw" },
      { "name": "bob.Acme", "class": "User", "password": "bob-pw" },
      { "name": "admin.Acme", "class": "User", "password": "admin-pw" } ] } ],
  "servers": [ { "name": "FS1", "tree": "ACME", "volumes": [
      { "name": "SYS", "number": 0 },
      { "name": "DATA", "number": 1,
        "files": [
          { "path": "public/readme.txt", "content": "Read me" },
          { "path": "home/alice/mine.txt", "content": "alice's" },
          { "path": "home/alice/own", "directory": true },
          { "path": "home/alice/own/secret.txt", "content": "alice secret!", "owner": "alice.Acme" },
          { "path": "home/bob/secret.txt", "content": "bob's" },
          { "path": "home/bob/projects", "directory": true } ],
        "deleted": [
          { "path": "home/alice/gone.txt", "content": "alice's old" },
          { "path": "home/alice/gone2.txt", "content": "alice's older" },
          { "path": "home/bob/gone.txt", "content": "bob's old" },
          { "path": "home/bob/gone2.txt", "content": "bob's older" },
          { "path": "home/alice/own/old.txt", "content": "own old" } ],
        "trustees": [ { "path": "public", "object": "alice.Acme", "rights": "RF" },
                      { "path": "home/alice", "object": "alice.Acme", "rights": "SRWCEMFA" },
                      { "path": "home/bob", "object": "bob.Acme", "rights": "SRWCEMFA" },
                      { "path": "", "object": "admin.Acme", "rights": "S" } ] } ] } ]
})JSON";

BCP::bcpConnection2& loggedIn(BCP::bcpConnection2& connection, const char* user, const char* password) {
    connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
    connection.LoginToFileServer(user, password);
    return connection;
}

// A path of the volume reaches as far as the folder a link of the host leads to, and no
// further: every call that takes a path answers for the place the path leads to (its
// rights, its records, its files, and a change lands there), and a path that leads out of
// the volume, or beside it into a folder whose name merely begins like the volume's, is
// no path of the volume at all.
TEST(HostLinks, everyCallThatTakesAPathAnswersForWhereItLeads) {
    struct Link {
        const char* path;    // in the volume, as alice names it
        const char* target;  // the link's text; "@" stands for a folder outside the network
        const char* leadsTo; // the volume's path it leads to; null: out of the volume
        bool aliceHasRights; // at leadsTo
    };
    const Link links[] = {
        {"home/alice/tobob", "../bob", "home/bob", false},
        {"public/tohome", "../home/alice", "home/alice", true},
        {"home/alice/hop", "../../public/tohome", "home/alice", true},
        {"home/alice/out", "@", nullptr, false},
        {"home/alice/up", "../../..", nullptr, false},
        {"home/alice/todata2", "../../../DATA2", nullptr, false},
        {"home/alice/loop", "loop", nullptr, false},
    };
    for (const Link& link : links) {
        SCOPED_TRACE(link.path);
        tvctest::SimNet net(kHomesNetwork);
        tvctest::TempDir places;
        const std::string volume = net.volumeRoot("FS1", "DATA");
        // A folder beside the volume's own whose name begins with the volume's, and one outside.
        ASSERT_EQ(::mkdir((volume + "2").c_str(), 0755), 0);
        tvctest::writeFile(volume + "2/beside.txt", "beside");
        ASSERT_EQ(::mkdir(places.file("outside").c_str(), 0755), 0);
        tvctest::writeFile(places.file("outside/far.txt"), "far");
        for (const Link& made : links) {
            const std::string target = std::string(made.target) == "@" ? places.file("outside") : made.target;
            ASSERT_EQ(::symlink(target.c_str(), (volume + "/" + made.path).c_str()), 0) << made.path;
        }
        // The deleted files of the place the link leads to (bob's when it leads out), as the
        // supervisor lists them.
        std::list<BFS::tvcDeletedInfo> deleted;
        {
            BCP::bcpConnection2 admin(0, 0);
            BFS::tvcDirectory directory(loggedIn(admin, "admin.Acme", "admin-pw"));
            directory.AllocateTemporary(std::string("DATA:") + (link.leadsTo ? link.leadsTo : "home/bob"));
            deleted = directory.getDeletedFiles(false);
            ASSERT_EQ(deleted.size(), 2u);
            admin.LogoutFromFileServer();
        }
        BCP::bcpConnection2 alice(0, 0);
        loggedIn(alice, "alice.Acme", "alice-pw");

        // Typed in other letters, as the volume's names compare.
        std::string path = std::string("DATA:") + link.path;
        std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::toupper(c); });
        absTrusteeEntry bob;
        bob.setUserName("bob.Acme");
        bob.setRightsMask(absRights::Read);
        absTrusteeEntry self;
        self.setUserName("alice.Acme");
        self.setRightsMask(absRights::AllRights);
        std::vector<std::string> listed;
        std::vector<std::string> folders;
        std::uint16_t rights = 0xFFFF;
        const auto bound = [&](const std::function<void(BFS::tvcDirectory&)>& call) {
            return [&, call] {
                BFS::tvcDirectory directory(alice);
                directory.AllocateTemporary(path);
                call(directory);
            };
        };
        struct Call {
            const char* name;
            bool needsRights; // refused where alice has none
            std::function<void()> run;
        };
        const Call calls[] = {
            {"getNSEntryInfo", true, [&] { BFS::tvcDirectory(alice).getNSEntryInfo(path); }},
            {"getTrusteeEntryList", true, [&] { BFS::tvcDirectory(alice).getTrusteeEntryList(path); }},
            {"getEffectiveRightsByPath", false,
             [&] { rights = BFS::tvcDirectory(alice).getEffectiveRightsByPath(path); }},
            {"GetPathEntry", false, [&] { EXPECT_TRUE(BFS::tvcDirectory(alice).GetPathEntry(path)); }},
            {"getDirEntryList", false, bound([&](BFS::tvcDirectory& d) {
                 for (const BFS::tvcNSEntryInfo& entry : d.getDirEntryList(true, true))
                     listed.push_back(entry.getEntryName());
             })},
            {"getDirectoryList", false, bound([&](BFS::tvcDirectory& d) {
                 for (const absDirectory& folder : d.getDirectoryList())
                     folders.push_back(folder.getDirectoryName());
             })},
            {"getDeletedFiles", true,
             bound([&](BFS::tvcDirectory& d) { EXPECT_EQ(d.getDeletedFiles(false).size(), 2u); })},
            {"getDirSpaceLimit", true, bound([&](BFS::tvcDirectory& d) { d.getDirSpaceLimit(); })},
            {"setDirSpaceLimit", true,
             bound([&](BFS::tvcDirectory& d) { d.setDirSpaceLimit(absSpaceRestriction::limitedTo(1000)); })},
            {"setTrusteeEntryList", true,
             [&] {
                 BFS::tvcDirectory(alice).setTrusteeEntryList(path, {self, bob});
             }},
            {"modifyInheritedRightsMask", true,
             [&] { BFS::tvcDirectory(alice).modifyInheritedRightsMask(path, absRights::Read); }},
            {"modifyMaximumRightsMask", true,
             [&] { BFS::tvcDirectory(alice).modifyMaximumRightsMask(path, absRights::Read); }},
            {"modifyNSEntryAttributes", true, [&] { BFS::tvcDirectory(alice).modifyNSEntryAttributes(path, 0x20); }},
            {"PurgeDeletedFile", true, bound([&](BFS::tvcDirectory& d) { d.PurgeDeletedFile(deleted.front()); })},
            {"RecoverDeletedFile", true,
             bound([&](BFS::tvcDirectory& d) { d.RecoverDeletedFile(deleted.back(), "back.txt"); })},
            {"BRSetDriveBase2", true,
             [&] {
                 const int code = BRSetDriveBase2(places.file("G").c_str(), alice.getConnHandle(), 0, path.c_str(), 0);
                 if (code != 0)
                     throw bcpException("BRSetDriveBase2 refused", code, __FILE__, __LINE__, "");
             }},
        };
        for (const Call& call : calls) {
            const int expected = !link.leadsTo                              ? BFS::INVALID_PATH
                                 : call.needsRights && !link.aliceHasRights ? BFS::NO_RIGHTS
                                                                            : 0;
            EXPECT_EQ(codeOf(call.run), expected) << call.name;
        }
        if (!link.leadsTo) {
            EXPECT_FALSE(tvctest::pathExists(places.file("G")));
            continue;
        }
        const std::string leadsTo = link.leadsTo;
        // What was read is the place's own.
        EXPECT_EQ(rights, link.aliceHasRights ? absRights::AllRights : 0);
        const std::vector<std::string> expectedListing =
            leadsTo == "home/bob" ? std::vector<std::string>{"projects", "secret.txt"}
                                  : std::vector<std::string>{"hop", "mine.txt", "own", "tobob"};
        // (Alice's own folder holds links that lead out too: they are not listed, as files or folders.)
        EXPECT_EQ(listed, expectedListing);
        const std::vector<std::string> expectedFolders = leadsTo == "home/bob"
                                                             ? std::vector<std::string>{"projects"}
                                                             : std::vector<std::string>{"hop", "own", "tobob"};
        EXPECT_EQ(folders, expectedFolders);
        simnet::Store& store = net.store();
        const auto rows = [&](const char* table, const std::string& at) {
            return store.scalar(std::string("SELECT count(*) FROM ") + table + " WHERE path = ?1", {at}).integer();
        };
        for (const char* table : {"entries", "trustees", "inherited_rights_masks", "dir_space_limits"})
            EXPECT_EQ(rows(table, link.path), 0) << "nothing is stored under the link's own path: " << table;
        if (!link.aliceHasRights) {
            EXPECT_EQ(rows("trustees", leadsTo), 1) << "bob's trustees stay";
            EXPECT_EQ(store.scalar("SELECT count(*) FROM deleted_files WHERE directory = ?1", {leadsTo}).integer(), 2);
            EXPECT_FALSE(tvctest::pathExists(places.file("G")));
            continue;
        }
        // The changes landed where the link leads.
        EXPECT_EQ(rows("trustees", leadsTo), 2);
        EXPECT_EQ(rows("inherited_rights_masks", leadsTo), 1);
        EXPECT_EQ(rows("dir_space_limits", leadsTo), 1);
        EXPECT_EQ(store.scalar("SELECT attributes FROM entries WHERE path = ?1", {leadsTo}).integer(), 0x20);
        EXPECT_EQ(store.scalar("SELECT count(*) FROM deleted_files WHERE directory = ?1", {leadsTo}).integer(), 0);
        EXPECT_EQ(tvctest::readFile(volume + "/" + leadsTo + "/back.txt"), "alice's older");
        EXPECT_EQ(tvctest::readFile(places.file("G") + "/mine.txt"), "alice's");
    }
}

// A handle bound to a folder stays bound to that folder: when the folder is put aside for a
// link of the host after the binding, the handle's path leads elsewhere, and nothing is read
// from or written to the place it now leads to.
TEST(HostLinks, aBoundFolderPutAsideForALinkIsGoneForItsHandle) {
    tvctest::SimNet net(kHomesNetwork);
    const std::string volume = net.volumeRoot("FS1", "DATA");
    BCP::bcpConnection2 alice(0, 0);
    BFS::tvcDirectory directory(loggedIn(alice, "alice.Acme", "alice-pw"));
    directory.AllocateTemporary("DATA:home/alice/own");
    const std::list<BFS::tvcDeletedInfo> deleted = directory.getDeletedFiles(false);
    ASSERT_EQ(deleted.size(), 1u);
    ASSERT_EQ(::rename((volume + "/home/alice/own").c_str(), (volume + "/home/alice/aside").c_str()), 0);
    ASSERT_EQ(::symlink("../bob", (volume + "/home/alice/own").c_str()), 0);

    EXPECT_EQ(codeOf([&] { directory.RecoverDeletedFile(deleted.front(), ""); }), BFS::INVALID_PATH);
    EXPECT_EQ(codeOf([&] { directory.getDirEntryList(true, true); }), BFS::INVALID_PATH);
    EXPECT_EQ(codeOf([&] { directory.getDirectoryList(); }), BFS::INVALID_PATH);
    EXPECT_EQ(codeOf([&] { directory.setDirSpaceLimit(absSpaceRestriction::limitedTo(1)); }), BFS::INVALID_PATH);
    EXPECT_FALSE(tvctest::pathExists(volume + "/home/bob/old.txt"));
    EXPECT_EQ(net.store().scalar("SELECT count(*) FROM dir_space_limits").integer(), 0);
    EXPECT_EQ(net.store().scalar("SELECT count(*) FROM deleted_files WHERE name = 'old.txt'").integer(), 1);
}

// What a user's files take is what lies at their own paths: a file reached through a link of
// the host is another entry's, or none of the volume's.
TEST(HostLinks, aUsersFilesAreCountedWhereTheyAre) {
    tvctest::SimNet net(kHomesNetwork);
    const std::string volume = net.volumeRoot("FS1", "DATA");
    BCP::bcpConnection2 alice(0, 0);
    BFS::tvcDirectory directory(loggedIn(alice, "alice.Acme", "alice-pw"));
    const auto aliceId = static_cast<std::uint32_t>(bcptest::objectId(net.store(), "alice.Acme"));
    EXPECT_EQ(directory.getUserSpaceRestriction(1, aliceId).getCurrInKb(), 13 / 1024.0);
    ASSERT_EQ(::rename((volume + "/home/alice/own").c_str(), (volume + "/home/alice/aside").c_str()), 0);
    ASSERT_EQ(::symlink("../bob", (volume + "/home/alice/own").c_str()), 0);
    EXPECT_EQ(directory.getUserSpaceRestriction(1, aliceId).getCurrInKb(), 0.0) << "bob's secret.txt is not hers";
}

// The homes network with count more deleted files of alice's in home/alice: d0.txt holding
// "kept 0" and so on.
std::string homesWithDeleted(int count) {
    std::string files;
    for (int i = 0; i < count; ++i)
        files += R"({ "path": "home/alice/d)" + std::to_string(i) + R"(.txt", "content": "kept )" + std::to_string(i) +
                 R"(" }, )";
    std::string network = kHomesNetwork;
    const std::string list = R"("deleted": [)";
    network.insert(network.find(list) + list.size(), files);
    return network;
}

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

bool isLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Each salvage of alice's either lands in the folder whose rights it judged, or fails: a host
// folder exchanged for a link to another user's folder (RENAME_EXCHANGE) over and over while
// she salvages never gets her files, and every file the network enters is where its entry
// says. Also where the salvage area lies on another file system, so the bytes are copied.
TEST(HostLinks, aSalvageRacingAFolderSwappedForALinkLandsInTheFolderItChecked) {
    constexpr int kFiles = 150;
    for (const bool otherFileSystem : {false, true}) {
        SCOPED_TRACE(otherFileSystem ? "salvage area on another file system" : "salvage area beside the volume");
        tvctest::SimNet net(homesWithDeleted(kFiles));
        const TmpfsDir tmpfs;
        if (otherFileSystem && !salvageAreaElsewhere(net, tmpfs)) {
            std::cout << "/dev/shm is no file system of its own here: the copy is not raced\n";
            continue;
        }
        const std::string volume = net.volumeRoot("FS1", "DATA");
        const std::string home = volume + "/home/alice";
        const std::string link = volume + "/home/alink";
        ASSERT_EQ(::symlink("bob", link.c_str()), 0);
        const std::set<std::string> bobsNames = namesIn(volume + "/home/bob");
        const long long bobsEntries =
            net.store().scalar("SELECT count(*) FROM entries WHERE path LIKE 'home/bob/%'").integer();
        BCP::bcpConnection2 alice(0, 0);
        BFS::tvcDirectory directory(loggedIn(alice, "alice.Acme", "alice-pw"));
        directory.AllocateTemporary("DATA:home/alice");
        const std::list<BFS::tvcDeletedInfo> deleted = directory.getDeletedFiles(false);
        ASSERT_EQ(deleted.size(), kFiles + 2u);
        std::map<std::string, std::string> bytes = {{"gone.txt", "alice's old"}, {"gone2.txt", "alice's older"}};
        for (int i = 0; i < kFiles; ++i)
            bytes["d" + std::to_string(i) + ".txt"] = "kept " + std::to_string(i);

        const pid_t swapper = ::fork();
        ASSERT_GE(swapper, 0);
        if (swapper == 0) {
            for (int i = 0; i < 5000000; ++i)
                ::renameat2(AT_FDCWD, home.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
            ::_exit(0);
        }
        int salvaged = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // A salvage refused while the link is in the way is tried again, a few times.
        for (const BFS::tvcDeletedInfo& file : deleted)
            for (int attempt = 0; attempt < 8 && std::chrono::steady_clock::now() < deadline; ++attempt)
                if (codeOf([&] { directory.RecoverDeletedFile(file, ""); }) == 0) {
                    ++salvaged;
                    break;
                }
        ::kill(swapper, SIGKILL);
        ASSERT_EQ(::waitpid(swapper, nullptr, 0), swapper);
        if (isLink(home)) {
            ASSERT_EQ(::renameat2(AT_FDCWD, home.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE), 0);
        }
        ASSERT_FALSE(isLink(home));
        std::cout << salvaged << " of " << deleted.size() << " salvages went through while the folder was swapped\n";
        EXPECT_GT(salvaged, 0);

        EXPECT_EQ(namesIn(volume + "/home/bob"), bobsNames) << "a salvage of alice's landed in bob's folder";
        simnet::Store& store = net.store();
        for (const BFS::tvcDeletedInfo& file : deleted) {
            SCOPED_TRACE(file.getFileName());
            const std::string restored = home + "/" + file.getFileName();
            const bool stillDeleted =
                store.scalar("SELECT count(*) FROM deleted_files WHERE id = ?1", {file.getSequence()}).integer() == 1;
            const long long entries =
                store.scalar("SELECT count(*) FROM entries WHERE path = ?1", {"home/alice/" + file.getFileName()})
                    .integer();
            if (stillDeleted) {
                EXPECT_FALSE(tvctest::pathExists(restored));
                EXPECT_EQ(entries, 0);
                EXPECT_EQ(tvctest::readFile(store.salvagePath("FS1", "DATA", file.getSequence())),
                          bytes[file.getFileName()]);
            } else {
                EXPECT_EQ(entries, 1);
                EXPECT_EQ(tvctest::readFile(restored), bytes[file.getFileName()]) << "an entry without its file";
            }
        }
        EXPECT_EQ(store.scalar("SELECT count(*) FROM entries WHERE path LIKE 'home/bob/%'").integer(), bobsEntries);
    }
}

// A salvage stopped at a step while a folder on its way is exchanged for a link.
struct SwapCase {
    const char* point;
    bool otherFileSystem;
    const char* swapped = "home/alice"; // exchanged for a link beside it,
    const char* linkText = "bob";       // which says this
    const char* leadsTo = "home/bob";   // so alice's folder's path leads here meanwhile
};

// Alice's salvage of home/alice/gone.txt in a child process, stopped at point; the child's id.
pid_t salvageGoneStoppedAt(const char* point) {
    return runUntilStopped([point] {
        BCP::bcpConnection2 alice(0, 0);
        BFS::tvcDirectory directory(loggedIn(alice, "alice.Acme", "alice-pw"));
        directory.AllocateTemporary("DATA:home/alice");
        for (const BFS::tvcDeletedInfo& file : directory.getDeletedFiles(false))
            if (file.getFileName() == "gone.txt") {
                ::setenv("TVC_STOP_AT", point, 1);
                directory.RecoverDeletedFile(file, "");
            }
    });
}

// The same at each step between the check and the changes: the folder (or one on its way) is
// exchanged for a link to another folder after the salvage has checked it and said in its
// journal what it makes, before the bytes move, while they are copied, or before their times are
// set. The file lands in the folder that was checked, with the record's times (at its name again
// once the folder is back), and nothing lands where the path leads meanwhile.
TEST(HostLinks, aFolderSwappedForALinkAfterTheSalvagesCheckStillGetsTheFile) {
    for (const SwapCase& c :
         {SwapCase{"salvage-moving", false}, SwapCase{"salvage-moved", false}, SwapCase{"salvage-moving", true},
          SwapCase{"salvage-copying", true}, SwapCase{"salvage-moved", true},
          SwapCase{"salvage-moving", false, "home", "other", "other/alice"}}) {
        SCOPED_TRACE(std::string(c.point) + (c.otherFileSystem ? ", salvage area on another file system" : "") + ", " +
                     c.swapped + " swapped");
        tvctest::SimNet net(kHomesNetwork);
        const TmpfsDir tmpfs;
        if (c.otherFileSystem && !salvageAreaElsewhere(net, tmpfs)) {
            std::cout << "/dev/shm is no file system of its own here: the copy is not tried\n";
            continue;
        }
        const std::string volume = net.volumeRoot("FS1", "DATA");
        const std::string home = volume + "/home/alice";
        const std::string swapped = volume + "/" + c.swapped;
        const std::string link = swapped + "-link";
        std::filesystem::create_directories(volume + "/other/alice");
        ASSERT_EQ(::symlink(c.linkText, link.c_str()), 0);
        const std::set<std::string> theirNames = namesIn(volume + "/" + c.leadsTo);
        const long long modified = 1600000000;
        net.store().exec("UPDATE deleted_files SET modified = ?1 WHERE directory = 'home/alice' AND name = 'gone.txt'",
                         {modified});

        const pid_t child = salvageGoneStoppedAt(c.point);
        ASSERT_GT(child, 0) << "the salvage ended before the step";
        ASSERT_EQ(::renameat2(AT_FDCWD, swapped.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE), 0);
        const int status = resumeStopped(child);
        ASSERT_EQ(::renameat2(AT_FDCWD, swapped.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE), 0);

        EXPECT_EQ(status, 0);
        EXPECT_EQ(namesIn(volume + "/" + c.leadsTo), theirNames) << "the salvage landed in " << c.leadsTo;
        EXPECT_EQ(tvctest::readFile(home + "/gone.txt"), "alice's old");
        struct stat info {};
        EXPECT_EQ(::lstat((home + "/gone.txt").c_str(), &info), 0);
        EXPECT_EQ(info.st_mtime, modified) << "the record's times went elsewhere";
        EXPECT_EQ(net.store().scalar("SELECT count(*) FROM entries WHERE path = 'home/alice/gone.txt'").integer(), 1);
        EXPECT_EQ(net.store().scalar("SELECT count(*) FROM deleted_files WHERE name = 'gone.txt'").integer(), 1)
            << "bob's own deleted gone.txt stays";
    }
}

// A salvage whose record's change fails once the bytes are in the folder takes them back from
// the folder it filled, whatever the folder's path leads to by then: with alice's folder
// exchanged for a link to bob's meanwhile, bob's file of the same name stays his and where it
// is, and alice's bytes go back to the salvage area. Also where the bytes were copied.
TEST(HostLinks, aSalvageUndoneOnceItsFolderIsSwappedForALinkTakesBackItsOwnBytes) {
    for (const bool otherFileSystem : {false, true}) {
        SCOPED_TRACE(otherFileSystem ? "salvage area on another file system" : "salvage area beside the volume");
        tvctest::SimNet net(kHomesNetwork);
        const TmpfsDir tmpfs;
        if (otherFileSystem && !salvageAreaElsewhere(net, tmpfs)) {
            std::cout << "/dev/shm is no file system of its own here: the copy is not tried\n";
            continue;
        }
        const std::string volume = net.volumeRoot("FS1", "DATA");
        const std::string home = volume + "/home/alice";
        const std::string link = home + "-link";
        ASSERT_EQ(::symlink("bob", link.c_str()), 0);
        tvctest::writeFile(volume + "/home/bob/gone.txt", "bob's live");
        const std::int64_t id =
            net.store()
                .scalar("SELECT id FROM deleted_files WHERE directory = 'home/alice' AND name = 'gone.txt'")
                .integer();
        // The record's change is refused once the bytes are in the folder.
        net.store().execScript("CREATE TRIGGER test_refuse BEFORE INSERT ON entries WHEN NEW.path = "
                               "'home/alice/gone.txt' BEGIN SELECT RAISE(ABORT, 'refused'); END;");

        const pid_t child = salvageGoneStoppedAt("salvage-moved");
        ASSERT_GT(child, 0) << "the salvage ended before the step";
        ASSERT_EQ(::renameat2(AT_FDCWD, home.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE), 0);
        const int status = resumeStopped(child);
        ASSERT_EQ(::renameat2(AT_FDCWD, home.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE), 0);

        EXPECT_EQ(status, 2) << "the refused change did not reach the caller";
        EXPECT_EQ(tvctest::readFile(volume + "/home/bob/gone.txt"), "bob's live");
        EXPECT_EQ(tvctest::readFile(net.store().salvagePath("FS1", "DATA", id)), "alice's old");
        EXPECT_FALSE(tvctest::pathExists(home + "/gone.txt"));
        EXPECT_EQ(net.store().scalar("SELECT count(*) FROM deleted_files WHERE id = ?1", {id}).integer(), 1);
    }
}

// The journals of a volume that still say what a salvage makes: regular files under a name
// without a dot (one set aside has one) whose text does not start with NUL.
int saidJournals(const std::string& folder) {
    int said = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.find('.') == std::string::npos) {
            const std::string text = tvctest::readFile(entry.path().string());
            said += !text.empty() && text.front() != '\0';
        }
    }
    return said;
}

// A salvage killed in alice's folder while that folder (or one on its way) is exchanged for a
// link to another folder: the next settling cannot reach the folder the salvage filled without
// following the link, so it cannot tell whether the bytes arrived and leaves the journal as it
// is, with nothing changed. Once the folder is back, a listing settles the salvage: as arrived
// once the bytes moved (the entry, the file and its times, the record gone), as never arrived
// while they were still copied (the kept bytes back at their name, the half-made copy gone).
TEST(HostLinks, aKilledSalvageWhoseFolderIsSwappedForALinkIsSettledOnceTheFolderIsBack) {
    for (const SwapCase& c :
         {SwapCase{"salvage-moved", false}, SwapCase{"salvage-moved", true},
          SwapCase{"salvage-moved", false, "home", "other", "other/alice"}, SwapCase{"salvage-copying", true}}) {
        const bool arrived = std::string(c.point) == "salvage-moved";
        SCOPED_TRACE(std::string(c.point) + (c.otherFileSystem ? ", salvage area on another file system" : "") + ", " +
                     c.swapped + " swapped");
        tvctest::SimNet net(kHomesNetwork);
        const TmpfsDir tmpfs;
        if (c.otherFileSystem && !salvageAreaElsewhere(net, tmpfs)) {
            std::cout << "/dev/shm is no file system of its own here: the copy is not tried\n";
            continue;
        }
        // A copy made under a name of its own, which a kill leaves half made in the folder.
        const tvctest::ScopedEnv noUnnamedFiles("TVC_NO_UNNAMED_FILES", "1");
        simnet::Store& store = net.store();
        const std::string volume = net.volumeRoot("FS1", "DATA");
        const std::string home = volume + "/home/alice";
        const std::string swapped = volume + "/" + c.swapped;
        const std::string link = swapped + "-link";
        std::filesystem::create_directories(volume + "/other/alice");
        ASSERT_EQ(::symlink(c.linkText, link.c_str()), 0);
        const std::string journals = store.salvageRoot("FS1", "DATA") + "/salvaging";
        const std::set<std::string> homeNames = namesIn(home);
        const std::set<std::string> theirNames = namesIn(volume + "/" + c.leadsTo);
        const long long modified = 1600000000;
        store.exec("UPDATE deleted_files SET modified = ?1 WHERE directory = 'home/alice' AND name = 'gone.txt'",
                   {modified});
        const std::int64_t id =
            store.scalar("SELECT id FROM deleted_files WHERE directory = 'home/alice' AND name = 'gone.txt'").integer();
        const std::string kept = store.salvagePath("FS1", "DATA", id);
        const auto listAs = [](const char* path) {
            BCP::bcpConnection2 alice(0, 0);
            BFS::tvcDirectory directory(loggedIn(alice, "alice.Acme", "alice-pw"));
            directory.AllocateTemporary(path);
            return directory.getDeletedFiles(false).size();
        };

        const pid_t child = salvageGoneStoppedAt(c.point);
        ASSERT_GT(child, 0) << "the salvage ended before the step";
        killStopped(child);
        ASSERT_EQ(saidJournals(journals), 1);
        const std::set<std::string> leftByTheKill = namesIn(home);
        ASSERT_NE(leftByTheKill, homeNames) << "the kill left nothing in the folder to settle";
        ASSERT_EQ(::renameat2(AT_FDCWD, swapped.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE), 0);

        // Alice's folder now stands at the link's name, and its own name leads elsewhere. A
        // listing of a folder she still reaches settles the volume.
        EXPECT_NO_THROW(listAs("DATA:public"));
        EXPECT_EQ(saidJournals(journals), 1) << "the journal was judged without its folder";
        const std::string hidden = link + (std::string(c.swapped) == "home" ? "/alice" : "");
        EXPECT_EQ(namesIn(hidden), leftByTheKill) << "the settling changed the folder it could not reach";
        EXPECT_EQ(namesIn(volume + "/" + c.leadsTo), theirNames);
        EXPECT_EQ(store.scalar("SELECT count(*) FROM deleted_files WHERE id = ?1", {id}).integer(), 1);
        EXPECT_EQ(store.scalar("SELECT count(*) FROM entries WHERE path = 'home/alice/gone.txt'").integer(), 0);

        ASSERT_EQ(::renameat2(AT_FDCWD, swapped.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE), 0);
        EXPECT_NO_THROW(EXPECT_EQ(listAs("DATA:home/alice"), arrived ? 1u : 2u));
        EXPECT_EQ(saidJournals(journals), 0);
        EXPECT_EQ(namesIn(volume + "/" + c.leadsTo), theirNames);
        EXPECT_EQ(store.scalar("SELECT count(*) FROM deleted_files WHERE id = ?1", {id}).integer(), arrived ? 0 : 1);
        EXPECT_EQ(store.scalar("SELECT count(*) FROM entries WHERE path = 'home/alice/gone.txt'").integer(),
                  arrived ? 1 : 0);
        EXPECT_FALSE(tvctest::pathExists(kept + ".copying"));
        if (arrived) {
            EXPECT_FALSE(tvctest::pathExists(kept));
            EXPECT_EQ(tvctest::readFile(home + "/gone.txt"), "alice's old");
            struct stat info {};
            EXPECT_EQ(::lstat((home + "/gone.txt").c_str(), &info), 0);
            EXPECT_EQ(info.st_mtime, modified);
        } else {
            EXPECT_EQ(tvctest::readFile(kept), "alice's old");
            EXPECT_EQ(namesIn(home), homeNames) << "the half-made copy stayed";
        }
    }
}

// A right taken from alice while one of her changes of rights, attributes or limits stands
// between its check and its change is never used: either the change is made before the right
// is taken, or the call fails. (Without that, she could give herself back the trustee just
// taken from her.)
TEST(HostLinks, aRightTakenBetweenAChangesCheckAndTheChangeIsNotUsed) {
    absTrusteeEntry self;
    self.setUserName("alice.Acme");
    self.setRightsMask(absRights::AllRights);
    const std::string path = "DATA:home/alice";
    const std::pair<const char*, std::function<void(BFS::tvcDirectory&)>> calls[] = {
        {"setTrusteeEntryList", [&](BFS::tvcDirectory& d) { d.setTrusteeEntryList(path, {self}); }},
        {"modifyInheritedRightsMask",
         [&](BFS::tvcDirectory& d) { d.modifyInheritedRightsMask(path, absRights::Read); }},
        {"modifyMaximumRightsMask", [&](BFS::tvcDirectory& d) { d.modifyMaximumRightsMask(path, absRights::Read); }},
        {"modifyNSEntryAttributes", [&](BFS::tvcDirectory& d) { d.modifyNSEntryAttributes(path, 0x20); }},
        {"setDirSpaceLimit",
         [&](BFS::tvcDirectory& d) {
             d.AllocateTemporary(path);
             d.setDirSpaceLimit(absSpaceRestriction::limitedTo(1000));
         }},
        {"removeDirSpaceLimit",
         [&](BFS::tvcDirectory& d) {
             d.AllocateTemporary(path);
             d.removeDirSpaceLimit();
         }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        tvctest::SimNet net(kHomesNetwork);
        const pid_t child = runUntilStopped([&] {
            BCP::bcpConnection2 alice(0, 0);
            BFS::tvcDirectory directory(loggedIn(alice, "alice.Acme", "alice-pw"));
            ::setenv("TVC_STOP_AT", "rights-checked", 1);
            // Refused: 1, told apart from any other failure (2).
            if (codeOf([&] { call(directory); }) != 0)
                ::_exit(1);
        });
        ASSERT_GT(child, 0) << "the call ended before its check was done";
        // The supervisor takes alice's trustee of her folder, or finds the network busy with her change.
        bool taken = false;
        {
            tvctest::GiveUpAtOnce hook;
            simnet::Store& store = net.store();
            taken = codeOf([&] {
                        store.exec("DELETE FROM trustees WHERE path = 'home/alice' AND object_id = ?1",
                                   {bcptest::objectId(store, "alice.Acme")});
                    }) == 0;
        }
        const int status = resumeStopped(child);
        ASSERT_GE(status, 0);
        EXPECT_FALSE(taken && status == 0) << "the change was made after the right it was checked for was taken";
        EXPECT_NE(status, 2);
    }
}

} // namespace
