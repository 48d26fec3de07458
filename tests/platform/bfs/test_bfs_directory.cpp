#include "BCP.h"
#include "absRights.h"
#include "bfsErrorCodes.h"
#include "bfsTestHelpers.h"
#include "deletedFilesNetwork.h"
#include "simnetFixture.h"
#include "tvcAttributes.h"
#include "tvcBusyWait.h"
#include "tvcDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <pwd.h>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using bfstest::killStopped;
using bfstest::resumeStopped;
using bfstest::runUntilStopped;
using bfstest::salvageAreaElsewhere;
using bfstest::TmpfsDir;

template <class F> int codeOf(F call) {
    try {
        call();
    } catch (const bcpException& e) {
        return e.getCode() & 0xFFFF;
    }
    return 0;
}

std::vector<std::string> namesOf(const std::list<BFS::tvcDeletedInfo>& files) {
    std::vector<std::string> names;
    for (const auto& file : files)
        names.push_back(file.getFileName());
    return names;
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

class BfsDirectory : public ::testing::Test {
protected:
    BfsDirectory() : m_net(tvctest::kDeletedFilesNetwork) {
        m_connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
        m_connection.LoginToFileServer("alice.Acme", "alice-pw");
    }

    BFS::tvcDeletedInfo deleted(const std::string& directory, const std::string& name) {
        BFS::tvcDirectory dir(m_connection);
        dir.AllocateTemporary(directory, 0);
        for (const auto& file : dir.getDeletedFiles(false))
            if (file.getFileName() == name)
                return file;
        ADD_FAILURE() << name << " is not listed in " << directory;
        return {};
    }
    long long deletedRows(const std::string& name) {
        return m_net.store().scalar("SELECT COUNT(*) FROM deleted_files WHERE name = ?1", {name}).integer();
    }
    std::string volumeFile(const std::string& path) const { return m_net.volumeRoot("FS1", "DATA") + "/" + path; }
    // Salvages docs/a.txt, makes the change, then salvages docs/alpha/b.txt with the same
    // directory object: the second salvage's failure code, 0 when it worked.
    int secondSalvageAfter(const std::function<void()>& change) {
        const BFS::tvcDeletedInfo first = deleted("DATA:docs", "a.txt");
        const BFS::tvcDeletedInfo second = deleted("DATA:docs/alpha", "b.txt");
        BFS::tvcDirectory dir(m_connection);
        dir.AllocateTemporary("DATA:docs", 0);
        dir.RecoverDeletedFile(first, "");
        EXPECT_TRUE(exists(volumeFile("docs/a.txt")));
        change();
        dir.AllocateTemporary("DATA:docs/alpha", 0);
        return codeOf([&] { dir.RecoverDeletedFile(second, ""); });
    }

    tvctest::SimNet m_net;
    BCP::bcpConnection2 m_connection{0, 0};
};

TEST_F(BfsDirectory, listsTheDeletedFilesOfTheDirectoryWhateverTheSeparatorsAndCase) {
    for (const std::string path : {"DATA:docs", "DATA:docs\\", "data:/DOCS/", "DATA:\\docs", "DATA:alpha/../docs"}) {
        SCOPED_TRACE(path);
        BFS::tvcDirectory dir(m_connection);
        if (path.find("..") != std::string::npos) {
            EXPECT_EQ(codeOf([&] { dir.AllocateTemporary(path, 0); }), BFS::INVALID_PATH);
            continue;
        }
        dir.AllocateTemporary(path, 0);
        EXPECT_EQ(namesOf(dir.getDeletedFiles(false)), (std::vector<std::string>{"a.txt", "empty.txt", "clash.txt"}));
        EXPECT_EQ(namesOf(dir.getDeletedFiles(true)), (std::vector<std::string>{"a.txt", "clash.txt"}));
    }
}

TEST_F(BfsDirectory, aDeletedFileRecordCarriesWhatTheServerKept) {
    const BFS::tvcDeletedInfo file = deleted("DATA:docs", "a.txt");
    const auto alice = static_cast<std::uint32_t>(
        m_net.store().scalar("SELECT id FROM objects WHERE full_name = 'alice.Acme'").integer());
    EXPECT_EQ(file.getFileSize(), 11);
    EXPECT_EQ(file.getOwnerID(), alice);
    EXPECT_EQ(file.getDeletorID(), alice);
    EXPECT_EQ(file.getDirectory(), "docs");
    EXPECT_EQ(file.getVolumeNumber(), 1);
    EXPECT_EQ(file.getDeletedDateAndTime().toString(), absDateTime::fromTime(1700000000).toString());
    EXPECT_TRUE(file.getDeletedDateAndTime().getDate().isAvailable());
    EXPECT_FALSE(file.getLastArchiveDateAndTime().getDate().isAvailable());
}

TEST_F(BfsDirectory, purgeDropsRecordAndBytesForGood) {
    const BFS::tvcDeletedInfo file = deleted("DATA:docs", "a.txt");
    const std::string bytes = m_net.store().salvagePath("FS1", "DATA", file.getSequence());
    ASSERT_TRUE(exists(bytes));

    BFS::tvcDirectory dir(m_connection);
    dir.AllocateTemporary("DATA:docs", 0);
    dir.PurgeDeletedFile(file);
    EXPECT_EQ(deletedRows("a.txt"), 0);
    EXPECT_FALSE(exists(bytes));
    EXPECT_EQ(namesOf(dir.getDeletedFiles(false)), (std::vector<std::string>{"empty.txt", "clash.txt"}));
    // Gone means gone: a second purge or a salvage of the same record finds nothing.
    EXPECT_EQ(codeOf([&] { dir.PurgeDeletedFile(file); }), BFS::INVALID_PATH);
    EXPECT_EQ(codeOf([&] { dir.RecoverDeletedFile(file, ""); }), BFS::INVALID_PATH);
    EXPECT_FALSE(exists(volumeFile("docs/a.txt")));
}

TEST_F(BfsDirectory, aRecordOfAnotherDirectoryIsNotTouched) {
    const BFS::tvcDeletedInfo file = deleted("DATA:docs/alpha", "b.txt");
    BFS::tvcDirectory dir(m_connection);
    dir.AllocateTemporary("DATA:docs", 0);
    EXPECT_EQ(codeOf([&] { dir.PurgeDeletedFile(file); }), BFS::INVALID_PATH);
    EXPECT_EQ(codeOf([&] { dir.RecoverDeletedFile(file, ""); }), BFS::INVALID_PATH);
    EXPECT_EQ(deletedRows("b.txt"), 1);
    EXPECT_FALSE(exists(volumeFile("docs/b.txt")));
}

TEST_F(BfsDirectory, salvageRestoresBytesAndOwnerUnderTheOwnOrANewName) {
    struct Case {
        std::string newName;
        std::string restoredAs;
    };
    for (const Case& c : {Case{"", "a.txt"}, Case{"renamed.txt", "renamed.txt"}, Case{"Zürich.txt", "Zürich.txt"}}) {
        SCOPED_TRACE(c.restoredAs);
        tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
        BCP::bcpConnection2 connection(0, 0);
        connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
        connection.LoginToFileServer("alice.Acme", "alice-pw");
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:docs", 0);
        BFS::tvcDeletedInfo file = dir.getDeletedFiles(false).front();
        ASSERT_EQ(file.getFileName(), "a.txt");
        const std::string bytes = net.store().salvagePath("FS1", "DATA", file.getSequence());

        dir.RecoverDeletedFile(file, c.newName);
        const std::string restored = net.volumeRoot("FS1", "DATA") + "/docs/" + c.restoredAs;
        EXPECT_EQ(tvctest::readFile(restored), "first bytes");
        EXPECT_FALSE(exists(bytes));
        EXPECT_EQ(net.store().scalar("SELECT COUNT(*) FROM deleted_files WHERE name = 'a.txt'").integer(), 0);
        EXPECT_EQ(net.store()
                      .scalar("SELECT e.owner_id = o.id FROM entries e, objects o WHERE o.full_name = 'alice.Acme' "
                              "AND e.path = ?1",
                              {"docs/" + c.restoredAs})
                      .integer(),
                  1);
        EXPECT_TRUE(dir.GetPathEntry("DATA:docs\\" + c.restoredAs));
    }
}

TEST_F(BfsDirectory, salvageOntoATakenNameIsANameClashAndChangesNothing) {
    const BFS::tvcDeletedInfo file = deleted("DATA:docs", "clash.txt");
    BFS::tvcDirectory dir(m_connection);
    dir.AllocateTemporary("DATA:docs", 0);
    // The live name is matched ignoring case, as the server compares names.
    for (const std::string name : {"", "CLASH.TXT", "Beta"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(codeOf([&] { dir.RecoverDeletedFile(file, name); }), BFS::FILE_NAME_EXISTS);
    }
    EXPECT_EQ(tvctest::readFile(volumeFile("docs/clash.txt")), "live");
    EXPECT_EQ(deletedRows("clash.txt"), 1);
    EXPECT_TRUE(exists(m_net.store().salvagePath("FS1", "DATA", file.getSequence())));
}

// A process that has salvaged keeps its journal, said and done, for its next salvage: a
// listing that follows still only reads the network, so it goes on while another process
// holds the network's write lock.
TEST_F(BfsDirectory, aProcessThatHasSalvagedLeavesTheNextCallsReadOnly) {
    const BFS::tvcDeletedInfo file = deleted("DATA:docs", "a.txt");
    BFS::tvcDirectory dir(m_connection);
    dir.AllocateTemporary("DATA:docs", 0);
    dir.RecoverDeletedFile(file, "");

    tvctest::LockHolder holder(m_net.databasePath(), tvctest::LockHolder::WriteLock);
    tvctest::GiveUpAtOnce hook;
    std::vector<std::string> listed;
    EXPECT_EQ(codeOf([&] { listed = namesOf(dir.getDeletedFiles(false)); }), 0);
    EXPECT_EQ(hook.told, 0) << "the listing waited for the write lock";
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "clash.txt"), 1);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "a.txt"), 0);
}

// The kept bytes are what is restored: the file's times come from the record (a record
// without times gives a file new now), and bytes the salvage area lost (or anything but a file
// at their name) fail the salvage without touching the record or the directory.
TEST(BfsDirectorySalvage, theRestoredFileTakesTheRecordsTimesAndLostBytesChangeNothing) {
    struct Case {
        const char* name;
        long long modified; // the record's modification time; 0: none kept
        bool bytesLost;
        bool folderInstead = false; // a folder at their name
    };
    const long long keptFileTime = 1500000000;
    for (const Case& c :
         {Case{"kept time", 1600000000, false}, Case{"no kept time", 0, false}, Case{"bytes lost", 1600000000, true},
          Case{"a folder in place of the bytes", 1600000000, true, true}}) {
        SCOPED_TRACE(c.name);
        tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
        BCP::bcpConnection2 connection(0, 0);
        connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
        connection.LoginToFileServer("alice.Acme", "alice-pw");
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:docs", 0);
        const BFS::tvcDeletedInfo file = dir.getDeletedFiles(false).front();
        ASSERT_EQ(file.getFileName(), "a.txt");
        net.store().exec("UPDATE deleted_files SET modified = ?1, accessed = ?1 WHERE id = ?2",
                         {c.modified, file.getSequence()});
        const std::string bytes = net.store().salvagePath("FS1", "DATA", file.getSequence());
        const timespec old[2] = {{static_cast<time_t>(keptFileTime), 0}, {static_cast<time_t>(keptFileTime), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, bytes.c_str(), old, 0), 0);
        if (c.bytesLost)
            std::filesystem::remove(bytes);
        if (c.folderInstead)
            tvctest::writeFile(bytes + "/inside", "no bytes of a.txt");
        const std::string restored = net.volumeRoot("FS1", "DATA") + "/docs/a.txt";
        const time_t before = std::time(nullptr);

        const int code = codeOf([&] { dir.RecoverDeletedFile(file, ""); });

        if (c.bytesLost) {
            EXPECT_EQ(code, BFS::IO_FAILURE);
            EXPECT_FALSE(exists(restored));
            EXPECT_EQ(net.store().scalar("SELECT COUNT(*) FROM deleted_files WHERE name = 'a.txt'").integer(), 1);
            EXPECT_EQ(net.store().scalar("SELECT COUNT(*) FROM entries WHERE path = 'docs/a.txt'").integer(), 0);
            EXPECT_EQ(exists(bytes + "/inside"), c.folderInstead);
            continue;
        }
        ASSERT_EQ(code, 0);
        EXPECT_EQ(tvctest::readFile(restored), "first bytes");
        struct stat info {};
        ASSERT_EQ(::stat(restored.c_str(), &info), 0);
        if (c.modified != 0)
            EXPECT_EQ(info.st_mtime, c.modified);
        else
            EXPECT_GE(info.st_mtime, before);
    }
}

TEST_F(BfsDirectory, aNewNameMustBeAPlainNameOfTheDirectory) {
    const BFS::tvcDeletedInfo file = deleted("DATA:docs", "a.txt");
    BFS::tvcDirectory dir(m_connection);
    dir.AllocateTemporary("DATA:docs", 0);
    for (const std::string name : {".", "..", "..\\..\\x.txt", "../x.txt", "alpha/x.txt", "SYS:x.txt", "a\\b"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(codeOf([&] { dir.RecoverDeletedFile(file, name); }), BFS::INVALID_NAME);
    }
    EXPECT_EQ(deletedRows("a.txt"), 1);
    EXPECT_FALSE(exists(volumeFile("x.txt")));
    EXPECT_FALSE(exists(volumeFile("docs/alpha/x.txt")));
}

// A link of the host to a folder of the volume is listed as that folder, marked as a link so that
// walks over the subtree pass it by; one that leads out of the volume, or to a file, is not listed.
TEST_F(BfsDirectory, listsSubdirectoriesByNameAndMarksLinks) {
    for (const auto& [path, target] : {std::pair<const char*, const char*>{"docs/up", ".."},
                                       {"docs/toDeep", "alpha/deep"},
                                       {"docs/out", "../.."},
                                       {"docs/toKeep", "alpha/keep.txt"}})
        ASSERT_EQ(::symlink(target, volumeFile(path).c_str()), 0) << path;
    BFS::tvcDirectory dir(m_connection);
    dir.AllocateTemporary("DATA:docs", 0);
    std::vector<std::string> names;
    for (const auto& sub : dir.getDirectoryList())
        names.push_back(sub.getDirectoryName() + (sub.isLink() ? " (link)" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Beta", "toDeep (link)", "up (link)"}));
    dir.AllocateTemporary("DATA:docs/alpha/deep", 0);
    EXPECT_TRUE(dir.getDirectoryList().empty());
    EXPECT_EQ(namesOf(dir.getDeletedFiles(false)), (std::vector<std::string>{"c.txt"}));
}

TEST_F(BfsDirectory, pathEntryExistsTable) {
    struct Case {
        const char* path;
        bool exists;
    };
    BFS::tvcDirectory dir(m_connection);
    for (const Case& c : {Case{"DATA:", true}, Case{"DATA:\\", true}, Case{"DATA:docs\\clash.txt", true},
                          Case{"data:DOCS/CLASH.TXT", true}, Case{"DATA:docs/alpha\\deep", true},
                          Case{"DATA:docs\\a.txt", false}, Case{"DATA:nowhere/x", false}, Case{"SYS:", true}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(dir.GetPathEntry(c.path), c.exists);
    }
    EXPECT_FALSE(dir.isAllocated());
}

// A large folder's names are answered from an index; what another program does in
// the folder shows at the next question all the same.
TEST_F(BfsDirectory, aLargeFolderAnswersWhatAnotherProgramDidAtOnce) {
    std::filesystem::create_directories(volumeFile("big"));
    for (int i = 0; i < 1000; ++i)
        tvctest::writeFile(volumeFile("big/file" + std::to_string(i)), "x");
    BFS::tvcDirectory dir(m_connection);
    const auto inAnotherProgram = [](const std::vector<std::string>& args) {
        ASSERT_EQ(tvctest::SimNet::run("/bin/sh", args).status, 0);
    };
    EXPECT_FALSE(dir.GetPathEntry("DATA:big/NEW.TXT"));
    inAnotherProgram({"-c", "echo x > \"$1\"", "sh", volumeFile("big/new.txt")});
    EXPECT_TRUE(dir.GetPathEntry("DATA:big/NEW.TXT"));
    inAnotherProgram({"-c", "mv \"$1\" \"$2\"", "sh", volumeFile("big/new.txt"), volumeFile("moved.txt")});
    EXPECT_FALSE(dir.GetPathEntry("DATA:big/NEW.TXT"));
    inAnotherProgram({"-c", "mv \"$1\" \"$2\"", "sh", volumeFile("moved.txt"), volumeFile("big/New.Txt")});
    EXPECT_TRUE(dir.GetPathEntry("DATA:big/NEW.TXT"));
    EXPECT_TRUE(dir.GetPathEntry("DATA:BIG/FILE999"));
    // The folder itself replaced by another of the same name.
    std::filesystem::rename(volumeFile("big"), volumeFile("old"));
    std::filesystem::create_directories(volumeFile("big"));
    EXPECT_FALSE(dir.GetPathEntry("DATA:big/FILE999"));
}

TEST_F(BfsDirectory, failuresCarryTheirCodes) {
    struct Case {
        const char* what;
        std::function<void(BFS::tvcDirectory&)> call;
        int code;
    };
    const std::vector<Case> cases = {
        {"list unallocated", [](BFS::tvcDirectory& d) { d.getDeletedFiles(false); }, BFS::INVALID_DIRECTORY_HANDLE},
        {"subdirs unallocated", [](BFS::tvcDirectory& d) { d.getDirectoryList(); }, BFS::INVALID_DIRECTORY_HANDLE},
        {"allocate a file", [](BFS::tvcDirectory& d) { d.AllocateTemporary("DATA:docs/clash.txt", 0); },
         BFS::INVALID_PATH},
        {"allocate a missing dir", [](BFS::tvcDirectory& d) { d.AllocateTemporary("DATA:none", 0); },
         BFS::INVALID_PATH},
        {"unknown volume", [](BFS::tvcDirectory& d) { d.GetPathEntry("VOL9:docs"); }, BFS::INVALID_PATH},
        {"no volume", [](BFS::tvcDirectory& d) { d.GetPathEntry("docs/a.txt"); }, BFS::INVALID_PATH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BFS::tvcDirectory dir(m_connection);
        try {
            c.call(dir);
            ADD_FAILURE() << "no exception";
        } catch (const BFS::tvcDirectory::Exception& e) {
            EXPECT_EQ(e.getCode(), c.code);
        }
        EXPECT_FALSE(dir.isAllocated());
    }
}

TEST_F(BfsDirectory, theConnectionDecidesWhetherAnythingCanBeDone) {
    BFS::tvcDirectory loose;
    EXPECT_EQ(codeOf([&] { loose.AllocateTemporary("DATA:docs", 0); }), BFS::INVALID_CONNECTION);
    loose.setbcpConnection2(&m_connection);
    loose.AllocateTemporary("DATA:docs", 0);
    EXPECT_EQ(loose.getDeletedFiles(false).size(), 3u);

    BCP::bcpConnection2 anonymous(0, 0);
    anonymous.OpenConnByName("FS1", 0x8000, 8, 0x8000);
    m_connection.LogoutFromFileServer();
    BFS::tvcDirectory unauthenticated(anonymous);
    EXPECT_EQ(codeOf([&] { unauthenticated.AllocateTemporary("DATA:docs", 0); }), BFS::NO_RIGHTS);
    EXPECT_EQ(codeOf([&] { loose.getDeletedFiles(false); }), BFS::NO_RIGHTS);
}

// A user's own space restriction on a volume is answered; another user's only to a
// supervisor of the volume.
TEST_F(BfsDirectory, anotherUsersSpaceRestrictionNeedsSupervisor) {
    const auto idOf = [&](const char* name) {
        return static_cast<std::uint32_t>(
            m_net.store().scalar("SELECT id FROM objects WHERE full_name = ?1", {std::string(name)}).integer());
    };
    BFS::tvcDirectory dir(m_connection);
    EXPECT_EQ(codeOf([&] { dir.getUserSpaceRestriction(1, idOf("alice.Acme")); }), 0);
    EXPECT_EQ(codeOf([&] { dir.getUserSpaceRestriction(1, idOf("admin.Acme")); }), BFS::NO_RIGHTS);
    m_connection.LogoutFromFileServer();
    m_connection.LoginToFileServer("admin.Acme", "admin-pw");
    EXPECT_EQ(codeOf([&] { dir.getUserSpaceRestriction(1, idOf("alice.Acme")); }), 0);
}

TEST_F(BfsDirectory, aServerThatStopsAnsweringFailsTheNextCall) {
    BFS::tvcDirectory dir(m_connection);
    dir.AllocateTemporary("DATA:docs", 0);
    m_net.store().exec("UPDATE servers SET reachable = 0 WHERE name = 'FS1'");
    EXPECT_EQ(codeOf([&] { dir.getDeletedFiles(false); }), BFS::REQUEST_TIMED_OUT);
}

TEST_F(BfsDirectory, anInjectedFailureHitsOnlyTheNextCallOfItsOperation) {
    const BFS::tvcDeletedInfo file = deleted("DATA:docs", "a.txt");
    BFS::tvcDirectory dir(m_connection);
    dir.AllocateTemporary("DATA:docs", 0);
    m_net.store().addFault("PurgeDeletedFile", 0x8996);
    EXPECT_EQ(dir.getDeletedFiles(false).size(), 3u);
    EXPECT_EQ(codeOf([&] { dir.PurgeDeletedFile(file); }), 0x8996);
    EXPECT_EQ(deletedRows("a.txt"), 1);
    dir.PurgeDeletedFile(file);
    EXPECT_EQ(deletedRows("a.txt"), 0);
}

// A salvage looks for its injected failure under its own lock: a waiting one is used up by
// that call alone, a failure stops it, and a remark lets the salvage go on.
TEST_F(BfsDirectory, aSalvageUsesUpOnlyItsOwnNextInjectedFailure) {
    const BFS::tvcDeletedInfo file = deleted("DATA:docs", "a.txt");
    BFS::tvcDirectory dir(m_connection);
    dir.AllocateTemporary("DATA:docs", 0);
    const auto waiting = [&] {
        return m_net.store().scalar("SELECT COUNT(*) FROM faults WHERE operation = 'RecoverDeletedFile'").integer();
    };
    m_net.store().addFault("RecoverDeletedFile", 0x8996);
    EXPECT_EQ(codeOf([&] { dir.RecoverDeletedFile(file, ""); }), 0x8996);
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(deletedRows("a.txt"), 1);
    EXPECT_FALSE(exists(volumeFile("docs/a.txt")));

    m_net.store().addFault("RecoverDeletedFile", 0x8800); // a remark
    m_net.store().addFault("RecoverDeletedFile", 0x8996);
    EXPECT_EQ(codeOf([&] { dir.RecoverDeletedFile(file, ""); }), 0);
    EXPECT_EQ(waiting(), 1);
    EXPECT_EQ(deletedRows("a.txt"), 0);
    EXPECT_TRUE(exists(volumeFile("docs/a.txt")));
}

// A failure injected by another program while a run goes on is taken by the very next
// salvage, and by that one alone.
TEST_F(BfsDirectory, aFailureInjectedBetweenTwoSalvagesStopsTheSecondOnly) {
    EXPECT_EQ(secondSalvageAfter([&] {
                  ASSERT_EQ(m_net.runTool({"set", "fault", "RecoverDeletedFile", "0x8996"}).status, 0);
              }),
              0x8996);
    EXPECT_EQ(deletedRows("b.txt"), 1);
    BFS::tvcDirectory dir(m_connection);
    dir.AllocateTemporary("DATA:docs/alpha", 0);
    dir.RecoverDeletedFile(deleted("DATA:docs/alpha", "b.txt"), "");
    EXPECT_EQ(deletedRows("b.txt"), 0);
    EXPECT_TRUE(exists(volumeFile("docs/alpha/b.txt")));
}

// Another program's change to the trustees counts from the very next call of a run: a
// salvage of two files whose Create right is taken away in between stops at the second.
TEST_F(BfsDirectory, aRightTakenBetweenTwoSalvagesStopsTheSecond) {
    EXPECT_EQ(secondSalvageAfter([&] {
                  m_net.store().exec("UPDATE trustees SET rights = rights & ~?1 WHERE path = 'docs'",
                                     {static_cast<long long>(absRights::Create)});
              }),
              BFS::NO_RIGHTS);
    EXPECT_EQ(deletedRows("b.txt"), 1);
    EXPECT_FALSE(exists(volumeFile("docs/alpha/b.txt")));
}

// A run of salvages into one folder keeps the folder it opened only while the folder's path
// leads to that very folder: a folder renamed away and made anew between two salvages of the
// run gets the second, and the one renamed away gets nothing more.
TEST_F(BfsDirectory, aFolderMadeAnewBetweenTwoSalvagesOfARunGetsTheSecond) {
    const BFS::tvcDeletedInfo first = deleted("DATA:docs", "a.txt");
    const BFS::tvcDeletedInfo second = deleted("DATA:docs", "empty.txt");
    BFS::tvcDirectory dir(m_connection);
    dir.AllocateTemporary("DATA:docs", 0);
    dir.RecoverDeletedFile(first, "");
    ASSERT_EQ(::rename(volumeFile("docs").c_str(), volumeFile("docs-old").c_str()), 0);
    ASSERT_EQ(::mkdir(volumeFile("docs").c_str(), 0755), 0);

    EXPECT_EQ(codeOf([&] { dir.RecoverDeletedFile(second, ""); }), 0);
    EXPECT_TRUE(exists(volumeFile("docs/empty.txt")));
    EXPECT_FALSE(exists(volumeFile("docs-old/empty.txt")));
    EXPECT_EQ(tvctest::readFile(volumeFile("docs-old/a.txt")), "first bytes");
}

std::vector<std::string> folderNames(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return {names.begin(), names.end()};
}

// A connection to FS1 with alice logged in.
struct AliceOnFs1 : BCP::bcpConnection2 {
    AliceOnFs1() : BCP::bcpConnection2(0, 0) {
        OpenConnByName("FS1", 0x8000, 8, 0x8000);
        LoginToFileServer("alice.Acme", "alice-pw");
    }
};

// Runs the salvage of the deleted file id of DATA:docs in a child process that stops at the
// step and is killed there with SIGKILL. The child has salvaged another file of the volume
// before, as a run of the worker has.
void killSalvageAt(const char* point, const BFS::tvcDeletedInfo& record) {
    const pid_t child = runUntilStopped([&] {
        AliceOnFs1 connection;
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:docs/alpha", 0);
        dir.RecoverDeletedFile(dir.getDeletedFiles(false).front(), "");
        ::setenv("TVC_STOP_AT", point, 1);
        dir.AllocateTemporary("DATA:docs", 0);
        dir.RecoverDeletedFile(record, "");
    });
    ASSERT_GT(child, 0);
    killStopped(child);
}

// DATA:docs/a.txt restored whole: all its bytes, its time, and its entry with alice's ownership
// and the same time.
void expectRestoredWhole(tvctest::SimNet& net, const std::string& docs, const std::string& bytes, long long modified) {
    EXPECT_TRUE(tvctest::readFile(docs + "/a.txt") == bytes) << "the restored file is not whole";
    struct stat info {};
    ASSERT_EQ(::stat((docs + "/a.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, modified);
    EXPECT_EQ(net.store()
                  .scalar("SELECT e.owner_id = o.id AND e.modified = ?1 FROM entries e, objects o WHERE "
                          "o.full_name = 'alice.Acme' AND e.path = 'docs/a.txt'",
                          {modified})
                  .integer(),
              1);
}

// What a salvage killed at one of its steps leaves: once the next call has looked, whether it
// lists the folder, purges the same file or salvages it again, either the deleted file (its
// record and its kept bytes) or the restored file (no record; its bytes, owner and times),
// never the file in the folder beside its record or without its entry, and never a
// half-written copy. Also where the salvage area lies on another file system, so the bytes
// are copied instead of renamed, and where that file system makes no file without a name, so
// the copy is made under a name. The user's own file that has the name of the salvage's
// temporary copy is neither replaced nor removed.
TEST(BfsDirectorySalvageKilled, leavesTheDeletedOrTheRestoredFileWholeForTheNextCall) {
    enum class Next { List, Purge, Salvage };
    struct Case {
        const char* point;
        bool otherFileSystem;
        bool restored; // what the next call finds: the restored file, else the deleted one
        bool unnamedRefused = false;
    };
    const Case cases[] = {
        {"salvage-moving", false, false},    {"salvage-moved", false, true},
        {"salvage-committed", false, true},  {"salvage-moving", true, false},
        {"salvage-copying", true, false},    {"salvage-moved", true, true},
        {"salvage-committed", true, true},   {"salvage-copying", true, false, true},
        {"salvage-moved", true, true, true}, {"salvage-committed", true, true, true},
    };
    // Several chunks of a copy, so that a kill can fall in the middle of one.
    std::string bytes;
    for (int i = 0; bytes.size() < 300000; ++i)
        bytes += "line " + std::to_string(i) + "\n";
    const long long modified = 1600000000;
    for (const Next next : {Next::List, Next::Purge, Next::Salvage})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.point) + (c.otherFileSystem ? ", salvage area on another file system" : "") +
                         (c.unnamedRefused ? ", no file without a name" : "") +
                         (next == Next::List    ? ", then a listing"
                          : next == Next::Purge ? ", then a purge of the file"
                                                : ", then a salvage of the file"));
            tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
            const std::int64_t id = net.store().scalar("SELECT id FROM deleted_files WHERE name = 'a.txt'").integer();
            net.store().exec("UPDATE deleted_files SET size = ?1, modified = ?2, accessed = ?2 WHERE id = ?3",
                             {static_cast<long long>(bytes.size()), modified, id});
            const std::string kept = net.store().salvagePath("FS1", "DATA", id);
            tvctest::writeFile(kept, bytes);
            const std::string docs = net.volumeRoot("FS1", "DATA") + "/docs";
            const std::string usersOwn = ".tvc-salvage-" + std::to_string(id);
            tvctest::writeFile(docs + "/" + usersOwn, "the user's own");
            TmpfsDir tmpfs;
            if (c.otherFileSystem && !salvageAreaElsewhere(net, tmpfs))
                GTEST_SKIP() << "/dev/shm is no file system of its own here";
            const tvctest::ScopedEnv noUnnamedFiles("TVC_NO_UNNAMED_FILES", c.unnamedRefused ? "1" : nullptr);
            AliceOnFs1 connection;
            BFS::tvcDirectory dir(connection);
            dir.AllocateTemporary("DATA:docs", 0);
            const BFS::tvcDeletedInfo record = dir.getDeletedFiles(false).front();
            ASSERT_EQ(record.getSequence(), id);

            killSalvageAt(c.point, record);
            if (HasFatalFailure())
                return;

            bool purged = false;
            if (next == Next::Purge) {
                // A salvage that got its bytes into the folder is finished first: nothing is left to purge.
                EXPECT_EQ(codeOf([&] { dir.PurgeDeletedFile(record); }), c.restored ? BFS::INVALID_PATH : 0);
                purged = !c.restored;
            } else if (next == Next::Salvage) {
                EXPECT_EQ(codeOf([&] { dir.RecoverDeletedFile(record, ""); }), c.restored ? BFS::INVALID_PATH : 0);
            }
            const std::list<BFS::tvcDeletedInfo> listed = dir.getDeletedFiles(false);
            const bool restored = c.restored || next == Next::Salvage;
            // In the folder's byte order, as folderNames gives them.
            std::vector<std::string> expectedNames{usersOwn, "Beta", "alpha", "clash.txt"};
            if (restored) {
                expectedNames.insert(expectedNames.begin() + 2, "a.txt");
                EXPECT_EQ(namesOf(listed), (std::vector<std::string>{"empty.txt", "clash.txt"}));
                EXPECT_FALSE(exists(kept));
            } else if (purged) {
                EXPECT_EQ(namesOf(listed), (std::vector<std::string>{"empty.txt", "clash.txt"}));
                EXPECT_FALSE(exists(kept));
            } else {
                EXPECT_EQ(namesOf(listed), (std::vector<std::string>{"a.txt", "empty.txt", "clash.txt"}));
                EXPECT_TRUE(tvctest::readFile(kept) == bytes) << "the kept bytes are not whole";
            }
            // Nothing half made lies in the folder: only the restored file, when it is restored,
            // and the user's own file is untouched.
            EXPECT_EQ(folderNames(docs), expectedNames);
            EXPECT_EQ(tvctest::readFile(docs + "/" + usersOwn), "the user's own");
            if (purged) {
                EXPECT_EQ(net.store().scalar("SELECT COUNT(*) FROM entries WHERE path = 'docs/a.txt'").integer(), 0);
                continue;
            }

            // What was left a deleted file salvages as any other, and the file is whole either way.
            if (!restored && !listed.empty() && listed.front().getSequence() == id) {
                EXPECT_EQ(codeOf([&] { dir.RecoverDeletedFile(listed.front(), ""); }), 0);
            }
            expectRestoredWhole(net, docs, bytes, modified);
            EXPECT_EQ(net.store().scalar("SELECT COUNT(*) FROM deleted_files WHERE id = ?1", {id}).integer(), 0);
            EXPECT_FALSE(exists(kept));
            EXPECT_EQ(tvctest::readFile(docs + "/" + usersOwn), "the user's own");
        }
}

// A salvage across file systems makes its copy under no name of the user's: files the user
// gave the names of the copy stay as they are, and the salvage works, whether or not the file
// system can make a file without a name. Only when every name the copy could take is taken is
// the salvage refused, naming a file that is really in the way, and nothing changes; so it is
// when the salvage area holds a copy of the kept bytes already, left by whatever.
TEST(BfsDirectorySalvage, aCopyAcrossFileSystemsLeavesTheUsersFilesOfTheCopysNames) {
    struct Case {
        const char* what;
        bool unnamedRefused;
        int usersFiles; // the copy's names taken by files of the user's, in the order it tries them
        bool refused;
        bool keptCopyLeft = false; // the kept bytes' name aside taken in the salvage area
    };
    const Case cases[] = {
        {"unnamed file made", false, 1, false},
        {"unnamed file refused, the first name taken", true, 1, false},
        {"unnamed file refused, the first names taken", true, 3, false},
        {"unnamed file refused, every name taken", true, 100, true},
        {"unnamed file made, a copy of the kept bytes left", false, 1, true, true},
        {"unnamed file refused, a copy of the kept bytes left", true, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
        TmpfsDir tmpfs;
        if (!salvageAreaElsewhere(net, tmpfs))
            GTEST_SKIP() << "/dev/shm is no file system of its own here";
        const tvctest::ScopedEnv noUnnamedFiles("TVC_NO_UNNAMED_FILES", c.unnamedRefused ? "1" : nullptr);
        const std::int64_t id = net.store().scalar("SELECT id FROM deleted_files WHERE name = 'a.txt'").integer();
        const std::string docs = net.volumeRoot("FS1", "DATA") + "/docs";
        const std::string first = ".tvc-salvage-" + std::to_string(id);
        std::vector<std::string> usersOwn;
        for (int i = 0; i < c.usersFiles; ++i) {
            usersOwn.push_back(i == 0 ? first : first + "-" + std::to_string(i));
            tvctest::writeFile(docs + "/" + usersOwn.back(), "the user's own " + std::to_string(i));
        }
        const std::string keptCopy = net.store().salvagePath("FS1", "DATA", id) + ".copying";
        if (c.keptCopyLeft)
            tvctest::writeFile(keptCopy, "left");
        AliceOnFs1 connection;
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:docs", 0);
        const BFS::tvcDeletedInfo record = dir.getDeletedFiles(false).front();
        ASSERT_EQ(record.getSequence(), id);

        std::string refusal;
        try {
            dir.RecoverDeletedFile(record, "");
        } catch (const bcpException& e) {
            refusal = e.getDescription();
            EXPECT_EQ(e.getCode() & 0xFFFF, BFS::IO_FAILURE);
        }
        for (int i = 0; i < c.usersFiles; ++i)
            EXPECT_EQ(tvctest::readFile(docs + "/" + usersOwn[i]), "the user's own " + std::to_string(i));
        std::vector<std::string> expectedNames = {"Beta", "alpha", "clash.txt"};
        expectedNames.insert(expectedNames.end(), usersOwn.begin(), usersOwn.end());
        if (c.refused) {
            EXPECT_EQ(refusal, c.keptCopyLeft ? "The salvage area holds another copy of the bytes of a.txt"
                                              : "[DATA:docs/" + usersOwn.back() + "] exists already");
            EXPECT_EQ(net.store().scalar("SELECT COUNT(*) FROM deleted_files WHERE id = ?1", {id}).integer(), 1);
            EXPECT_EQ(tvctest::readFile(net.store().salvagePath("FS1", "DATA", id)), "first bytes");
        } else {
            EXPECT_EQ(refusal, "");
            expectedNames.push_back("a.txt");
            EXPECT_EQ(tvctest::readFile(docs + "/a.txt"), "first bytes");
            EXPECT_EQ(net.store().scalar("SELECT COUNT(*) FROM deleted_files WHERE id = ?1", {id}).integer(), 0);
        }
        std::sort(expectedNames.begin(), expectedNames.end());
        EXPECT_EQ(folderNames(docs), expectedNames);
        EXPECT_EQ(tvctest::pathExists(keptCopy) ? tvctest::readFile(keptCopy) : "", c.keptCopyLeft ? "left" : "");
    }
}

// The journals a salvage leaves in the volume's salvage area for the next call are read as
// input from anyone: the listing, the purge and the salvage go on whatever lies there.
TEST(BfsDirectorySalvageJournal, aLeftoverTheSettlingCannotReadFailsNothing) {
    struct Case {
        const char* what;
        std::function<void(const std::string& folder, const std::string& journalOfA, const std::string& outside)> make;
    };
    const auto journalText = [](const std::string& entry, const std::string& host) {
        return entry + '\0' + host + '\0' + "1" + '\0' + "2" + '\0';
    };
    const std::vector<Case> cases = {
        {"a number beyond 64 bits",
         [&](const std::string& folder, const std::string&, const std::string&) {
             tvctest::writeFile(folder + "/99999999999999999999", journalText("docs/a.txt", "docs/a.txt"));
         }},
        {"a number of 64 bits and more",
         [&](const std::string& folder, const std::string&, const std::string&) {
             tvctest::writeFile(folder + "/18446744073709551616", journalText("docs/a.txt", "docs/a.txt"));
             tvctest::writeFile(folder + "/9223372036854775808", journalText("docs/a.txt", "docs/a.txt"));
         }},
        {"zero and leading zeros",
         [&](const std::string& folder, const std::string&, const std::string&) {
             tvctest::writeFile(folder + "/0", journalText("docs/a.txt", "docs/a.txt"));
             tvctest::writeFile(folder + "/00", journalText("docs/a.txt", "docs/a.txt"));
         }},
        {"a folder", [&](const std::string&, const std::string& journalOfA,
                         const std::string&) { std::filesystem::create_directories(journalOfA + "/inside"); }},
        {"a named pipe", [&](const std::string&, const std::string& journalOfA,
                             const std::string&) { ASSERT_EQ(::mkfifo(journalOfA.c_str(), 0600), 0); }},
        {"a link to a journal elsewhere",
         [&](const std::string&, const std::string& journalOfA, const std::string& outside) {
             tvctest::writeFile(outside + "/journal", journalText("docs/a.txt", "docs/a.txt"));
             std::filesystem::create_symlink(outside + "/journal", journalOfA);
         }},
        {"a file far too large",
         [&](const std::string&, const std::string& journalOfA, const std::string&) {
             tvctest::writeFile(journalOfA, std::string(4 << 20, '7'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
        const std::int64_t id = net.store().scalar("SELECT id FROM deleted_files WHERE name = 'a.txt'").integer();
        const std::string folder = net.store().salvageRoot("FS1", "DATA") + "/salvaging";
        std::filesystem::create_directories(folder);
        const std::string outside = net.root() + "/outside";
        std::filesystem::create_directories(outside);
        c.make(folder, folder + "/" + std::to_string(id), outside);

        AliceOnFs1 connection;
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:docs", 0);
        try {
            const std::list<BFS::tvcDeletedInfo> listed = dir.getDeletedFiles(false);
            ASSERT_EQ(namesOf(listed), (std::vector<std::string>{"a.txt", "empty.txt", "clash.txt"}));
            EXPECT_EQ(codeOf([&] { dir.PurgeDeletedFile(listed.back()); }), 0);
            EXPECT_EQ(codeOf([&] { dir.RecoverDeletedFile(listed.front(), ""); }), 0);
            EXPECT_EQ(namesOf(dir.getDeletedFiles(false)), (std::vector<std::string>{"empty.txt"}));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the call failed with " << e.what();
        }
        EXPECT_EQ(tvctest::readFile(net.volumeRoot("FS1", "DATA") + "/docs/a.txt"), "first bytes");
        EXPECT_EQ(tvctest::readFile(net.volumeRoot("FS1", "DATA") + "/docs/clash.txt"), "live");
    }
}

// What lies below folder, by path: the kind, the modification time and a regular file's bytes.
// A link is not followed.
std::map<std::string, std::string> treeOf(const std::string& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0)
            continue;
        std::string what = std::to_string(info.st_mode & S_IFMT) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
                           std::to_string(info.st_mtim.tv_nsec);
        if (S_ISREG(info.st_mode))
            what += " " + tvctest::readFile(entry.path().string());
        tree[entry.path().lexically_relative(folder).string()] = what;
    }
    return tree;
}

// The bytes of each file below the journal folder, under whatever name.
std::multiset<std::string> journalsIn(const std::string& folder) {
    std::multiset<std::string> journals;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && !entry.is_symlink())
            journals.insert(tvctest::readFile(entry.path().string()));
    return journals;
}

// A journal is acted on only when it names what the salvage of its own record could have
// made, and the kept bytes show that salvage began: they are no longer at their name. Its
// paths stay inside the volume, no link is followed, its record is a deleted file of this
// volume and of the folder it names, and the journal and its folder are the user's own.
// Anything else changes nothing: no record, kept bytes, entry or file inside or outside the
// network, nor their times. A journal not acted on is kept, set aside where it asks nothing
// of the next listing, which reads the network without waiting for its write lock; one whose
// kept bytes are still at their name (its salvage was killed before it took them) is removed,
// as acting on it changes nothing; a journal folder of another user's is put aside whole by the
// owner's open, for a new one of the owner's.
TEST(BfsDirectorySalvageJournal, aJournalNamingAnythingElseChangesNothing) {
    const char* const network = R"JSON({
      "crypt_cost": 1,
      "trees": [ { "name": "ACME", "objects": [
          { "name": "Acme", "class": "Organization" },
          { "name": "alice.Acme", "class": "User", "password": "alice-pw" },
          { "name": "admin.Acme", "class": "User", "password": "admin-pw" } ] } ],
      "servers": [ { "name": "FS1", "tree": "ACME", "volumes": [
          { "name": "SYS", "number": 0,
            "files": [ { "path": "system", "directory": true }, { "path": "docs", "directory": true } ],
            "deleted": [ { "path": "system/old.txt", "content": "old" },
                         { "path": "docs/older.txt", "content": "older", "owner": "alice.Acme" } ] },
          { "name": "DATA", "number": 1,
            "files": [ { "path": "docs", "directory": true },
                       { "path": "public/price-list.txt", "content": "prices", "attributes": 1, "owner": "admin.Acme" } ],
            "deleted": [ { "path": "docs/a.txt", "content": "first bytes", "owner": "alice.Acme" },
                         { "path": "public/gone.txt", "content": "gone", "owner": "alice.Acme" } ],
            "trustees": [ { "path": "docs", "object": "alice.Acme", "rights": "RWCEMF" },
                          { "path": "", "object": "admin.Acme", "rights": "S" } ] } ] } ]
    })JSON";
    struct Journal {
        const char* deletedFile; // whose record the journal is named after; "": a record committed
                                 // (none); nullptr: no journal
        std::string entryPath;
        std::string hostRelative; // relative to DATA's folder; a leading "~/" stands for the root's "outside" folder
        std::string identityOf;   // the same; the file whose identity the journal gives
    };
    // What else lies there.
    enum class Also {
        Nothing,
        // The kept bytes of docs/a.txt wait under their name aside, as for a copy, and
        JournalNotOwn,      // the journals are another user's
        FolderNotOwn,       // the journal folder is another user's
        Unparsable,         // a file of the journal folder that is no journal
        NoFilesAndAJournal, // a folder, a pipe and a link among the journals
    };
    struct Case {
        const char* what;
        Journal journal;
        Also also = Also::Nothing;
        bool removed = false; // the journal is removed: its salvage never took the kept bytes
    };
    const std::int64_t committed = 99; // the id of a record no longer there
    const std::string committedCopy = ".tvc-salvage-" + std::to_string(committed);
    const std::string out = "../../../../../../../outside/";
    const std::vector<Case> cases = {
        {"a path out of the volume", {"docs/a.txt", "docs/a.txt", out + "a.txt", "~/a.txt"}},
        {"a path from the root", {"docs/a.txt", "docs/a.txt", "~/a.txt", "~/a.txt"}},
        {"an entry path out of the volume", {"docs/a.txt", "../a.txt", "docs/mine.txt", "docs/mine.txt"}},
        {"a link to a file outside", {"docs/a.txt", "docs/a.txt", "docs/a.txt", "docs/a.txt"}, Also::Nothing, true},
        {"a link to a folder outside", {"docs/a.txt", "docs/out/a.txt", "docs/out/a.txt", "~/a.txt"}},
        {"another volume's deleted file", {"system/old.txt", "docs/mine.txt", "docs/mine.txt", "docs/mine.txt"}},
        {"another volume's deleted file of a folder of the same name",
         {"docs/older.txt", "docs/mine.txt", "docs/mine.txt", "docs/mine.txt"}},
        {"another folder's deleted file", {"public/gone.txt", "docs/mine.txt", "docs/mine.txt", "docs/mine.txt"}},
        {"a live file of the deleted file's folder",
         {"public/gone.txt", "public/price-list.txt", "public/price-list.txt", "public/price-list.txt"}},
        {"a committed record's paths out of the volume",
         {"", out + committedCopy, out + committedCopy, "~/" + committedCopy}},
        {"kept bytes still at their name",
         {"docs/a.txt", "docs/mine.txt", "docs/mine.txt", "docs/mine.txt"},
         Also::Nothing,
         true},
        {"journals of another user",
         {"docs/a.txt", "docs/mine.txt", "docs/mine.txt", "docs/mine.txt"},
         Also::JournalNotOwn},
        {"a journal folder of another user",
         {"docs/a.txt", "docs/mine.txt", "docs/mine.txt", "docs/mine.txt"},
         Also::FolderNotOwn},
        {"no journal", {nullptr, "", "", ""}, Also::Unparsable},
        {"a folder, a pipe and a link", {nullptr, "", "", ""}, Also::NoFilesAndAJournal},
    };
    const long long outsideTime = 1400000000;
    const struct passwd* const nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tvctest::SimNet net(network);
        const std::string data = net.volumeRoot("FS1", "DATA");
        const std::string outside = net.root() + "/outside";
        std::filesystem::create_directories(outside);
        tvctest::writeFile(outside + "/a.txt", "outside");
        const timespec old[2] = {{static_cast<time_t>(outsideTime), 0}, {static_cast<time_t>(outsideTime), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (outside + "/a.txt").c_str(), old, 0), 0);
        for (const std::string& name : {std::string(".tvc-salvage-1"), std::string(".tvc-salvage-2"),
                                        std::string(".tvc-salvage-3"), committedCopy})
            tvctest::writeFile(outside + "/" + name, "outside");
        const std::string docs = data + "/docs";
        std::filesystem::create_directories(docs);
        // A file of the user's own that the network has no entry of.
        tvctest::writeFile(docs + "/mine.txt", "mine");
        std::filesystem::create_symlink(outside + "/a.txt", docs + "/a.txt");
        std::filesystem::create_symlink(outside, docs + "/out");
        const auto hostPath = [&](const std::string& path) {
            return path.rfind("~/", 0) == 0 ? outside + "/" + path.substr(2) : data + "/" + path;
        };
        const auto idOf = [&](const std::string& path) {
            const std::string::size_type slash = path.rfind('/');
            return net.store()
                .scalar("SELECT id FROM deleted_files WHERE directory = ?1 AND name = ?2",
                        {path.substr(0, slash), path.substr(slash + 1)})
                .integer();
        };
        const std::string folder = net.store().salvageRoot("FS1", "DATA") + "/salvaging";
        std::filesystem::create_directories(folder);
        std::vector<std::string> journals;
        if (c.journal.deletedFile) {
            const std::int64_t id = *c.journal.deletedFile ? idOf(c.journal.deletedFile) : committed;
            ASSERT_NE(id, 0);
            struct stat target {};
            ASSERT_EQ(::lstat(hostPath(c.journal.identityOf).c_str(), &target), 0);
            const std::string host =
                c.journal.hostRelative.rfind("~/", 0) == 0 ? hostPath(c.journal.hostRelative) : c.journal.hostRelative;
            // As a process's journal says it, and as an older version named it after the file.
            const std::string fields = c.journal.entryPath + '\0' + host + '\0' + std::to_string(target.st_dev) + '\0' +
                                       std::to_string(target.st_ino) + '\0';
            journals = {folder + "/p1-0", folder + "/" + std::to_string(id)};
            tvctest::writeFile(journals[0], std::to_string(id) + '\0' + fields);
            tvctest::writeFile(journals[1], fields);
        }
        if (c.also == Also::JournalNotOwn || c.also == Also::FolderNotOwn) {
            const std::string kept = net.store().salvagePath("FS1", "DATA", idOf("docs/a.txt"));
            std::filesystem::rename(kept, kept + ".copying");
        }
        if (c.also == Also::JournalNotOwn) {
            for (const std::string& journal : journals)
                ASSERT_EQ(::chown(journal.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        if (c.also == Also::FolderNotOwn) {
            ASSERT_EQ(::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        if (c.also == Also::Unparsable) {
            tvctest::writeFile(folder + "/p1-0", "no journal at all");
            tvctest::writeFile(folder + "/7", std::string(40000, '7'));
        }
        if (c.also == Also::NoFilesAndAJournal) {
            std::filesystem::create_directories(folder + "/p1-0/inside");
            ASSERT_EQ(::mkfifo((folder + "/p1-1").c_str(), 0600), 0);
            std::filesystem::create_symlink(outside + "/a.txt", folder + "/p1-2");
        }
        const auto state = [&] {
            std::string text;
            for (const simnet::Row& row : net.store().query("SELECT * FROM deleted_files ORDER BY id"))
                text += row.text("name") + " " + row.text("directory") + "\n";
            for (const simnet::Row& row :
                 net.store().query("SELECT path, attributes, owner_id, modified FROM entries ORDER BY path"))
                text += row.text("path") + " " + row.text("attributes") + " " + row.text("owner_id") + " " +
                        row.text("modified") + "\n";
            return text;
        };
        const std::string before = state();
        const auto files = treeOf(data);
        const auto outsideFiles = treeOf(outside);
        // The kept bytes of both volumes, the journal folder apart.
        const auto keptBytes = [&] {
            std::map<std::string, std::string> kept = treeOf(net.store().salvageRoot("FS1", ""));
            const std::string folderMode = std::to_string(S_IFDIR) + " ";
            for (auto it = kept.begin(); it != kept.end();)
                it = it->first.find("salvaging") != std::string::npos || it->second.rfind(folderMode, 0) == 0
                         ? kept.erase(it)
                         : std::next(it);
            return kept;
        };
        const auto keptBefore = keptBytes();
        const auto journalBytes = journalsIn(folder);

        AliceOnFs1 connection;
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:docs", 0);
        EXPECT_EQ(namesOf(dir.getDeletedFiles(false)), (std::vector<std::string>{"a.txt"}));

        EXPECT_EQ(state(), before);
        EXPECT_EQ(treeOf(data), files);
        EXPECT_EQ(treeOf(outside), outsideFiles);
        EXPECT_EQ(keptBytes(), keptBefore);
        if (c.removed) {
            EXPECT_EQ(journalsIn(folder), std::multiset<std::string>{});
        } else if (c.also == Also::FolderNotOwn) {
            EXPECT_EQ(journalsIn(folder + ".aside"), journalBytes) << "a journal was removed or changed";
            struct stat made {};
            ASSERT_EQ(::lstat(folder.c_str(), &made), 0);
            EXPECT_TRUE(S_ISDIR(made.st_mode) && made.st_uid == ::geteuid() && (made.st_mode & 0777) == 0700);
            EXPECT_EQ(journalsIn(folder), std::multiset<std::string>{});
        } else {
            EXPECT_EQ(journalsIn(folder), journalBytes) << "a journal was removed or changed";
        }

        // What was not acted on asks nothing of the next listing.
        tvctest::LockHolder holder(net.databasePath(), tvctest::LockHolder::WriteLock);
        tvctest::GiveUpAtOnce hook;
        EXPECT_EQ(codeOf([&] { dir.getDeletedFiles(false); }), 0);
        EXPECT_EQ(hook.told, 0) << "the next listing waited for the write lock";
    }
}

// A child process that runs call, which names the stop points it stops at (TVC_STOP_AT): the
// test lets it go from one to the next, and kills it at one or lets it end. Killed when the
// object goes.
class ChildAtStops {
public:
    explicit ChildAtStops(const std::function<void()>& call) {
        m_pid = ::fork();
        if (m_pid == 0) {
            int status = 0;
            try {
                call();
            } catch (...) {
                status = 2;
            }
            ::_exit(status);
        }
        waitForStopOrEnd();
    }
    ~ChildAtStops() {
        if (m_pid > 0 && m_stopped)
            kill();
    }
    ChildAtStops(const ChildAtStops&) = delete;
    ChildAtStops& operator=(const ChildAtStops&) = delete;

    bool stopped() const { return m_stopped; }
    // What it ended with: 0 when call returned, 2 when it threw.
    int status() const { return m_status; }
    void resume() {
        ASSERT_TRUE(m_stopped);
        ASSERT_EQ(::kill(m_pid, SIGCONT), 0);
        waitForStopOrEnd();
    }
    void kill() {
        ASSERT_TRUE(m_stopped);
        ASSERT_EQ(::kill(m_pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(m_pid, &status, 0), m_pid);
        m_stopped = false;
        m_status = -1;
    }

private:
    void waitForStopOrEnd() {
        int status = 0;
        ASSERT_EQ(::waitpid(m_pid, &status, WUNTRACED), m_pid);
        m_stopped = WIFSTOPPED(status);
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t m_pid = -1;
    bool m_stopped = false;
    int m_status = -1;
};

// Runs in a child: salvages the first deleted file of the folder, stopping where point says.
void salvageFirstOf(const char* folder, const char* point) {
    ::setenv("TVC_STOP_AT", point, 1);
    AliceOnFs1 connection;
    BFS::tvcDirectory dir(connection);
    dir.AllocateTemporary(folder, 0);
    dir.RecoverDeletedFile(dir.getDeletedFiles(false).front(), "");
}

// Runs in a child: lists the deleted files of the folder, stopping where point says.
void listDeletedFilesOf(const char* folder, const char* point) {
    ::setenv("TVC_STOP_AT", point, 1);
    AliceOnFs1 connection;
    BFS::tvcDirectory dir(connection);
    dir.AllocateTemporary(folder, 0);
    dir.getDeletedFiles(false);
}

// A salvage's journal is its process's own: a listing that settles the volume while a live
// process's journal still says its committed salvage leaves the journal to its owner. So the
// owner's next salvage, killed once its bytes have moved, is settled by the next call like any
// other: the file is restored whole. Also where the salvage area lies on another file system.
TEST(BfsDirectorySalvageJournal, aListingLeavesTheJournalOfALiveProcessToIt) {
    std::string bytes;
    for (int i = 0; bytes.size() < 300000; ++i)
        bytes += "line " + std::to_string(i) + "\n";
    const long long modified = 1600000000;
    for (const bool otherFileSystem : {false, true}) {
        SCOPED_TRACE(otherFileSystem ? "salvage area on another file system" : "salvage area beside the volume");
        tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
        const std::int64_t id = net.store().scalar("SELECT id FROM deleted_files WHERE name = 'a.txt'").integer();
        net.store().exec("UPDATE deleted_files SET size = ?1, modified = ?2, accessed = ?2 WHERE id = ?3",
                         {static_cast<long long>(bytes.size()), modified, id});
        const std::string kept = net.store().salvagePath("FS1", "DATA", id);
        tvctest::writeFile(kept, bytes);
        TmpfsDir tmpfs;
        if (otherFileSystem && !salvageAreaElsewhere(net, tmpfs))
            GTEST_SKIP() << "/dev/shm is no file system of its own here";
        const std::string docs = net.volumeRoot("FS1", "DATA") + "/docs";

        // A commits the salvage of alpha/b.txt and stops before it clears its journal.
        ChildAtStops a([] {
            salvageFirstOf("DATA:docs/alpha", "salvage-committed");
            salvageFirstOf("DATA:docs", "salvage-moved");
        });
        ASSERT_TRUE(a.stopped());
        // B's listing settles the volume and stops once that is committed.
        ChildAtStops b([] { listDeletedFilesOf("DATA:docs", "settle-committed"); });
        ASSERT_TRUE(b.stopped()) << "the listing did not settle the volume";
        // A goes on: it salvages a.txt and stops once the bytes have moved; then B goes on.
        a.resume();
        ASSERT_TRUE(a.stopped());
        b.resume();
        ASSERT_FALSE(b.stopped());
        EXPECT_EQ(b.status(), 0);
        a.kill();

        AliceOnFs1 connection;
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:docs", 0);
        EXPECT_EQ(namesOf(dir.getDeletedFiles(false)), (std::vector<std::string>{"empty.txt", "clash.txt"}));
        expectRestoredWhole(net, docs, bytes, modified);
        EXPECT_FALSE(exists(kept));
        EXPECT_FALSE(exists(kept + ".copying"));
        EXPECT_EQ(tvctest::readFile(docs + "/alpha/b.txt"), "second");
    }
}

// A settling that undoes a salvage killed in the middle of its copy puts the kept bytes back
// before anyone can see its change: a salvage of the file that comes between the settling's
// commit and its end, and copies the bytes from their name aside, keeps them there, so the
// restored file leaves no bytes behind without their record.
TEST(BfsDirectorySalvageJournal, aSettlingPutsTheKeptBytesBackBeforeTheNextCallSeesIt) {
    tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
    const std::int64_t id = net.store().scalar("SELECT id FROM deleted_files WHERE name = 'a.txt'").integer();
    const std::string kept = net.store().salvagePath("FS1", "DATA", id);
    tvctest::writeFile(kept, "the kept bytes");
    TmpfsDir tmpfs;
    if (!salvageAreaElsewhere(net, tmpfs))
        GTEST_SKIP() << "/dev/shm is no file system of its own here";
    const std::string docs = net.volumeRoot("FS1", "DATA") + "/docs";
    {
        AliceOnFs1 connection;
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:docs", 0);
        const BFS::tvcDeletedInfo record = dir.getDeletedFiles(false).front();
        ASSERT_EQ(record.getSequence(), id);
        killSalvageAt("salvage-copying", record);
        if (HasFatalFailure())
            return;
    }

    // A listing settles the killed salvage and stops once that is committed.
    ChildAtStops settling([] { listDeletedFilesOf("DATA:docs", "settle-committed"); });
    ASSERT_TRUE(settling.stopped()) << "the listing did not settle the volume";
    // A salvage of the file copies its bytes and stops in the middle; the listing ends meanwhile.
    ChildAtStops salvage([] { salvageFirstOf("DATA:docs", "salvage-copying"); });
    ASSERT_TRUE(salvage.stopped());
    settling.resume();
    EXPECT_FALSE(settling.stopped());
    EXPECT_EQ(settling.status(), 0);
    salvage.resume();
    EXPECT_FALSE(salvage.stopped());
    EXPECT_EQ(salvage.status(), 0);

    EXPECT_EQ(net.store().scalar("SELECT COUNT(*) FROM deleted_files WHERE id = ?1", {id}).integer(), 0);
    EXPECT_EQ(tvctest::readFile(docs + "/a.txt"), "the kept bytes");
    EXPECT_FALSE(exists(kept)) << "the kept bytes stay without their record";
    EXPECT_FALSE(exists(kept + ".copying"));
}

// A journal's proof is its own. Beside a salvage killed once it has taken the kept bytes from
// their name, a second journal names the same deleted file and a file of the user's that the
// network has no entry of, with that file's identity, and is read first. After a copy (the kept
// bytes wait aside) that file holds other bytes, of another size or of the same: the second
// journal is set aside and the next listing puts the kept bytes back. After a rename it cannot
// be told which journal the salvage wrote: both are set aside and nothing is done. Either way
// the deleted file stays, and the user's file stays as it is, without an entry.
TEST(BfsDirectorySalvageJournal, aJournalBorrowsNoProofFromAnotherSalvageOfItsRecord) {
    struct Case {
        bool copied;
        const char* mine; // the user's file's bytes
    };
    for (const Case& c : {Case{true, "mine"}, Case{true, "other bytes"}, Case{false, "mine"}}) {
        const bool copied = c.copied;
        SCOPED_TRACE(std::string(copied ? "killed while it copies" : "killed once it has renamed") +
                     ", the user's file holding " + c.mine);
        tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
        const std::int64_t id = net.store().scalar("SELECT id FROM deleted_files WHERE name = 'a.txt'").integer();
        const std::string kept = net.store().salvagePath("FS1", "DATA", id);
        TmpfsDir tmpfs;
        if (copied && !salvageAreaElsewhere(net, tmpfs))
            GTEST_SKIP() << "/dev/shm is no file system of its own here";
        const std::string docs = net.volumeRoot("FS1", "DATA") + "/docs";
        AliceOnFs1 connection;
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:docs", 0);
        const BFS::tvcDeletedInfo record = dir.getDeletedFiles(false).front();
        ASSERT_EQ(record.getSequence(), id);
        killSalvageAt(copied ? "salvage-copying" : "salvage-moved", record);
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(exists(kept));
        ASSERT_EQ(exists(kept + ".copying"), copied);

        const std::string folder = net.store().salvageRoot("FS1", "DATA") + "/salvaging";
        const std::vector<std::string> killed = folderNames(folder);
        ASSERT_EQ(killed.size(), 1u);
        tvctest::writeFile(docs + "/mine.txt", c.mine);
        struct stat mine {};
        ASSERT_EQ(::stat((docs + "/mine.txt").c_str(), &mine), 0);
        const std::string planted = std::to_string(id) + '\0' + "docs/mine.txt" + '\0' + "docs/mine.txt" + '\0' +
                                    std::to_string(mine.st_dev) + '\0' + std::to_string(mine.st_ino) + '\0';
        // Read first. A folder lists its files by the hash of their names, by age or by age the
        // other way round, so each try gives both journals new names and makes them in both orders.
        std::string killedName = killed.front();
        const std::string killedBytes = tvctest::readFile(folder + "/" + killedName);
        const auto make = [&](const std::string& file, const std::string& bytes) {
            tvctest::writeFile(folder + "/" + file, bytes);
            ASSERT_EQ(::chmod((folder + "/" + file).c_str(), 0600), 0);
        };
        std::string name; // the planted journal's
        bool readFirst = false;
        for (int n = 1; n < 100 && !readFirst; ++n) {
            for (const bool plantedFirst : {true, false}) {
                if (!name.empty())
                    std::filesystem::remove(folder + "/" + name);
                std::filesystem::remove(folder + "/" + killedName);
                name = "p" + std::to_string(n) + "-0";
                killedName = "p" + std::to_string(n) + "-1";
                make(plantedFirst ? name : killedName, plantedFirst ? planted : killedBytes);
                make(plantedFirst ? killedName : name, plantedFirst ? killedBytes : planted);
                if (HasFatalFailure())
                    return;
                readFirst = std::filesystem::directory_iterator(folder)->path().filename() == name;
                if (readFirst)
                    break;
            }
        }
        ASSERT_TRUE(readFirst);
        ASSERT_EQ(folderNames(folder).size(), 2u);

        EXPECT_EQ(namesOf(dir.getDeletedFiles(false)), (std::vector<std::string>{"a.txt", "empty.txt", "clash.txt"}));
        EXPECT_EQ(tvctest::readFile(docs + "/mine.txt"), c.mine);
        EXPECT_EQ(
            net.store().scalar("SELECT COUNT(*) FROM entries WHERE path IN ('docs/mine.txt', 'docs/a.txt')").integer(),
            0);
        if (copied) {
            EXPECT_EQ(tvctest::readFile(kept), "first bytes");
            EXPECT_FALSE(exists(kept + ".copying"));
            EXPECT_FALSE(exists(docs + "/a.txt"));
            EXPECT_EQ(folderNames(folder), (std::vector<std::string>{name + ".aside"}));
        } else {
            EXPECT_EQ(tvctest::readFile(docs + "/a.txt"), "first bytes");
            std::vector<std::string> aside = {killedName + ".aside", name + ".aside"};
            std::sort(aside.begin(), aside.end());
            EXPECT_EQ(folderNames(folder), aside);
        }
    }
}

// After a rename the file a salvage made lies on the kept bytes' file system, where the kept
// file was moved. With the kept bytes gone from their name and no copy of them aside, a journal
// that names a file of the user's on another file system is no proof that its salvage arrived:
// it is set aside, the record stays, and the user's file gets no entry.
TEST(BfsDirectorySalvageJournal, aFileOnAnotherFileSystemThanTheKeptBytesIsNoRenamedSalvage) {
    tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
    TmpfsDir tmpfs;
    if (!salvageAreaElsewhere(net, tmpfs))
        GTEST_SKIP() << "/dev/shm is no file system of its own here";
    const std::int64_t id = net.store().scalar("SELECT id FROM deleted_files WHERE name = 'a.txt'").integer();
    ASSERT_EQ(::unlink(net.store().salvagePath("FS1", "DATA", id).c_str()), 0);
    const std::string docs = net.volumeRoot("FS1", "DATA") + "/docs";
    tvctest::writeFile(docs + "/mine.txt", "mine");
    struct stat mine {};
    ASSERT_EQ(::stat((docs + "/mine.txt").c_str(), &mine), 0);
    const std::string folder = net.store().salvageRoot("FS1", "DATA") + "/salvaging";
    tvctest::writeFile(folder + "/p1-0", std::to_string(id) + '\0' + "docs/mine.txt" + '\0' + "docs/mine.txt" + '\0' +
                                             std::to_string(mine.st_dev) + '\0' + std::to_string(mine.st_ino) + '\0');
    ASSERT_EQ(::chmod((folder + "/p1-0").c_str(), 0600), 0);

    AliceOnFs1 connection;
    BFS::tvcDirectory dir(connection);
    dir.AllocateTemporary("DATA:docs", 0);
    EXPECT_EQ(namesOf(dir.getDeletedFiles(false)), (std::vector<std::string>{"a.txt", "empty.txt", "clash.txt"}));
    EXPECT_EQ(net.store().scalar("SELECT COUNT(*) FROM entries WHERE path = 'docs/mine.txt'").integer(), 0);
    EXPECT_EQ(tvctest::readFile(docs + "/mine.txt"), "mine");
    EXPECT_EQ(folderNames(folder), std::vector<std::string>{"p1-0.aside"});
}

// A salvage whose commit fails once the bytes have moved settles its journal itself, in the
// same call, when the store takes the record's change by then; when the settling fails too,
// the journal stays said for the next call. Either way the file is restored whole.
TEST(BfsDirectorySalvageJournal, aSalvageWhoseCommitFailsIsSettledByItselfOrTheNextCall) {
    for (const bool failsOnce : {true, false}) {
        SCOPED_TRACE(failsOnce ? "the settling's commit goes through" : "the settling's commit fails too");
        tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
        // A change of deleted_files leaves a row behind that the commit refuses while
        // test_allowed is empty.
        net.store().execScript(
            "CREATE TABLE test_allowed (id INTEGER PRIMARY KEY);"
            "CREATE TABLE test_refused (ref INTEGER REFERENCES test_allowed(id) DEFERRABLE INITIALLY DEFERRED);"
            "CREATE TRIGGER test_refuse AFTER DELETE ON deleted_files BEGIN INSERT INTO test_refused VALUES (1); END;");
        const std::int64_t id = net.store().scalar("SELECT id FROM deleted_files WHERE name = 'a.txt'").integer();
        const std::string docs = net.volumeRoot("FS1", "DATA") + "/docs";
        const auto restored = [&] {
            EXPECT_EQ(net.store().scalar("SELECT COUNT(*) FROM deleted_files WHERE id = ?1", {id}).integer(), 0);
            EXPECT_EQ(net.store().scalar("SELECT COUNT(*) FROM entries WHERE path = 'docs/a.txt'").integer(), 1);
            EXPECT_EQ(tvctest::readFile(docs + "/a.txt"), "first bytes");
            EXPECT_FALSE(exists(net.store().salvagePath("FS1", "DATA", id)));
        };

        ChildAtStops salvage([] { salvageFirstOf("DATA:docs", "salvage-settling"); });
        ASSERT_TRUE(salvage.stopped()) << "the commit did not fail";
        if (failsOnce)
            net.store().exec("INSERT INTO test_allowed VALUES (1)");
        salvage.resume();
        ASSERT_FALSE(salvage.stopped());
        EXPECT_EQ(salvage.status(), 2) << "the commit's failure did not reach the caller";
        if (failsOnce) {
            SCOPED_TRACE("before any other call");
            restored();
        } else {
            net.store().exec("INSERT INTO test_allowed VALUES (1)");
        }

        AliceOnFs1 connection;
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:docs", 0);
        EXPECT_EQ(namesOf(dir.getDeletedFiles(false)), (std::vector<std::string>{"empty.txt", "clash.txt"}));
        restored();
    }
}

// A process whose journal folder was moved away while it lives writes its next journal where
// the next settling looks: its next salvage, killed once the bytes have moved, is settled by
// the next call, whether the folder is made anew by that salvage or was made by someone else.
TEST(BfsDirectorySalvageJournal, aJournalFolderMovedAwayGetsTheNextJournalOfALiveProcess) {
    for (const bool madeAgain : {false, true}) {
        SCOPED_TRACE(madeAgain ? "a new folder made in its place" : "no folder in its place");
        tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
        const std::string folder = net.store().salvageRoot("FS1", "DATA") + "/salvaging";
        ChildAtStops salvages([&] {
            salvageFirstOf("DATA:docs/alpha", "");
            std::filesystem::rename(folder, folder + "-moved");
            if (madeAgain)
                std::filesystem::create_directory(folder);
            salvageFirstOf("DATA:docs", "salvage-moved");
        });
        ASSERT_TRUE(salvages.stopped());
        salvages.kill();

        AliceOnFs1 connection;
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:docs", 0);
        EXPECT_EQ(namesOf(dir.getDeletedFiles(false)), (std::vector<std::string>{"empty.txt", "clash.txt"}));
        EXPECT_EQ(tvctest::readFile(net.volumeRoot("FS1", "DATA") + "/docs/a.txt"), "first bytes");
        EXPECT_EQ(net.store().scalar("SELECT COUNT(*) FROM entries WHERE path = 'docs/a.txt'").integer(), 1);
    }
}

// The folder of the journals is the network owner's alone, as the database is, whatever the
// umask of the program that makes it.
TEST(BfsDirectorySalvageJournal, theJournalFolderIsTheOwnersAloneWhateverTheUmask) {
    tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
    AliceOnFs1 connection;
    BFS::tvcDirectory dir(connection);
    dir.AllocateTemporary("DATA:docs", 0);
    const BFS::tvcDeletedInfo record = dir.getDeletedFiles(false).front();
    const mode_t saved = ::umask(0);
    const int code = codeOf([&] { dir.RecoverDeletedFile(record, ""); });
    ::umask(saved);
    ASSERT_EQ(code, 0);
    struct stat info {};
    ASSERT_EQ(::lstat((net.store().salvageRoot("FS1", "DATA") + "/salvaging").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

// What another user made in the owner's salvage area, where a umask let others write there
// (the folders of the journals and of the marks, kept bytes open to others' writes), is dealt
// with by the owner's next open: the folders are put aside whole, with what is in them, for new
// ones of the owner's alone, and the kept bytes are kept from others' writes as the folders are.
// The owner's salvages then go through, and the other user's mark is not acted on.
TEST(BfsDirectorySalvageArea, whatAnotherUserMadeThereIsPutAsideOnTheOwnersOpen) {
    tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
    const struct passwd* const nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const std::string area = net.store().salvageRoot("FS1", "DATA");
    const std::int64_t id = net.store().scalar("SELECT id FROM deleted_files WHERE name = 'a.txt'").integer();
    const std::int64_t other = net.store().scalar("SELECT id FROM deleted_files WHERE name = 'clash.txt'").integer();
    // This process has worked on the network already: a process it forks looks at the area anew.
    { AliceOnFs1 earlier; }
    const std::string orphan = area + "/" + std::to_string(other + 100); // bytes no record has
    tvctest::writeFile(orphan, "no record's");
    for (const char* folder : {"salvaging", "purging"}) {
        std::filesystem::create_directories(area + "/" + folder);
        ASSERT_EQ(::chmod((area + "/" + folder).c_str(), 0777), 0);
        ASSERT_EQ(::chown((area + "/" + folder).c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    tvctest::writeFile(area + "/purging/p1-0", std::to_string(other + 100));
    ASSERT_EQ(::chown((area + "/purging/p1-0").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    for (const std::int64_t kept : {id, other})
        ASSERT_EQ(::chmod(net.store().salvagePath("FS1", "DATA", kept).c_str(), 0666), 0);

    // The owner's open is the first of a process of the owner's, forked from one that had the
    // network open before.
    ChildAtStops salvage([&] {
        AliceOnFs1 connection;
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:docs", 0);
        const std::list<BFS::tvcDeletedInfo> files = dir.getDeletedFiles(false);
        dir.RecoverDeletedFile(files.front(), "");
    });
    EXPECT_FALSE(salvage.stopped());
    EXPECT_EQ(salvage.status(), 0) << "the salvage failed";
    EXPECT_EQ(tvctest::readFile(net.volumeRoot("FS1", "DATA") + "/docs/a.txt"), "first bytes");

    for (const char* folder : {"salvaging", "purging"}) {
        SCOPED_TRACE(folder);
        struct stat made {};
        ASSERT_EQ(::lstat((area + "/" + folder).c_str(), &made), 0);
        EXPECT_TRUE(S_ISDIR(made.st_mode) && made.st_uid == ::geteuid() && (made.st_mode & 0777) == 0700);
        struct stat aside {};
        ASSERT_EQ(::lstat((area + "/" + folder + ".aside").c_str(), &aside), 0);
        EXPECT_EQ(aside.st_uid, nobody->pw_uid);
    }
    EXPECT_EQ(tvctest::readFile(area + "/purging.aside/p1-0"), std::to_string(other + 100));
    EXPECT_EQ(tvctest::readFile(orphan), "no record's") << "another user's mark was acted on";
    struct stat kept {};
    ASSERT_EQ(::stat(net.store().salvagePath("FS1", "DATA", other).c_str(), &kept), 0);
    EXPECT_EQ(kept.st_mode & 0777, 0644u);
}

std::vector<std::string> keptBytesAmiss(tvctest::SimNet& net);
pid_t purgeUntil(const char* point, const BFS::tvcDeletedInfo& record);

// Gives the whole network to the user, as one that user made and uses, and lets every user
// through its root to it.
void giveNetworkTo(tvctest::SimNet& net, uid_t user) {
    ASSERT_EQ(::chmod(net.root().c_str(), 0755), 0);
    const std::string network = net.networkDirectory();
    ASSERT_EQ(::lchown(network.c_str(), user, user), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(network))
        ASSERT_EQ(::lchown(entry.path().c_str(), user, user), 0) << entry.path();
}

// The description of the failure of call, empty when it went through; code is its code.
std::string refusalOf(const std::function<void()>& call, int* code = nullptr) {
    try {
        call();
    } catch (const bcpException& e) {
        if (code)
            *code = e.getCode() & 0xFFFF;
        return e.getDescription();
    }
    return "";
}

// An ordinary user's network (nobody's) with deleted files, for root to act on while the
// user's programs use it.
class UsersSalvageArea : public testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to act as the network's owner and as another user";
        giveNetworkTo(net, owner);
    }
    // The folders of the journals and the marks are there, the owner's alone.
    void expectTheFoldersOfTheOwner() const {
        for (const char* folder : {"salvaging", "purging"}) {
            struct stat made {};
            ASSERT_EQ(::lstat((area + "/" + folder).c_str(), &made), 0) << folder;
            EXPECT_TRUE(S_ISDIR(made.st_mode) && made.st_uid == owner && (made.st_mode & 07777) == 0700) << folder;
        }
    }

    const uid_t owner = 65534; // nobody
    tvctest::SimNet net{tvctest::kDeletedFilesNetwork};
    const std::string area = net.store().salvageRoot("FS1", "DATA");
    const std::string docs = net.volumeRoot("FS1", "DATA") + "/docs";
};

// The folders of the journals and the marks in a user's salvage area are made by that user's
// programs alone. Root's purge or salvage on the network of an ordinary user that is in use
// makes none of them, whether they are there (another user's to root) or missing: it is refused,
// naming the folder, and never made unmarked. The user's program that was running meanwhile
// makes what is missing and goes on: its salvage goes through, and its purge, killed once its
// record is gone, is finished by the next call, leaving no kept bytes without a record.
TEST_F(UsersSalvageArea, anotherUsersCallMakesNoFolderOfTheOwnersSalvageArea) {
    const auto fileOf = [&](BFS::tvcDirectory& dir, const std::string& name) {
        for (const BFS::tvcDeletedInfo& file : dir.getDeletedFiles(false))
            if (file.getFileName() == name)
                return file;
        ADD_FAILURE() << name << " is not listed";
        return BFS::tvcDeletedInfo();
    };

    // The user's program has opened the network and waits.
    ChildAtStops user([&] {
        if (!tvctest::becomeUser(owner))
            ::_exit(3);
        AliceOnFs1 connection;
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:docs", 0);
        const BFS::tvcDeletedInfo empty = fileOf(dir, "empty.txt");
        const BFS::tvcDeletedInfo a = fileOf(dir, "a.txt");
        ::raise(SIGSTOP);
        dir.RecoverDeletedFile(empty, "");
        ::setenv("TVC_STOP_AT", "purge-committed", 1);
        dir.PurgeDeletedFile(a);
    });
    ASSERT_TRUE(user.stopped()) << "the user's program failed: status " << user.status();

    AliceOnFs1 connection;
    BFS::tvcDirectory root(connection);
    root.AllocateTemporary("DATA:docs", 0);
    for (const bool there : {true, false}) {
        SCOPED_TRACE(there ? "the folders there" : "the folders missing");
        if (!there) {
            ASSERT_EQ(::rmdir((area + "/salvaging").c_str()), 0);
            ASSERT_EQ(::rmdir((area + "/purging").c_str()), 0);
        }
        const std::string said = there ? " is another user's" : " is missing, and is made by the network's owner alone";
        int code = 0;
        std::string refusal = refusalOf([&] { root.PurgeDeletedFile(fileOf(root, "clash.txt")); }, &code);
        EXPECT_EQ(code, BFS::IO_FAILURE);
        EXPECT_NE(refusal.find("Cannot mark the purge of clash.txt: the folder " + area + "/purging" + said),
                  std::string::npos)
            << refusal;
        refusal = refusalOf([&] { root.RecoverDeletedFile(fileOf(root, "empty.txt"), ""); }, &code);
        EXPECT_EQ(code, BFS::IO_FAILURE);
        EXPECT_NE(refusal.find("Cannot write the salvage journal: the folder " + area + "/salvaging" + said),
                  std::string::npos)
            << refusal;
        EXPECT_EQ(exists(area + "/purging"), there);
        EXPECT_EQ(exists(area + "/salvaging"), there);
    }
    EXPECT_EQ(namesOf(root.getDeletedFiles(false)), (std::vector<std::string>{"a.txt", "empty.txt", "clash.txt"}));

    // The user's program goes on: it salvages, then purges and is killed once its record is gone.
    user.resume();
    ASSERT_TRUE(user.stopped()) << "the user's program failed: status " << user.status();
    user.kill();
    ChildAtStops next([&] {
        if (!tvctest::becomeUser(owner))
            ::_exit(3);
        AliceOnFs1 own;
        BFS::tvcDirectory dir(own);
        dir.AllocateTemporary("DATA:docs", 0);
        dir.getDeletedFiles(false);
    });
    EXPECT_EQ(next.status(), 0);

    EXPECT_EQ(keptBytesAmiss(net), std::vector<std::string>{});
    EXPECT_EQ(namesOf(root.getDeletedFiles(false)), std::vector<std::string>{"clash.txt"});
    EXPECT_EQ(tvctest::readFile(docs + "/empty.txt"), "");
    expectTheFoldersOfTheOwner();
}

// Root's open of an ordinary user's network whose salvage area lacks the folders of the journals
// and the marks makes none of them either: the user's program that was running meanwhile makes
// them for itself, and its salvage and its purge go through.
TEST_F(UsersSalvageArea, rootsOpenMakesNoFolderOfTheOwnersSalvageArea) {

    // The user's program has opened the network and waits.
    ChildAtStops user([&] {
        if (!tvctest::becomeUser(owner))
            ::_exit(3);
        AliceOnFs1 connection;
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:docs", 0);
        const std::list<BFS::tvcDeletedInfo> files = dir.getDeletedFiles(false);
        ::raise(SIGSTOP);
        for (const BFS::tvcDeletedInfo& file : files) {
            if (file.getFileName() == "empty.txt")
                dir.RecoverDeletedFile(file, "");
            else if (file.getFileName() == "a.txt")
                dir.PurgeDeletedFile(file);
        }
    });
    ASSERT_TRUE(user.stopped()) << "the user's program failed: status " << user.status();
    ASSERT_EQ(::rmdir((area + "/salvaging").c_str()), 0);
    ASSERT_EQ(::rmdir((area + "/purging").c_str()), 0);
    { simnet::Store rootsOpen(net.networkDirectory()); }

    user.resume();
    EXPECT_FALSE(user.stopped());
    EXPECT_EQ(user.status(), 0) << "the user's salvage or purge failed";
    EXPECT_EQ(tvctest::readFile(docs + "/empty.txt"), "");
    AliceOnFs1 connection;
    BFS::tvcDirectory root(connection);
    root.AllocateTemporary("DATA:docs", 0);
    EXPECT_EQ(namesOf(root.getDeletedFiles(false)), std::vector<std::string>{"clash.txt"});
    expectTheFoldersOfTheOwner();
}

// A process that sees no /proc (in a container or a chroot without it) salvages and purges as any
// other: what it cannot name through /proc (its journal, its mark, the copy across file systems)
// it makes under a name of its own, and names once it holds it. So a salvage goes through
// whether its bytes are moved or copied, and a purge killed once its record is gone is finished
// by the next call, leaving no kept bytes without a record.
TEST(BfsDirectoryNoProc, aProcessWithoutProcSalvagesAndPurgesAsAnyOther) {
    struct Case {
        const char* what;
        bool otherFileSystem;
        bool purge; // else a salvage
    };
    for (const Case& c :
         {Case{"a salvage beside the volume", false, false}, Case{"a salvage across file systems", true, false},
          Case{"a purge killed once its record is gone", false, true}}) {
        SCOPED_TRACE(c.what);
        tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
        TmpfsDir tmpfs;
        if (c.otherFileSystem && !salvageAreaElsewhere(net, tmpfs)) {
            std::cout << "/dev/shm is no file system of its own here: no copy across file systems\n";
            continue;
        }
        const std::int64_t id = net.store().scalar("SELECT id FROM deleted_files WHERE name = 'a.txt'").integer();
        // What the process without /proc found amiss; the kept bytes are looked at once it has ended,
        // on this side of the fork, whose connection to the network is not the child's to use.
        const std::optional<std::string> amiss = tvctest::runWithoutProc([&] {
            std::string found;
            AliceOnFs1 connection;
            BFS::tvcDirectory dir(connection);
            dir.AllocateTemporary("DATA:docs", 0);
            const BFS::tvcDeletedInfo record = dir.getDeletedFiles(false).front();
            if (!c.purge) {
                dir.RecoverDeletedFile(record, "");
                return found;
            }
            const pid_t purge = purgeUntil("purge-committed", record);
            if (purge > 0) {
                ::kill(purge, SIGKILL);
                ::waitpid(purge, nullptr, 0);
            } else {
                found += "the purge did not reach its commit; ";
            }
            // The next call finishes the purge the kill left.
            dir.getDeletedFiles(false);
            return found;
        });
        if (!amiss && !HasFailure())
            GTEST_SKIP() << "/proc cannot be hidden here (needs root and mount namespaces)";
        EXPECT_EQ(amiss, std::optional<std::string>(""));
        EXPECT_EQ(keptBytesAmiss(net), std::vector<std::string>{});
        EXPECT_EQ(net.store().scalar("SELECT COUNT(*) FROM deleted_files WHERE id = ?1", {id}).integer(), 0);
        if (!c.purge) {
            EXPECT_EQ(tvctest::readFile(net.volumeRoot("FS1", "DATA") + "/docs/a.txt"), "first bytes");
        }
    }
}

// A process that sees its /proc but cannot name a file it holds through /proc/self/fd (an empty
// folder there, as in a sandbox) salvages and purges as any other: the journal, the mark and the
// copy across file systems that it makes without a name and cannot name after all are made again
// under a name of their own.
TEST(BfsDirectoryNoProc, aProcessThatCannotNameItsFilesThroughProcSalvagesAndPurges) {
    struct Case {
        const char* what;
        bool otherFileSystem;
        bool purge; // else a salvage
    };
    for (const Case& c : {Case{"a salvage beside the volume", false, false},
                          Case{"a salvage across file systems", true, false}, Case{"a purge", false, true}}) {
        SCOPED_TRACE(c.what);
        tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
        TmpfsDir tmpfs;
        if (c.otherFileSystem && !salvageAreaElsewhere(net, tmpfs)) {
            std::cout << "/dev/shm is no file system of its own here: no copy across file systems\n";
            continue;
        }
        const std::int64_t id = net.store().scalar("SELECT id FROM deleted_files WHERE name = 'a.txt'").integer();
        const std::optional<std::string> failure = tvctest::runWithEmptyFdFolder([&] {
            AliceOnFs1 connection;
            BFS::tvcDirectory dir(connection);
            dir.AllocateTemporary("DATA:docs", 0);
            const BFS::tvcDeletedInfo record = dir.getDeletedFiles(false).front();
            if (c.purge)
                dir.PurgeDeletedFile(record);
            else
                dir.RecoverDeletedFile(record, "");
            return std::string();
        });
        if (!failure && !HasFailure())
            GTEST_SKIP() << "no empty /proc/self/fd can be made here (needs a mount namespace)";
        EXPECT_EQ(failure, std::optional<std::string>(""));
        EXPECT_EQ(net.store().scalar("SELECT COUNT(*) FROM deleted_files WHERE id = ?1", {id}).integer(), 0);
        EXPECT_EQ(keptBytesAmiss(net), std::vector<std::string>{});
        if (!c.purge) {
            EXPECT_EQ(tvctest::readFile(net.volumeRoot("FS1", "DATA") + "/docs/a.txt"), "first bytes");
        }
    }
}

// A salvage that cannot write its journal says which folder stopped it and at which step, not the
// file it salvages.
TEST(BfsDirectorySalvageJournal, aJournalFolderThatCannotBeUsedIsNamedInTheFailure) {
    tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
    const std::string folder = net.store().salvageRoot("FS1", "DATA") + "/salvaging";
    // While the process works on the network: its owner's open puts such a thing aside.
    AliceOnFs1 connection;
    std::filesystem::remove_all(folder);
    tvctest::writeFile(folder, "no folder");
    BFS::tvcDirectory dir(connection);
    dir.AllocateTemporary("DATA:docs", 0);
    std::string failure;
    try {
        dir.RecoverDeletedFile(dir.getDeletedFiles(false).front(), "");
    } catch (const BFS::tvcDirectory::Exception& e) {
        failure = e.getDescription();
    }
    EXPECT_NE(failure.find("cannot open the folder " + folder + ": "), std::string::npos) << failure;
    EXPECT_EQ(failure.find("a.txt"), std::string::npos) << failure;
}

// Effective rights: what the user, the user's groups and the containers above the user are
// given on the way down, each level's filter taking from what comes from above, an
// assignment replacing it, and Supervisor from anywhere above giving every right.
TEST(BfsEffectiveRights, comeFromTheUserItsGroupsAndContainersThroughTheFilters) {
    tvctest::SimNet net(R"JSON({
      "crypt_cost": 1,
      "trees": [ { "name": "ACME", "objects": [
          { "name": "Acme", "class": "Organization" },
          { "name": "Sales.Acme", "class": "Organizational Unit" },
          { "name": "alice.Sales.Acme", "class": "User", "password": "alice-pw" },
          { "name": "bob.Acme", "class": "User", "password": "bob-pw" },
          { "name": "Staff.Sales.Acme", "class": "Group", "members": ["alice.Sales.Acme"] } ] } ],
      "servers": [ { "name": "FS1", "tree": "ACME", "volumes": [
          { "name": "DATA", "number": 0,
            "files": [ { "path": "a/b/c/d", "directory": true }, { "path": "x/y", "directory": true },
                       { "path": "s/t", "directory": true } ],
            "trustees": [ { "path": "a", "object": "Sales.Acme", "rights": "RF" },
                          { "path": "a/b", "object": "Staff.Sales.Acme", "rights": "RWCF" },
                          { "path": "x", "object": "alice.Sales.Acme", "rights": "RWCEMF" },
                          { "path": "x/y", "object": "alice.Sales.Acme", "rights": "F" },
                          { "path": "x/y", "object": "bob.Acme", "rights": "RW" },
                          { "path": "s", "object": "Acme", "rights": "S" } ],
            "inherited_rights_masks": [ { "path": "a/b/c", "rights": "R" }, { "path": "s/t", "rights": "" } ]
          } ] } ]
    })JSON");
    BCP::bcpConnection2 connection(0, 0);
    connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
    connection.LoginToFileServer("alice.Sales.Acme", "alice-pw");
    const auto bob =
        static_cast<std::uint32_t>(net.store().scalar("SELECT id FROM objects WHERE full_name = 'bob.Acme'").integer());
    constexpr std::uint16_t R = absRights::Read, W = absRights::Write, C = absRights::Create, E = absRights::Erase,
                            M = absRights::Modify, F = absRights::FileScan;
    struct Case {
        const char* path;
        std::uint16_t alice;
        std::uint16_t bob;
    };
    const Case cases[] = {
        {"DATA:", 0, 0},
        {"DATA:a", R | F, 0},
        {"DATA:a/b", R | W | C | F, 0},
        {"DATA:A/B", R | W | C | F, 0},
        {"DATA:a/b/c", R, 0},
        {"DATA:a/b/c/d", R, 0},
        {"DATA:x", R | W | C | E | M | F, 0},
        {"DATA:x/y", F, R | W},
        {"DATA:s", absRights::AllRights, absRights::AllRights},
        {"DATA:s/t", absRights::AllRights, absRights::AllRights},
    };
    BFS::tvcDirectory dir(connection);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(dir.getEffectiveRightsByPath(c.path), c.alice);
        EXPECT_EQ(dir.getObjectEffectiveRightsByPath(c.path, bob), c.bob);
    }
}

TEST(BfsAttributes, eachTestReadsItsOwnBit) {
    struct Case {
        std::uint32_t bit;
        bool (BFS::tvcAttributes::*test)() const;
    };
    const std::vector<Case> cases = {
        {0x1, &BFS::tvcAttributes::isReadOnlyAttribute},
        {0x2, &BFS::tvcAttributes::isHiddenAttribute},
        {0x20, &BFS::tvcAttributes::isNeedsArchivedAttribute},
        {0x80, &BFS::tvcAttributes::isShareableAttribute},
        {0x1000, &BFS::tvcAttributes::isTransactionalAttribute},
        {0x10000, &BFS::tvcAttributes::isImmediatePurgeAttribute},
        {0x20000, &BFS::tvcAttributes::isRenameInhibitAttribute},
        {0x40000, &BFS::tvcAttributes::isDeleteInhibitAttribute},
        {0x80000, &BFS::tvcAttributes::isCopyInhibitAttribute},
        {0x2000000, &BFS::tvcAttributes::isImmediateCompressAttribute},
        {0x8000000, &BFS::tvcAttributes::isDontCompressAttribute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit);
        BFS::tvcAttributes attributes;
        attributes.setData(0xFFFFFFFFu & ~c.bit);
        EXPECT_FALSE((attributes.*c.test)());
        attributes.setAttribute(c.bit, true);
        EXPECT_TRUE((attributes.*c.test)());
        EXPECT_EQ(attributes.getData(), 0xFFFFFFFFu);
        attributes.setData(0);
        attributes.setAttribute(c.bit, true);
        EXPECT_EQ(attributes.getData(), c.bit);
        attributes.setAttribute(c.bit, false);
        EXPECT_EQ(attributes.getData(), 0u);
    }
}

TEST_F(BfsDirectory, volumeStatisticsCountEveryFileAndFolderBelowTheRootOnce) {
    BFS::tvcDirectory dir(m_connection);
    const BFS::tvcDirSpaceInfo before = dir.getVolumeSpaceInfo(1);

    // Files at several depths, an empty folder and a link, which counts as what it is, not what it names.
    namespace fs = std::filesystem;
    const std::string top = volumeFile("usage");
    fs::create_directories(top + "/sub/deeper");
    fs::create_directories(top + "/empty");
    const auto writeFile = [](const std::string& path, std::size_t bytes) {
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    };
    writeFile(top + "/a.bin", 3000);
    writeFile(top + "/sub/b.bin", 1024);
    writeFile(top + "/sub/deeper/c.bin", 0);
    fs::create_symlink("a.bin", top + "/link");
    const double addedKb = (3000.0 + 1024.0 + std::string("a.bin").size()) / 1024.0;
    const std::uint32_t addedEntries = 4 /* files and link */ + 4 /* usage, sub, deeper, empty */;

    const BFS::tvcDirSpaceInfo after = dir.getVolumeSpaceInfo(1);
    EXPECT_DOUBLE_EQ(after.getUsedSpace() - before.getUsedSpace(), addedKb);
    EXPECT_EQ(after.getUsedDirEntries() - before.getUsedDirEntries(), addedEntries);
    EXPECT_EQ(after.getAvailableDirEntries(), before.getAvailableDirEntries() - addedEntries);
    EXPECT_DOUBLE_EQ(after.getPurgeableSpace(), before.getPurgeableSpace());
    EXPECT_DOUBLE_EQ(after.getFreeSpace(), after.getTotalSpace() - after.getUsedSpace() - after.getPurgeableSpace());
    EXPECT_DOUBLE_EQ(before.getFreeSpace() - after.getFreeSpace(), addedKb);
}

// What is amiss between DATA's records of deleted files and its kept bytes: a record without
// its bytes, or bytes (a file named by a deleted file's id) without a record.
std::vector<std::string> keptBytesAmiss(tvctest::SimNet& net) {
    std::vector<std::string> amiss;
    std::set<std::string> records;
    for (const simnet::Row& row : net.store().query("SELECT id FROM deleted_files")) {
        records.insert(row.text(0));
        if (!exists(net.store().salvagePath("FS1", "DATA", row.integer(0))))
            amiss.push_back("the record " + row.text(0) + " has no bytes");
    }
    const std::string area = net.store().salvageRoot("FS1", "DATA");
    for (const std::string& name : folderNames(area))
        if (name.find_first_not_of("0123456789") == std::string::npos && records.count(name) == 0 &&
            std::filesystem::is_regular_file(std::filesystem::symlink_status(area + "/" + name)))
            amiss.push_back("the bytes " + name + " have no record");
    return amiss;
}

// The names the listing of the folder gives while another process holds the network's write
// lock; a failure if the listing waited for it.
std::vector<std::string> listedWithoutWaiting(tvctest::SimNet& net, BFS::tvcDirectory& dir) {
    tvctest::LockHolder holder(net.databasePath(), tvctest::LockHolder::WriteLock);
    tvctest::GiveUpAtOnce hook;
    std::vector<std::string> names;
    EXPECT_EQ(codeOf([&] { names = namesOf(dir.getDeletedFiles(false)); }), 0);
    EXPECT_EQ(hook.told, 0) << "the listing waited for the write lock";
    return names;
}

// Runs the purge of the deleted file of DATA:docs in a child process until it stops at the step.
pid_t purgeUntil(const char* point, const BFS::tvcDeletedInfo& record) {
    return runUntilStopped([&] {
        AliceOnFs1 connection;
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:docs", 0);
        ::setenv("TVC_STOP_AT", point, 1);
        dir.PurgeDeletedFile(record);
    });
}

// A purge killed once its record is gone leaves the kept bytes without one: the next call on
// the volume, whichever it is, finishes the purge. Killed before, the record keeps its bytes.
// Either way no record loses its bytes, and the calls after are reads again.
TEST(BfsDirectoryPurgeKilled, theNextCallOnTheVolumeFinishesThePurge) {
    // Each with a directory object of DATA:docs/alpha/deep and the record of its deleted c.txt,
    // both made before the kill.
    struct Next {
        const char* what;
        std::function<void(BFS::tvcDirectory&, const BFS::tvcDeletedInfo&)> call;
    };
    const std::vector<Next> nexts = {
        {"a listing of the folder",
         [](BFS::tvcDirectory& dir, const BFS::tvcDeletedInfo&) {
             dir.AllocateTemporary("DATA:docs", 0);
             dir.getDeletedFiles(false);
         }},
        {"a listing of another folder",
         [](BFS::tvcDirectory& deep, const BFS::tvcDeletedInfo&) {
             EXPECT_EQ(namesOf(deep.getDeletedFiles(false)), (std::vector<std::string>{"c.txt"}));
         }},
        {"a purge of another file",
         [](BFS::tvcDirectory& deep, const BFS::tvcDeletedInfo& c) { deep.PurgeDeletedFile(c); }},
        {"a salvage of another file",
         [](BFS::tvcDirectory& deep, const BFS::tvcDeletedInfo& c) { deep.RecoverDeletedFile(c, ""); }},
    };
    struct Point {
        const char* name;
        bool recordGone;
    };
    for (const Point point : {Point{"purge-marked", false}, Point{"purge-committed", true}})
        for (const Next& next : nexts) {
            SCOPED_TRACE(std::string("killed at ") + point.name + ", then " + next.what);
            tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
            AliceOnFs1 connection;
            BFS::tvcDirectory dir(connection);
            dir.AllocateTemporary("DATA:docs", 0);
            const BFS::tvcDeletedInfo record = dir.getDeletedFiles(false).front();
            ASSERT_EQ(record.getFileName(), "a.txt");
            const std::string kept = net.store().salvagePath("FS1", "DATA", record.getSequence());
            BFS::tvcDirectory deep(connection);
            deep.AllocateTemporary("DATA:docs/alpha/deep", 0);
            const BFS::tvcDeletedInfo c = deep.getDeletedFiles(false).front();

            const pid_t child = purgeUntil(point.name, record);
            ASSERT_GT(child, 0);
            killStopped(child);
            const std::vector<std::string> orphan = {"the bytes " + std::to_string(record.getSequence()) +
                                                     " have no record"};
            EXPECT_EQ(keptBytesAmiss(net), point.recordGone ? orphan : std::vector<std::string>{});

            EXPECT_EQ(codeOf([&] { next.call(deep, c); }), 0);

            EXPECT_EQ(keptBytesAmiss(net), std::vector<std::string>{});
            // The killed purge's mark has done its work.
            EXPECT_FALSE(exists(net.store().salvageRoot("FS1", "DATA") + "/purging/p" + std::to_string(child) + "-0"));
            dir.AllocateTemporary("DATA:docs", 0);
            const std::vector<std::string> listed = listedWithoutWaiting(net, dir);
            if (point.recordGone) {
                EXPECT_EQ(listed, (std::vector<std::string>{"empty.txt", "clash.txt"}));
                EXPECT_FALSE(exists(kept));
            } else {
                EXPECT_EQ(listed, (std::vector<std::string>{"a.txt", "empty.txt", "clash.txt"}));
                EXPECT_EQ(tvctest::readFile(kept), "first bytes");
            }
        }
}

// A process that has looked at the folder of the marks and found only its own looks again only
// once a name there changed: what another process leaves between two purges of one run, or moves
// there, is still finished by the next purge of the run.
TEST(BfsDirectoryPurgeKilled, whatIsLeftBetweenTwoPurgesOfARunIsFinishedByTheNext) {
    struct Case {
        const char* what;
        bool recordGone;
        // Leaves the purge of the record half done, in another process or by hand.
        std::function<void(tvctest::SimNet&, const BFS::tvcDeletedInfo&)> leave;
    };
    const auto killedAt = [](const char* point) {
        return [point](tvctest::SimNet&, const BFS::tvcDeletedInfo& record) {
            const pid_t child = purgeUntil(point, record);
            ASSERT_GT(child, 0);
            killStopped(child);
        };
    };
    const std::vector<Case> cases = {
        {"a purge killed once committed", true, killedAt("purge-committed")},
        {"a purge killed once marked", false, killedAt("purge-marked")},
        {"an ended process's mark moved in", true,
         [](tvctest::SimNet& net, const BFS::tvcDeletedInfo& record) {
             const std::string area = net.store().salvageRoot("FS1", "DATA");
             net.store().exec("DELETE FROM deleted_files WHERE id = ?1", {record.getSequence()});
             tvctest::writeFile(area + "/p1-0", std::to_string(record.getSequence()));
             std::filesystem::rename(area + "/p1-0", area + "/purging/p1-0");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
        AliceOnFs1 connection;
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:docs", 0);
        const std::list<BFS::tvcDeletedInfo> files = dir.getDeletedFiles(false);
        ASSERT_EQ(namesOf(files), (std::vector<std::string>{"a.txt", "empty.txt", "clash.txt"}));
        const std::string kept = net.store().salvagePath("FS1", "DATA", files.front().getSequence());
        // The run has purged before and looked at the folder since: it holds this process's mark only.
        EXPECT_EQ(codeOf([&] { dir.PurgeDeletedFile(*std::next(files.begin())); }), 0);
        EXPECT_EQ(namesOf(dir.getDeletedFiles(false)), (std::vector<std::string>{"a.txt", "clash.txt"}));

        c.leave(net, files.front());
        EXPECT_EQ(codeOf([&] { dir.PurgeDeletedFile(files.back()); }), 0);

        EXPECT_EQ(keptBytesAmiss(net), std::vector<std::string>{});
        EXPECT_EQ(exists(kept), !c.recordGone);
        // Only this process's own mark is left.
        EXPECT_EQ(folderNames(net.store().salvageRoot("FS1", "DATA") + "/purging"),
                  std::vector<std::string>{"p" + std::to_string(::getpid()) + "-0"});
    }
}

// A purge that runs while another process lists the volume is its own to finish: the listing
// waits for nothing, before or after the purge's commit, and the purge goes through.
TEST(BfsDirectoryPurge, aListingWhileAPurgeRunsWaitsForNothingAndThePurgeGoesThrough) {
    struct Case {
        const char* point;
        bool committed;
    };
    for (const Case& c : {Case{"purge-marked", false}, Case{"purge-committed", true}}) {
        SCOPED_TRACE(c.point);
        tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
        AliceOnFs1 connection;
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:docs", 0);
        const BFS::tvcDeletedInfo record = dir.getDeletedFiles(false).front();
        ASSERT_EQ(record.getFileName(), "a.txt");

        const pid_t child = purgeUntil(c.point, record);
        ASSERT_GT(child, 0);
        EXPECT_EQ(listedWithoutWaiting(net, dir), c.committed
                                                      ? (std::vector<std::string>{"empty.txt", "clash.txt"})
                                                      : (std::vector<std::string>{"a.txt", "empty.txt", "clash.txt"}));
        EXPECT_EQ(resumeStopped(child), 0);

        EXPECT_EQ(keptBytesAmiss(net), std::vector<std::string>{});
        EXPECT_EQ(listedWithoutWaiting(net, dir), (std::vector<std::string>{"empty.txt", "clash.txt"}));
    }
}

// alice's Erase in DATA:sales comes from her group's trustee there, as in the sample network.
const char* const kSalesTeamNetwork = R"JSON({
  "crypt_cost": 1,
  "trees": [ { "name": "ACME", "objects": [
      { "name": "Acme", "class": "Organization" },
      { "name": "Sales.Acme", "class": "Organizational Unit" },
      { "name": "alice.Sales.Acme", "class": "User", "password": "alice-pw" },
      { "name": "Sales-Team.Sales.Acme", "class": "Group", "members": ["alice.Sales.Acme"] } ] } ],
  "servers": [ { "name": "FS1", "tree": "ACME", "volumes": [
      { "name": "DATA", "number": 1,
        "files": [ { "path": "sales/q1-report.txt", "content": "Q1" } ],
        "deleted": [ { "path": "sales/old-report.txt", "content": "An outdated report" } ],
        "trustees": [ { "path": "sales", "object": "Sales-Team.Sales.Acme", "rights": "RWCEMF" } ] } ] } ]
})JSON";

struct AliceOfSales : BCP::bcpConnection2 {
    AliceOfSales() : BCP::bcpConnection2(0, 0) {
        OpenConnByName("FS1", 0x8000, 8, 0x8000);
        LoginToFileServer("alice.Sales.Acme", "alice-pw");
    }
};

// What another process does while alice's purge stands between its check of Erase and its
// removal (stopped once its mark is said, holding the read its check was made on): a right
// taken from her there is never used. The purge is refused, the deleted file stays with its
// bytes, and so do her later purges. What leaves her the right lets the purge go through.
TEST(BfsDirectoryPurge, aRightTakenBetweenThePurgesCheckAndItsRemovalIsNotUsed) {
    const auto erase = static_cast<long long>(absRights::Erase);
    struct Case {
        const char* what;
        std::function<void(simnet::Store&)> change;
        bool purged;
    };
    const std::vector<Case> cases = {
        {"Erase taken from the group's trustee",
         [&](simnet::Store& store) {
             store.exec("UPDATE trustees SET rights = rights & ~?1 WHERE path = 'sales'", {erase});
         },
         false},
        {"the group's trustee removed",
         [](simnet::Store& store) { store.exec("DELETE FROM trustees WHERE path = 'sales'"); }, false},
        {"alice taken out of the group",
         [](simnet::Store& store) {
             store.exec("DELETE FROM group_members WHERE member_id = (SELECT id FROM objects WHERE name = 'alice')");
         },
         false},
        {"Erase taken and given back",
         [&](simnet::Store& store) {
             store.exec("UPDATE trustees SET rights = rights & ~?1 WHERE path = 'sales'", {erase});
             store.exec("UPDATE trustees SET rights = rights | ?1 WHERE path = 'sales'", {erase});
         },
         true},
        {"a write that changes no right",
         [](simnet::Store& store) {
             store.exec("INSERT INTO console_messages(server_id, message) VALUES(1, 'meanwhile')");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tvctest::SimNet net(kSalesTeamNetwork);
        AliceOfSales connection;
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:sales", 0);
        const std::list<BFS::tvcDeletedInfo> files = dir.getDeletedFiles(false);
        ASSERT_EQ(namesOf(files), std::vector<std::string>{"old-report.txt"});
        const BFS::tvcDeletedInfo record = files.front();
        const std::string kept = net.store().salvagePath("FS1", "DATA", record.getSequence());

        const pid_t child = runUntilStopped([&] {
            AliceOfSales own;
            BFS::tvcDirectory purging(own);
            purging.AllocateTemporary("DATA:sales", 0);
            ::setenv("TVC_STOP_AT", "purge-marked", 1);
            const int code = codeOf([&] { purging.PurgeDeletedFile(record); });
            // Went through: 0; refused: 1; any other failure: 3.
            ::_exit(code == 0 ? 0 : code == BFS::NO_RIGHTS ? 1 : 3);
        });
        ASSERT_GT(child, 0);
        // The purge holds a read only: the change is made at once.
        {
            tvctest::GiveUpAtOnce hook;
            ASSERT_EQ(codeOf([&] { c.change(net.store()); }), 0);
        }
        EXPECT_EQ(resumeStopped(child), c.purged ? 0 : 1);

        EXPECT_EQ(
            net.store().scalar("SELECT count(*) FROM deleted_files WHERE id = ?1", {record.getSequence()}).integer(),
            c.purged ? 0 : 1);
        EXPECT_EQ(exists(kept), !c.purged);
        EXPECT_EQ(keptBytesAmiss(net), std::vector<std::string>{});
        if (!c.purged) {
            EXPECT_EQ(tvctest::readFile(kept), "An outdated report");
            EXPECT_EQ(codeOf([&] { dir.PurgeDeletedFile(record); }), BFS::NO_RIGHTS);
            EXPECT_TRUE(exists(kept));
        }
    }
}

// Another process that purges or salvages the file while alice's purge of it stands between its
// check and its removal: her purge finds no such file, and touches neither the bytes the other
// salvaged nor anything else; no bytes are left without a record.
TEST(BfsDirectoryPurge, aFileTakenBetweenThePurgesCheckAndItsRemovalIsLeftToWhatTookIt) {
    struct Case {
        const char* what;
        bool salvaged;
    };
    for (const Case& c : {Case{"purged by another process", false}, Case{"salvaged by another process", true}}) {
        SCOPED_TRACE(c.what);
        tvctest::SimNet net(kSalesTeamNetwork);
        AliceOfSales connection;
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:sales", 0);
        const BFS::tvcDeletedInfo record = dir.getDeletedFiles(false).front();
        const std::string kept = net.store().salvagePath("FS1", "DATA", record.getSequence());
        const std::string restored = net.volumeRoot("FS1", "DATA") + "/sales/old-report.txt";

        const pid_t child = runUntilStopped([&] {
            AliceOfSales own;
            BFS::tvcDirectory purging(own);
            purging.AllocateTemporary("DATA:sales", 0);
            ::setenv("TVC_STOP_AT", "purge-marked", 1);
            ::_exit(codeOf([&] { purging.PurgeDeletedFile(record); }) == BFS::INVALID_PATH ? 1 : 3);
        });
        ASSERT_GT(child, 0);
        if (c.salvaged)
            EXPECT_EQ(codeOf([&] { dir.RecoverDeletedFile(record, ""); }), 0);
        else
            EXPECT_EQ(codeOf([&] { dir.PurgeDeletedFile(record); }), 0);
        EXPECT_EQ(resumeStopped(child), 1);

        EXPECT_EQ(net.store().scalar("SELECT count(*) FROM deleted_files").integer(), 0);
        EXPECT_FALSE(exists(kept));
        EXPECT_EQ(keptBytesAmiss(net), std::vector<std::string>{});
        if (c.salvaged)
            EXPECT_EQ(tvctest::readFile(restored), "An outdated report");
        else
            EXPECT_FALSE(exists(restored));
        // The ended purge's mark is gone with the next call; this process's own, where it purged, stays.
        EXPECT_EQ(namesOf(dir.getDeletedFiles(false)), std::vector<std::string>{});
        EXPECT_EQ(folderNames(net.store().salvageRoot("FS1", "DATA") + "/purging"),
                  c.salvaged ? std::vector<std::string>{}
                             : std::vector<std::string>{"p" + std::to_string(::getpid()) + "-0"});
    }
}

// A look at the folder of the marks that finds another process's mark looks again at the next
// call, though no name in the folder has changed since: that process's purge, killed once its
// record is gone, is then finished by this process's next call.
TEST(BfsDirectoryPurgeKilled, aPurgeKilledAfterAnotherProcessSawItsMarkIsFinishedByThatProcess) {
    tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
    AliceOnFs1 connection;
    BFS::tvcDirectory dir(connection);
    dir.AllocateTemporary("DATA:docs", 0);
    const BFS::tvcDeletedInfo record = dir.getDeletedFiles(false).front();
    ASSERT_EQ(record.getFileName(), "a.txt");
    const std::string kept = net.store().salvagePath("FS1", "DATA", record.getSequence());

    const pid_t child = purgeUntil("purge-committed", record);
    ASSERT_GT(child, 0);
    EXPECT_EQ(namesOf(dir.getDeletedFiles(false)), (std::vector<std::string>{"empty.txt", "clash.txt"}));
    killStopped(child);

    EXPECT_EQ(namesOf(dir.getDeletedFiles(false)), (std::vector<std::string>{"empty.txt", "clash.txt"}));
    EXPECT_EQ(keptBytesAmiss(net), std::vector<std::string>{});
    EXPECT_FALSE(exists(kept));
}

// A purge's mark and a salvage's journal have their names only once their process holds them:
// another process that looks at the volume while a purge or a salvage makes its file (a listing
// that settles the volume, or one stopped while it holds a journal for a look) neither takes
// the file nor makes the call fail. So the purge or the salvage, killed once its change is
// committed, is finished by the next call like any other.
TEST(BfsDirectoryKilled, aMarkOrJournalBeingMadeIsLeftToItsProcess) {
    struct Case {
        const char* what;
        const char* killedAt;
        bool salvage;
    };
    for (const Case& c : {Case{"a purge", "purge-committed", false}, Case{"a salvage", "salvage-moved", true}}) {
        SCOPED_TRACE(c.what);
        tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
        AliceOnFs1 connection;
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:docs", 0);
        const BFS::tvcDeletedInfo record = dir.getDeletedFiles(false).front();
        ASSERT_EQ(record.getFileName(), "a.txt");
        const std::string docs = net.volumeRoot("FS1", "DATA") + "/docs";

        // Logged in before the call below takes the write lock, and stopped until it is asked to list.
        std::unique_ptr<ChildAtStops> looking;
        if (c.salvage) {
            looking = std::make_unique<ChildAtStops>([] {
                ::setenv("TVC_STOP_AT", "settle-look-locked", 1);
                AliceOnFs1 own;
                BFS::tvcDirectory calls(own);
                calls.AllocateTemporary("DATA:docs", 0);
                ::raise(SIGSTOP);
                calls.getDeletedFiles(false);
            });
            ASSERT_TRUE(looking->stopped());
        }
        ChildAtStops child([&] {
            ::setenv("TVC_STOP_AT", (std::string("process-file-made,") + c.killedAt).c_str(), 1);
            AliceOnFs1 own;
            BFS::tvcDirectory calls(own);
            calls.AllocateTemporary("DATA:docs", 0);
            if (c.salvage)
                calls.RecoverDeletedFile(record, "");
            else
                calls.PurgeDeletedFile(record);
        });
        ASSERT_TRUE(child.stopped());
        if (c.salvage) {
            // The salvage makes its journal under the network's write lock, which a settling
            // (and a login) waits for: only a look at the journals meets it.
            // It stops while it holds a journal for a look, should it find one by its name.
            looking->resume();
            if (!looking->stopped()) {
                EXPECT_EQ(looking->status(), 0);
            }
        } else {
            EXPECT_EQ(codeOf([&] { dir.getDeletedFiles(false); }), 0);
        }
        child.resume();
        ASSERT_TRUE(child.stopped()) << "the call failed: status " << child.status();
        child.kill();
        if (looking && looking->stopped())
            looking->resume();

        const std::vector<std::string> listed = namesOf(dir.getDeletedFiles(false));
        EXPECT_EQ(listed, (std::vector<std::string>{"empty.txt", "clash.txt"}));
        EXPECT_EQ(keptBytesAmiss(net), std::vector<std::string>{});
        if (c.salvage) {
            EXPECT_EQ(tvctest::readFile(docs + "/a.txt"), "first bytes");
        }
    }
}

// Where its mark or journal is made under a name (a file system that makes no file without
// one), a purge or a salvage killed between making the file and holding it leaves the file
// behind under the name it is made under. A look at the volume leaves it to its process while
// that lives, and removes it once the process is gone; the next purge or salvage goes through.
TEST(BfsDirectoryKilled, aMarkOrJournalLeftWhileItWasMadeIsRemovedOnceItsProcessIsGone) {
    for (const bool salvage : {false, true}) {
        SCOPED_TRACE(salvage ? "a salvage" : "a purge");
        tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
        const tvctest::ScopedEnv named("TVC_NO_UNNAMED_FILES", "1");
        AliceOnFs1 connection;
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:docs", 0);
        const BFS::tvcDeletedInfo record = dir.getDeletedFiles(false).front();
        const std::string folder = net.store().salvageRoot("FS1", "DATA") + (salvage ? "/salvaging" : "/purging");
        const auto beingMade = [&] {
            std::vector<std::string> names;
            for (const std::string& name : folderNames(folder))
                if (name.size() > 4 && name.compare(name.size() - 4, 4, ".new") == 0)
                    names.push_back(name);
            return names;
        };

        ChildAtStops child([&] {
            ::setenv("TVC_STOP_AT", "process-file-made", 1);
            AliceOnFs1 own;
            BFS::tvcDirectory calls(own);
            calls.AllocateTemporary("DATA:docs", 0);
            if (salvage)
                calls.RecoverDeletedFile(record, "");
            else
                calls.PurgeDeletedFile(record);
        });
        ASSERT_TRUE(child.stopped()) << "the call failed: status " << child.status();
        ASSERT_EQ(beingMade().size(), 1u);
        EXPECT_EQ(namesOf(dir.getDeletedFiles(false)), (std::vector<std::string>{"a.txt", "empty.txt", "clash.txt"}));
        EXPECT_EQ(beingMade().size(), 1u) << "the file of a live process was taken";
        child.kill();

        EXPECT_EQ(namesOf(dir.getDeletedFiles(false)), (std::vector<std::string>{"a.txt", "empty.txt", "clash.txt"}));
        EXPECT_EQ(beingMade(), std::vector<std::string>{});
        EXPECT_EQ(codeOf([&] {
                      if (salvage)
                          dir.RecoverDeletedFile(record, "");
                      else
                          dir.PurgeDeletedFile(record);
                  }),
                  0);
        EXPECT_EQ(keptBytesAmiss(net), std::vector<std::string>{});
    }
}

// Only the marks of ended processes' purges are acted on: anything else in the folder of the
// marks, or beside the kept bytes, stays as it is, even where it says a deleted file whose
// record is gone, and the listings stay reads; so does a mark that names, as the kept bytes of
// its file, what is no file of kept bytes (it is set aside). The purges go through beside it,
// but where the folder of the marks is no folder of the user's own: a purge that cannot say its
// mark is not made, and says which folder stopped it.
TEST(BfsDirectoryPurge, whatIsNoPurgesMarkIsLeftAloneAndTakesNoLock) {
    struct Case {
        const char* what;
        // Plants the thing (saying gone, the id of a record that is gone) and gives its path.
        std::function<std::string(const std::string& purging, const std::string& area, const std::string& gone)> plant;
        bool refused = false; // the purges, as the folder of the marks is none of the user's
    };
    const std::vector<Case> cases = {
        {"a folder of a mark's name",
         [](const std::string& purging, const std::string&, const std::string& gone) {
             tvctest::writeFile(purging + "/p1-0/inside", gone);
             return purging + "/p1-0";
         }},
        {"a link of a mark's name",
         [](const std::string& purging, const std::string& area, const std::string& gone) {
             tvctest::writeFile(area + "/elsewhere", gone);
             std::filesystem::create_symlink(area + "/elsewhere", purging + "/p1-0");
             return purging + "/p1-0";
         }},
        {"a named pipe of a mark's name",
         [](const std::string& purging, const std::string&, const std::string&) {
             EXPECT_EQ(::mkfifo((purging + "/p1-0").c_str(), 0600), 0);
             return purging + "/p1-0";
         }},
        {"a file of a mark's name that says no id",
         [](const std::string& purging, const std::string&, const std::string& gone) {
             tvctest::writeFile(purging + "/p1-0", "0" + gone);
             return purging + "/p1-0";
         }},
        {"a file of no mark's name",
         [](const std::string& purging, const std::string&, const std::string& gone) {
             tvctest::writeFile(purging + "/" + gone, gone);
             return purging + "/" + gone;
         }},
        {"the folder of the marks a link",
         [](const std::string& purging, const std::string& area, const std::string& gone) {
             tvctest::writeFile(area + "/elsewhere/p1-0", gone);
             std::filesystem::remove(purging);
             std::filesystem::create_directory_symlink(area + "/elsewhere", purging);
             return area + "/elsewhere/p1-0";
         },
         true},
        {"a mark of another user's",
         [](const std::string& purging, const std::string&, const std::string& gone) {
             tvctest::writeFile(purging + "/p1-0", gone);
             const struct passwd* const nobody = ::getpwnam("nobody");
             EXPECT_TRUE(nobody && ::chown((purging + "/p1-0").c_str(), nobody->pw_uid, nobody->pw_gid) == 0);
             return purging + "/p1-0";
         }},
        {"a folder of the marks of another user's",
         [](const std::string& purging, const std::string&, const std::string& gone) {
             tvctest::writeFile(purging + "/p1-0", gone);
             const struct passwd* const nobody = ::getpwnam("nobody");
             EXPECT_TRUE(nobody && ::chown(purging.c_str(), nobody->pw_uid, nobody->pw_gid) == 0);
             return purging + "/p1-0";
         },
         true},
        {"the bytes of a copy without a record",
         [](const std::string&, const std::string& area, const std::string& gone) {
             tvctest::writeFile(area + "/" + gone + ".copying", "copied");
             return area + "/" + gone + ".copying";
         }},
        {"an ended process's mark naming a folder as the kept bytes of a record that is gone",
         [](const std::string& purging, const std::string& area, const std::string& gone) {
             tvctest::writeFile(area + "/" + gone + "/inside", "inside");
             tvctest::writeFile(purging + "/p1-0", gone);
             return area + "/" + gone + "/inside";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
        AliceOnFs1 connection;
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:docs", 0);
        const std::list<BFS::tvcDeletedInfo> files = dir.getDeletedFiles(false);
        ASSERT_EQ(files.size(), 3u);
        const std::string area = net.store().salvageRoot("FS1", "DATA");
        const std::string purging = area + "/purging";
        std::filesystem::create_directories(purging);
        const std::string planted = c.plant(purging, area, std::to_string(files.back().getSequence() + 100));

        EXPECT_EQ(listedWithoutWaiting(net, dir), (std::vector<std::string>{"a.txt", "empty.txt", "clash.txt"}));
        for (const BFS::tvcDeletedInfo& file : files) {
            int code = 0;
            const std::string refusal = refusalOf([&] { dir.PurgeDeletedFile(file); }, &code);
            if (!refusal.empty()) {
                EXPECT_EQ(code, BFS::IO_FAILURE);
            }
            if (c.refused) {
                EXPECT_NE(refusal.find("Cannot mark the purge of " + file.getFileName()), std::string::npos) << refusal;
                EXPECT_NE(refusal.find(purging), std::string::npos) << refusal;
            } else {
                EXPECT_EQ(refusal, "") << file.getFileName();
            }
        }
        EXPECT_EQ(keptBytesAmiss(net), std::vector<std::string>{});
        EXPECT_EQ(listedWithoutWaiting(net, dir), c.refused ? namesOf(files) : std::vector<std::string>{});
        EXPECT_TRUE(exists(planted));
    }
}

// The opens of a folder itself, by any process, counted from the object's making on (inotify).
class FolderOpens {
public:
    explicit FolderOpens(const std::string& folder) : m_notes(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_notes >= 0)
            m_watch = ::inotify_add_watch(m_notes, folder.c_str(), IN_OPEN | IN_ONLYDIR);
    }
    ~FolderOpens() {
        if (m_notes >= 0)
            ::close(m_notes);
    }
    FolderOpens(const FolderOpens&) = delete;
    FolderOpens& operator=(const FolderOpens&) = delete;

    bool watching() const { return m_watch >= 0; }
    // The opens since the last question.
    int taken() {
        int opens = 0;
        alignas(inotify_event) char notes[4096];
        for (ssize_t n; (n = ::read(m_notes, notes, sizeof notes)) > 0;)
            for (const char* at = notes; at < notes + n;) {
                inotify_event event{};
                std::memcpy(&event, at, sizeof event);
                // The folder's own open has no name; a file opened in it has its name.
                if ((event.mask & IN_OPEN) && event.len == 0)
                    ++opens;
                at += sizeof event + event.len;
            }
        return opens;
    }

private:
    int m_notes;
    int m_watch = -1;
};

// The id of a process that has ended.
pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    EXPECT_GT(child, 0);
    EXPECT_EQ(::waitpid(child, nullptr, 0), child);
    return child;
}

// Lists the deleted files of the folder twice, as two calls of a program do, after which the
// folder of the salvage area (of the marks or of the journals) is empty; two more listings are
// reads, and, where the folder is the marks' (taken as clean), do not look at it.
void expectListingsLeaveTheFolderClean(tvctest::SimNet& net, BFS::tvcDirectory& dir, const std::string& folder,
                                       bool marks) {
    FolderOpens opens(folder);
    ASSERT_TRUE(opens.watching());
    const std::vector<std::string> listed = namesOf(dir.getDeletedFiles(false));
    EXPECT_EQ(namesOf(dir.getDeletedFiles(false)), listed);
    EXPECT_EQ(folderNames(folder), std::vector<std::string>{});
    opens.taken();
    EXPECT_EQ(listedWithoutWaiting(net, dir), listed);
    EXPECT_EQ(listedWithoutWaiting(net, dir), listed);
    if (marks) {
        EXPECT_EQ(opens.taken(), 0) << "the folder of the marks is still read on every call";
    }
}

// A process's mark or journal is cleared by its first byte alone, so what an ended process left
// cleared still holds the rest of what it said: the other digits of the id of a mark, the rest
// of the id and the paths of a journal. It says nothing, whatever the id had of digits. The next
// listing removes it, and the folder is taken as clean again.
TEST(BfsDirectoryKilled, aClearedMarkOrJournalOfAnEndedProcessIsRemovedByTheNextListing) {
    struct Case {
        const char* folder;
        bool marks;
        // What the file said of the deleted file id before it was cleared: a mark the id, a
        // journal the id, the entry's path, the real file's, and that file's device and inode.
        std::string (*said)(long long id);
    };
    const Case cases[] = {
        {"purging", true,
         [](long long id) {
             std::string text = std::to_string(id);
             text.resize(24, '\0');
             return text;
         }},
        {"salvaging", false,
         [](long long id) {
             return std::to_string(id) + '\0' + "docs/a.txt" + '\0' + "docs/a.txt" + '\0' + "2049" + '\0' + "131" +
                    '\0';
         }},
    };
    for (const Case& c : cases) {
        for (const long long id : {7LL, 13LL, 123456789012LL}) {
            SCOPED_TRACE(std::string("the file of ") + std::to_string(id) + " in " + c.folder + ", cleared");
            tvctest::SimNet net(tvctest::kDeletedFilesNetwork);
            AliceOnFs1 connection;
            BFS::tvcDirectory dir(connection);
            dir.AllocateTemporary("DATA:docs", 0);
            const std::string folder = net.store().salvageRoot("FS1", "DATA") + "/" + c.folder;
            std::filesystem::create_directories(folder);
            std::string cleared = c.said(id);
            cleared[0] = '\0';
            const std::string file = folder + "/p" + std::to_string(endedProcess()) + "-0";
            tvctest::writeFile(file, cleared);

            expectListingsLeaveTheFolderClean(net, dir, folder, c.marks);
            EXPECT_FALSE(exists(file));
            EXPECT_EQ(namesOf(dir.getDeletedFiles(false)),
                      (std::vector<std::string>{"a.txt", "empty.txt", "clash.txt"}));
            EXPECT_EQ(keptBytesAmiss(net), std::vector<std::string>{});
        }
    }
}

// A purge refused once its mark was said (the right taken from alice meanwhile) clears its mark;
// its process, killed after, leaves the cleared mark behind. The next listing removes it, whatever
// the id of the deleted file had of digits, and the deleted file stays with its bytes.
TEST(BfsDirectoryPurgeKilled, theClearedMarkOfARefusedPurgeIsRemovedOnceItsProcessIsKilled) {
    const auto erase = static_cast<long long>(absRights::Erase);
    for (const long long id : {7LL, 13LL, 123456789012LL}) {
        SCOPED_TRACE("the deleted file " + std::to_string(id));
        tvctest::SimNet net(kSalesTeamNetwork);
        // The network's one deleted file, given the id of the case, its kept bytes with it.
        const long long made = net.store().scalar("SELECT id FROM deleted_files").integer();
        net.store().exec("UPDATE deleted_files SET id = ?2 WHERE id = ?1", {made, id});
        const std::string kept = net.store().salvagePath("FS1", "DATA", id);
        std::filesystem::rename(net.store().salvagePath("FS1", "DATA", made), kept);
        AliceOfSales connection;
        BFS::tvcDirectory dir(connection);
        dir.AllocateTemporary("DATA:sales", 0);
        const BFS::tvcDeletedInfo record = dir.getDeletedFiles(false).front();
        ASSERT_EQ(record.getSequence(), id);
        const std::string purging = net.store().salvageRoot("FS1", "DATA") + "/purging";

        ChildAtStops child([&] {
            AliceOfSales own;
            BFS::tvcDirectory calls(own);
            calls.AllocateTemporary("DATA:sales", 0);
            ::setenv("TVC_STOP_AT", "purge-marked", 1);
            // Refused: it stops again, to be killed there.
            if (codeOf([&] { calls.PurgeDeletedFile(record); }) != BFS::NO_RIGHTS)
                ::_exit(3);
            ::raise(SIGSTOP);
        });
        ASSERT_TRUE(child.stopped()) << "the purge did not say its mark: status " << child.status();
        {
            tvctest::GiveUpAtOnce hook;
            ASSERT_EQ(codeOf([&] {
                          net.store().exec("UPDATE trustees SET rights = rights & ~?1 WHERE path = 'sales'", {erase});
                      }),
                      0);
        }
        child.resume();
        ASSERT_TRUE(child.stopped()) << "the purge was not refused: status " << child.status();
        const std::vector<std::string> marks = folderNames(purging);
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(tvctest::readFile(purging + "/" + marks.front()).substr(0, 1), std::string(1, '\0'))
            << "the refused purge's mark is still said";
        child.kill();

        expectListingsLeaveTheFolderClean(net, dir, purging, true);
        EXPECT_EQ(namesOf(dir.getDeletedFiles(false)), std::vector<std::string>{"old-report.txt"});
        EXPECT_EQ(tvctest::readFile(kept), "An outdated report");
        EXPECT_EQ(keptBytesAmiss(net), std::vector<std::string>{});
    }
}

} // namespace
