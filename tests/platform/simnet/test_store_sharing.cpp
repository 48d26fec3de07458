// The names SQLite opens beside a network's database (its log, its shared-memory file and a
// rollback journal): what root's and the owner's programs do with them while they share the
// network, and what the owner's open does with what someone else put there while an older
// version left the network's folder open to all.

#include "bcpException.h"
#include "networkOwners.h"
#include "simnetFixture.h"
#include "simnetOwnership.h"
#include "simnetStore.h"
#include "stoppedProcess.h"
#include "tvcTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using simnet::Store;
using tvctest::SimNet;
using namespace networkowners;

namespace {

// Whether the process may act as the network's owner and as others.
bool asRoot() {
    return ::geteuid() == 0;
}

// Starts the program (an argument vector, no shell) as the user, its output thrown away.
pid_t startAs(uid_t user, const std::vector<std::string>& argv) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (!tvctest::becomeUser(user))
            ::_exit(97);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(96);
    }
    return child;
}

// The exit status of a started program (-1 when it did not exit).
int endOf(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The injected failures stored in the network, by operation, as root's program reads them.
std::set<std::string> faultsStored(const std::string& directory) {
    std::set<std::string> stored;
    Store store(directory);
    for (const simnet::Row& row : store.query("SELECT operation FROM faults"))
        stored.insert(row.text(0));
    return stored;
}

// The names in the network's folder that something was put aside under.
std::vector<std::string> setAside(const std::string& directory) {
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.path().filename().string().find(".aside") != std::string::npos ||
            entry.path().filename().string().find(".copy") != std::string::npos)
            aside.push_back(entry.path().filename().string());
    return aside;
}

std::string integrityOf(const std::string& database) {
    return SimNet::run("/usr/bin/sqlite3", {database, "PRAGMA integrity_check;"}).out;
}

// Whether the user's open of the network at directory, and a write on it, is refused with
// FileFailed naming naming (anything, where it is empty): 0 when it is, 1 when it went through, 2
// when it failed otherwise. An open that hangs is ended.
int openRefusedAs(uid_t user, const std::string& directory, const std::string& naming = std::string()) {
    return inChildAs(user, [&] {
        ::alarm(30);
        try {
            Store store(directory);
            store.transaction([&] { store.setSetting("written", "yes"); });
        } catch (const bcpException& e) {
            return e.getCode() == Store::FileFailed && e.getDescription().find(naming) != std::string::npos ? 0 : 2;
        }
        return 1;
    });
}

// The user's open of the network at directory and a write on it, in a child process, bounded:
// 0 when it went through (see inChildAs).
int writtenAs(uid_t user, const std::string& directory) {
    return inChildAs(user, [&] {
        ::alarm(30);
        Store store(directory);
        store.transaction([&] { store.setSetting("written", "yes"); });
        return 0;
    });
}

// Takes the log and the shared-memory file away from beside the database, as the last program of
// an older version to close the network left it (current ones keep both).
void removeLogAndSharedMemory(const std::string& database) {
    for (const char* suffix : {"-wal", "-shm"})
        ::unlink((database + suffix).c_str());
}

// Whether root's program reads back the setting that writtenAs wrote.
bool rootReadsWhatWasWritten(const std::string& directory) {
    return inChildAs(0, [&] { return Store(directory).setting("written") == "yes" ? 0 : 1; }) == 0;
}

// Root's program is held between making the log (when 1) or the shared-memory file (when 2) and
// giving it to the network's owner, as a busy machine may hold it, while the owner's programs
// open the network, commit a change and close it, one after the other. Each one's change is
// stored, root's too, nothing is put aside, and the database is whole.
TEST(SharedNetwork, theOwnersChangesHoldWhileRootsProgramGivesItTheFilesBesideTheDatabase) {
    if (!asRoot())
        GTEST_SKIP() << "needs root to act as the network's owner and as root's program";
    ASSERT_EQ(::access("/usr/bin/strace", X_OK), 0)
        << "strace holds root's program; scripts/install-deps.sh installs it";
    for (const char* when : {"1", "2"}) {
        SCOPED_TRACE(std::string("root held at its fchown number ") + when);
        SimNet net;
        giveNetworkTo(net, kOwner);
        if (HasFatalFailure())
            return;
        const std::string directory = net.networkDirectory();
        const std::string database = net.databasePath();
        removeLogAndSharedMemory(database);

        const pid_t root = startAs(0, {"/usr/bin/strace", "-f", "-o", "/dev/null", "-e",
                                       std::string("inject=fchown:delay_enter=1500000:when=") + when,
                                       SimNet::toolPath(), "set", "fault", "rootop", "1"});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<std::string> done;
        for (int i = 0; i < 10; ++i) {
            const std::string operation = "ownerop" + std::to_string(i);
            if (endOf(startAs(kOwner, {SimNet::toolPath(), "set", "fault", operation, "1"})) == 0)
                done.push_back(operation);
        }
        EXPECT_EQ(endOf(root), 0) << "root's program failed";

        EXPECT_EQ(done.size(), 10u) << "the owner's programs were refused";
        const std::set<std::string> stored = faultsStored(directory);
        for (const std::string& operation : done)
            EXPECT_EQ(stored.count(operation), 1u) << operation << " was reported done but is not stored";
        EXPECT_EQ(stored.count("rootop"), 1u);
        EXPECT_EQ(setAside(directory), std::vector<std::string>{});
        for (const char* suffix : {"-wal", "-shm"})
            EXPECT_TRUE(isPrivateFileOf(database + suffix, kOwner)) << suffix;
        EXPECT_EQ(integrityOf(database), "ok\n");
    }
}

// Turns the fixture's network into one an older version made for the owner and left as its last
// program closed it: the volumes not yet kept to the owner, the folder open to all, and neither
// the log nor the shared-memory file there.
void makeOlderNetworkOfTheOwner(SimNet& net) {
    giveNetworkTo(net, kOwner);
    if (::testing::Test::HasFatalFailure())
        return;
    const std::string database = net.databasePath();
    ASSERT_EQ(SimNet::run("/usr/bin/sqlite3", {database, std::string("DELETE FROM settings WHERE key = '") +
                                                             simnet::kVolumesKeptSetting + "';"})
                  .status,
              0);
    ASSERT_EQ(::chmod(net.networkDirectory().c_str(), 0777), 0);
    removeLogAndSharedMemory(database);
}

// Root's sqlite3 shell (any SQLite program of root's but ours) makes the log or the
// shared-memory file of an older network as root and gives it to the owner only a moment later,
// held there by strace (when 1: the log, 2: the shared-memory file), while the owner's first
// programs mend the network and commit one change each. Every change reported done is stored,
// root's too: the owner's programs may be refused while the file is root's, but none goes on
// with a file of its own beside root's.
TEST(SharedNetwork, theOwnersChangesHoldWhileRootsSqliteShellGivesAnOlderNetworkItsFiles) {
    if (!asRoot())
        GTEST_SKIP() << "needs root to act as the network's owner and as root's program";
    ASSERT_EQ(::access("/usr/bin/strace", X_OK), 0)
        << "strace holds root's program; scripts/install-deps.sh installs it";
    for (const char* when : {"1", "2"}) {
        SCOPED_TRACE(std::string("root's shell held at its fchown number ") + when);
        SimNet net;
        makeOlderNetworkOfTheOwner(net);
        if (HasFatalFailure())
            return;
        const std::string directory = net.networkDirectory();
        const std::string database = net.databasePath();

        // The shell reads its statements from a pipe, one every 100 ms.
        int statements[2];
        ASSERT_EQ(::pipe2(statements, O_CLOEXEC), 0);
        // It waits for the lock as long as the test runs, as an administrator's shell would be
        // set to; what it says goes to a file of the test's.
        tvctest::TempDir said;
        const std::string errors = said.file("errors");
        const pid_t root = ::fork();
        ASSERT_GE(root, 0);
        if (root == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(statements[0], 0);
            ::dup2(null, 1);
            ::dup2(err, 2);
            ::execl("/usr/bin/strace", "strace", "-f", "-o", "/dev/null", "-e",
                    (std::string("inject=fchown:delay_enter=3000000:when=") + when).c_str(), "/usr/bin/sqlite3", "-cmd",
                    ".timeout 60000", database.c_str(), static_cast<char*>(nullptr));
            ::_exit(96);
        }
        ::close(statements[0]);
        std::thread feeding([&] {
            for (int i = 0; i < 40; ++i) {
                const std::string insert =
                    "INSERT INTO faults(operation, code) VALUES('root" + std::to_string(i) + "', 1);\n";
                if (::write(statements[1], insert.data(), insert.size()) != static_cast<ssize_t>(insert.size()))
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            ::close(statements[1]);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::vector<std::string> done;
        for (int i = 0; i < 30; ++i) {
            const std::string operation = "own" + std::to_string(i);
            if (endOf(startAs(kOwner, {SimNet::toolPath(), "set", "fault", operation, "1"})) == 0)
                done.push_back(operation);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        feeding.join();
        EXPECT_EQ(endOf(root), 0) << "root's shell failed: " << tvctest::readFile(errors);

        EXPECT_FALSE(done.empty()) << "no program of the owner's went through";
        const std::set<std::string> stored = faultsStored(directory);
        for (const std::string& operation : done)
            EXPECT_EQ(stored.count(operation), 1u) << operation << " was reported done but is not stored";
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(stored.count("root" + std::to_string(i)), 1u) << "root's change " << i << " is not stored";
        EXPECT_EQ(setAside(directory), std::vector<std::string>{});
        EXPECT_EQ(integrityOf(database), "ok\n");
    }
}

// Programs of root's and of the owner's (or of the owner's alone) loop at once: each opens the
// network, commits one change and closes it, with short pauses. Every change a program reports
// done is stored, none is refused, nothing is put aside, and the database is whole.
TEST(SharedNetwork, programsOpeningCommittingAndClosingAtOnceLoseAndRefuseNothing) {
    if (!asRoot())
        GTEST_SKIP() << "needs root to act as the network's owner and as root's program";
    struct Case {
        const char* what;
        std::vector<uid_t> programs;
    };
    // Four seconds a case in the whole test; the suite runs this one alone for minutes as well
    // (test_simnet_store_sharing_load sets TVC_LOAD_SECONDS).
    const char* asked = std::getenv("TVC_LOAD_SECONDS");
    const int seconds = asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 4;
    // Each program tries at least this many changes, however long a busy machine takes for them.
    constexpr long atLeast = 20;
    for (const Case& c : {Case{"root's and the owner's", {0, kOwner, 0, kOwner, 0, kOwner}},
                          Case{"the owner's alone", {kOwner, kOwner, kOwner, kOwner, kOwner, kOwner}}}) {
        SCOPED_TRACE(c.what);
        SimNet net;
        giveNetworkTo(net, kOwner);
        if (HasFatalFailure())
            return;
        const std::string directory = net.networkDirectory();
        const std::string database = net.databasePath();
        removeLogAndSharedMemory(database);

        struct Program {
            pid_t pid;
            int report; // what it reports: how many it did, then how many were refused
        };
        std::vector<Program> programs;
        for (std::size_t p = 0; p < c.programs.size(); ++p) {
            int pipeEnds[2];
            ASSERT_EQ(::pipe(pipeEnds), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(pipeEnds[0]);
                long counts[2] = {0, 0};
                if (tvctest::becomeUser(c.programs[p])) {
                    std::minstd_rand random(static_cast<unsigned>(::getpid()));
                    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
                    for (long i = 0; i < atLeast || std::chrono::steady_clock::now() < end; ++i) {
                        try {
                            Store store(directory);
                            store.transaction([&] {
                                store.exec("INSERT INTO faults(operation, code) VALUES(?1, 1)",
                                           {"p" + std::to_string(p) + "-" + std::to_string(i)});
                            });
                            ++counts[0];
                        } catch (const bcpException&) {
                            ++counts[1];
                        }
                        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
                    }
                }
                const bool told = ::write(pipeEnds[1], counts, sizeof counts) == sizeof counts;
                ::_exit(told ? 0 : 1);
            }
            ::close(pipeEnds[1]);
            programs.push_back({child, pipeEnds[0]});
        }
        long reported = 0;
        for (std::size_t p = 0; p < programs.size(); ++p) {
            long counts[2] = {0, 0};
            EXPECT_EQ(::read(programs[p].report, counts, sizeof counts), static_cast<ssize_t>(sizeof counts));
            ::close(programs[p].report);
            EXPECT_EQ(endOf(programs[p].pid), 0);
            EXPECT_EQ(counts[1], 0) << "program " << p << " (uid " << c.programs[p] << ") was refused";
            EXPECT_GE(counts[0], atLeast) << "program " << p << " hardly ran";
            const long stored =
                Store(directory)
                    .scalar("SELECT count(*) FROM faults WHERE operation LIKE ?1", {"p" + std::to_string(p) + "-%"})
                    .integer();
            EXPECT_EQ(stored, counts[0]) << "program " << p << ": stored against reported done";
            std::printf("program %zu (uid %u): %ld done, %ld refused, %ld stored\n", p,
                        static_cast<unsigned>(c.programs[p]), counts[0], counts[1], stored);
            reported += counts[0];
        }
        EXPECT_GT(reported, 0);
        EXPECT_EQ(setAside(directory), std::vector<std::string>{});
        EXPECT_EQ(integrityOf(database), "ok\n");
    }
}

// A copy of the network's database as another user can make it while the database is readable
// by all, with one setting planted in it, and what SQLite leaves beside it when the process
// that changes it ends in the middle: the log of a committed change not yet in the database, or
// the rollback journal of an uncommitted one (which holds the pages as they were: the planted
// setting). Either, put beside the owner's database, would write the planted setting into it.
std::string strangersFileBesideACopy(const std::string& database, const std::string& folder, bool journal) {
    const std::string copy = folder + "/copy.db";
    std::filesystem::copy_file(database, copy, std::filesystem::copy_options::overwrite_existing);
    const pid_t child = ::fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open(copy.c_str(), &db) != SQLITE_OK)
            ::_exit(2);
        const char* steps = journal ? "PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF;"
                                      "INSERT OR REPLACE INTO settings(key, value) VALUES('planted', 'by a stranger');"
                                      "BEGIN; UPDATE settings SET value = 'changed' WHERE key = 'planted';"
                                    : "INSERT OR REPLACE INTO settings(key, value) VALUES('planted', 'by a stranger');";
        if (sqlite3_exec(db, steps, nullptr, nullptr, nullptr) != SQLITE_OK)
            ::_exit(3);
        ::_exit(0); // in the middle, as a killed process ends
    }
    if (endOf(child) != 0)
        return std::string();
    return copy + (journal ? "-journal" : "-wal");
}

// What someone else puts at a name beside the database of an older network (its folder open to
// all): none of it reaches the database, none of it keeps the owner's programs waiting or
// refused, and nothing it leads to is changed. Root's open refuses, naming the file, and
// changes nothing; the owner's open gives it up and works, its folder the owner's alone again.
TEST(NamesBesideTheDatabase, whatOthersPutThereInAnOlderNetworkNeverReachesTheDatabase) {
    if (!asRoot())
        GTEST_SKIP() << "needs root to act as the network's owner and as another user";
    // The owner's file outside the network that everybody may write, which others can link in.
    struct Outside {
        std::string path;
        std::string bytes;
    };
    struct Case {
        const char* what;
        const char* name; // the name beside network.db that root's open names
        // Puts it there as the other user or root would; the test runs as root.
        std::function<void(const std::string& database, const Outside& outside, tvctest::TempDir& strangers)> put;
    };
    const auto as = [](uid_t user, const std::function<int()>& body) { ASSERT_EQ(inChildAs(user, body), 0); };
    const auto hardLinkBy = [&](uid_t user, const char* suffix) {
        return [=](const std::string& database, const Outside& outside, tvctest::TempDir&) {
            as(user, [&] { return ::link(outside.path.c_str(), (database + suffix).c_str()); });
        };
    };
    const auto symbolicLinkBy = [&](uid_t user, const char* suffix) {
        return [=](const std::string& database, const Outside& outside, tvctest::TempDir&) {
            as(user, [&] { return ::symlink(outside.path.c_str(), (database + suffix).c_str()); });
        };
    };
    const auto strangersFile = [&](const char* suffix) {
        return [=](const std::string& database, const Outside& outside, tvctest::TempDir&) {
            as(kStranger, [&] {
                tvctest::writeFile(database + suffix, outside.bytes);
                return ::chmod((database + suffix).c_str(), 0666);
            });
        };
    };
    const auto strangersCrafted = [&](bool journal) {
        return [=](const std::string& database, const Outside&, tvctest::TempDir& strangers) {
            const std::string made = strangersFileBesideACopy(database, strangers.path(), journal);
            ASSERT_FALSE(made.empty());
            const std::string at = database + (journal ? "-journal" : "-wal");
            tvctest::writeFile(at, tvctest::readFile(made));
            ASSERT_GT(tvctest::readFile(at).size(), 512u);
            ASSERT_EQ(::chown(at.c_str(), kStranger, kStranger), 0);
        };
    };
    // The stranger's crafted file written into a file of the owner's that others may write (a
    // volume's file of a network made under umask 0), which is then moved or linked beside the
    // database: the owner's, with no other name or with two, and every byte of it the stranger's.
    const auto strangersCraftedInOwnersFile = [&](bool journal, bool linked) {
        return [=](const std::string& database, const Outside&, tvctest::TempDir& strangers) {
            const std::string made = strangersFileBesideACopy(database, strangers.path(), journal);
            ASSERT_FALSE(made.empty());
            std::string owners;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(
                     std::filesystem::path(database).parent_path() / "volumes"))
                if (entry.is_regular_file() && owners.empty())
                    owners = entry.path().string();
            ASSERT_EQ(ownerOf(owners), kOwner);
            ASSERT_EQ(modeOf(owners), 0666);
            const std::string at = database + (journal ? "-journal" : "-wal");
            const std::string bytes = tvctest::readFile(made);
            ASSERT_GT(bytes.size(), 512u);
            as(kStranger, [&] {
                tvctest::writeFile(owners, bytes);
                return linked ? ::link(owners.c_str(), at.c_str()) : ::rename(owners.c_str(), at.c_str());
            });
        };
    };
    const std::vector<Case> cases = {
        {"a stranger's rollback journal of a copy", "-journal", strangersCrafted(true)},
        {"a stranger's rollback journal in the owner's file others may write, moved there", "-journal",
         strangersCraftedInOwnersFile(true, false)},
        {"a stranger's log in the owner's file others may write, moved there", "-wal",
         strangersCraftedInOwnersFile(false, false)},
        {"a stranger's log in the owner's file others may write, linked there", "-wal",
         strangersCraftedInOwnersFile(false, true)},
        {"a stranger's log of a copy", "-wal", strangersCrafted(false)},
        {"a stranger's pipe at the journal's name", "-journal",
         [&](const std::string& database, const Outside&, tvctest::TempDir&) {
             as(kStranger, [&] { return ::mkfifo((database + "-journal").c_str(), 0666); });
         }},
        {"a stranger's folder with a file in it", "-wal",
         [&](const std::string& database, const Outside& outside, tvctest::TempDir&) {
             as(kStranger, [&] {
                 tvctest::writeFile(database + "-wal/inside", outside.bytes);
                 return ::chmod((database + "-wal").c_str(), 0755);
             });
         }},
        {"a stranger's sparse file of 512 MiB", "-wal",
         [&](const std::string& database, const Outside&, tvctest::TempDir&) {
             as(kStranger, [&] {
                 const int fd = ::open((database + "-wal").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
                 return fd >= 0 && ::ftruncate(fd, 512L << 20) == 0 ? 0 : 1;
             });
         }},
        {"a hard link of the stranger's at the shared-memory file", "-shm", hardLinkBy(kStranger, "-shm")},
        {"a hard link of root's at the shared-memory file", "-shm", hardLinkBy(0, "-shm")},
        {"a hard link of the stranger's at the log", "-wal", hardLinkBy(kStranger, "-wal")},
        {"a hard link of root's at the log", "-wal", hardLinkBy(0, "-wal")},
        {"a symbolic link of the stranger's at the shared-memory file", "-shm", symbolicLinkBy(kStranger, "-shm")},
        {"a symbolic link of the stranger's at the log", "-wal", symbolicLinkBy(kStranger, "-wal")},
        {"the owner's own symbolic link at the shared-memory file", "-shm", symbolicLinkBy(kOwner, "-shm")},
        {"a stranger's own shared-memory file", "-shm", strangersFile("-shm")},
        {"a stranger's own log", "-wal", strangersFile("-wal")},
        {"a stranger's file, every name it could be put aside under taken", "-shm",
         [&](const std::string& database, const Outside& outside, tvctest::TempDir&) {
             as(kStranger, [&] {
                 for (int i = 0; i < 101; ++i)
                     ::mkfifo((database + "-shm.aside" + (i > 0 ? "-" + std::to_string(i) : "")).c_str(), 0666);
                 tvctest::writeFile(database + "-shm", outside.bytes);
                 return ::chmod((database + "-shm").c_str(), 0666);
             });
         }},
        {"a stranger's file, the names of the owner's lock taken", "-shm",
         [&](const std::string& database, const Outside& outside, tvctest::TempDir&) {
             as(kStranger, [&] {
                 ::mkfifo((database + "-mend.lock").c_str(), 0666);
                 ::mkdir((database + "-mend.lock-1").c_str(), 0777);
                 tvctest::writeFile(database + "-mend.lock-2", "the stranger's");
                 ::chmod((database + "-mend.lock-2").c_str(), 0666);
                 ::symlink(outside.path.c_str(), (database + "-mend.lock-3").c_str());
                 tvctest::writeFile(database + "-shm", outside.bytes);
                 return ::chmod((database + "-shm").c_str(), 0666);
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimNet net;
        makeFirstSchemaOfUserUnderUmask0(net, kOwner);
        if (HasFatalFailure())
            return;
        const std::string directory = net.networkDirectory();
        const std::string database = net.databasePath();
        const std::string name = database + c.name;
        tvctest::TempDir outsideFolder;
        tvctest::TempDir strangers;
        ASSERT_EQ(::chmod(outsideFolder.path().c_str(), 0755), 0);
        Outside outside{outsideFolder.file("shared"), std::string()};
        for (int i = 0; outside.bytes.size() < 40000; ++i)
            outside.bytes += "the owner's own, line " + std::to_string(i) + "\n";
        tvctest::writeFile(outside.path, outside.bytes);
        ASSERT_EQ(::chown(outside.path.c_str(), kOwner, kOwner), 0);
        ASSERT_EQ(::chmod(outside.path.c_str(), 0666), 0);
        removeLogAndSharedMemory(database);
        c.put(database, outside, strangers);
        if (HasFatalFailure())
            return;
        struct stat put {};
        ASSERT_EQ(::lstat(name.c_str(), &put), 0);

        EXPECT_EQ(openRefusedAs(0, directory, name), 0)
            << "root's open of the user's network was not refused naming " << name;
        struct stat left {};
        EXPECT_TRUE(::lstat(name.c_str(), &left) == 0 && left.st_ino == put.st_ino) << "root's open changed " << name;

        // 1: the open failed, 2: a name beside the database holds no file of the owner's own,
        // 3: what was written is not read, 4: the planted setting reached the database. Bounded:
        // an open that hangs is ended.
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(inChildAs(kOwner,
                            [&] {
                                ::alarm(30);
                                {
                                    Store store(directory);
                                    store.transaction([&] { store.setSetting("written", "yes"); });
                                    for (const char* suffix : {"-wal", "-shm"})
                                        if (!isPrivateFileOf(database + suffix, kOwner))
                                            return 2;
                                    if (tvctest::pathExists(database + "-journal"))
                                        return 2;
                                }
                                Store store(directory);
                                if (store.setting("written") != "yes")
                                    return 3;
                                return store.setting("planted").empty() ? 0 : 4;
                            }),
                  0);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        EXPECT_TRUE(tvctest::readFile(outside.path) == outside.bytes) << "a file outside the network was written";
        EXPECT_EQ(modeOf(outside.path), 0666);
        EXPECT_EQ(modeOf(directory), 0755) << "the folder is not its owner's alone, or its mend is left marked";
        std::error_code unknown;
        EXPECT_LT(std::filesystem::file_size(database + "-wal", unknown), 1u << 20)
            << "a stranger's file was copied into the log";
        EXPECT_EQ(integrityOf(database), "ok\n");
    }
}

// The database's own name: a stranger's database put in place of the owner's, or through a link
// at the network's folder, a name beside the database that is not the network's own in a folder
// open to all. The owner's open refuses, naming it and what mends it, rather than use what a
// stranger made or write into what a link leads to, and so does root's; nothing of it changes.
TEST(NamesBesideTheDatabase, whatTheOwnersOpenMayNotMendItRefusesNamingIt) {
    if (!asRoot())
        GTEST_SKIP() << "needs root to act as the network's owner and as another user";
    struct Case {
        const char* what;
        bool linkedFolder;  // the network's folder is a link to the older network's folder
        const char* name;   // what the refusal names, beside the database
        bool strangersLink; // the stranger's database is reached through a link of theirs
        const char* says;   // what the refusal says mends it, or that nothing is opened
    };
    for (const Case& c : {Case{"a stranger's database", false, "", false, "the network is not opened"},
                          Case{"a stranger's link to a database of theirs others may read", false, "", true,
                               "the network is not opened"},
                          Case{"a hard link at the shared-memory file, the folder a link", true, "-shm", false,
                               "reached through a link, and no open of the network changes where it leads"}}) {
        SCOPED_TRACE(c.what);
        SimNet net;
        makeFirstSchemaOfUserUnderUmask0(net, kOwner);
        if (HasFatalFailure())
            return;
        std::string directory = net.networkDirectory();
        tvctest::TempDir elsewhere;
        ASSERT_EQ(::chmod(elsewhere.path().c_str(), 0755), 0);
        const std::string outside = elsewhere.file("shared");
        tvctest::writeFile(outside, "the owner's own");
        ASSERT_EQ(::chown(outside.c_str(), kOwner, kOwner), 0);
        ASSERT_EQ(::chmod(outside.c_str(), 0666), 0);
        if (c.linkedFolder) {
            const std::string moved = elsewhere.file("network");
            std::filesystem::rename(directory, moved);
            ASSERT_EQ(::symlink(moved.c_str(), directory.c_str()), 0);
            directory = moved;
        }
        const std::string database = directory + "/network.db";
        const std::string name = database + c.name;
        if (c.name[0] == '\0') {
            const std::string strangers = elsewhere.file("strangers.db");
            std::filesystem::copy_file(database, strangers);
            ASSERT_EQ(::chown(strangers.c_str(), kStranger, kStranger), 0);
            if (c.strangersLink) {
                ASSERT_EQ(::chmod(strangers.c_str(), 0644), 0);
                ASSERT_EQ(inChildAs(kStranger,
                                    [&] {
                                        return ::rename(database.c_str(), (database + ".old").c_str()) == 0 &&
                                                       ::symlink(strangers.c_str(), database.c_str()) == 0
                                                   ? 0
                                                   : 1;
                                    }),
                          0);
            } else {
                ASSERT_EQ(::chmod(strangers.c_str(), 0666), 0);
                ASSERT_EQ(::rename(strangers.c_str(), database.c_str()), 0);
            }
        } else {
            ::unlink(name.c_str());
            ASSERT_EQ(inChildAs(kStranger, [&] { return ::link(outside.c_str(), name.c_str()); }), 0);
        }
        const std::string before = tvctest::readFile(name);

        for (const uid_t user : {kOwner, uid_t(0)}) {
            EXPECT_EQ(openRefusedAs(user, net.networkDirectory(), name), 0)
                << "the open of uid " << user << " was not refused naming " << name;
            EXPECT_EQ(openRefusedAs(user, net.networkDirectory(), c.says), 0)
                << "the refusal of uid " << user << " did not say \"" << c.says << "\"";
        }
        EXPECT_TRUE(tvctest::readFile(name) == before) << name << " was written";
        EXPECT_EQ(tvctest::readFile(outside), "the owner's own");
    }
}

// Turns the default network into an older network of the owner's (its folder open to all) whose
// log holds a change committed but not yet in the database, as a program that ends without
// closing the network leaves it, and gives the log another name, other (root may, as a backup
// made with links does).
void makeOlderNetworkWithItsLogAlsoAt(SimNet& net, const std::string& other) {
    makeFirstSchemaOfUserUnderUmask0(net, kOwner);
    if (::testing::Test::HasFatalFailure())
        return;
    const std::string directory = net.networkDirectory();
    const std::string log = net.databasePath() + "-wal";
    ASSERT_EQ(inChildAs(kOwner,
                        [&] {
                            Store store(directory);
                            store.transaction([&] { store.setSetting("committed", "in the log"); });
                            ::_exit(0);
                            return 0;
                        }),
              0);
    ASSERT_EQ(::chmod(directory.c_str(), 0777), 0) << "as an older version left it";
    ASSERT_GT(tvctest::readFile(log).size(), 32u) << "the log holds no change";
    ASSERT_EQ(::link(log.c_str(), other.c_str()), 0);
}

// The owner's own log with another name besides (the owner or root linked it elsewhere while the
// folder was open to all) may hold changes committed but not yet in the database: the owner's
// open gives the log a file of its own and the changes are there, the other name untouched.
// Where what stands at the copy's name first is a stranger's link to a file outside, that file is
// not written; where the copy cannot be made for a reason that passes (no descriptor left), the
// open is refused and the next one has the changes.
TEST(NamesBesideTheDatabase, theOwnersLogWithAnotherNameKeepsItsCommittedChanges) {
    if (!asRoot())
        GTEST_SKIP() << "needs root to act as the network's owner and as another user";
    struct Case {
        const char* what;
        bool linkAtTheCopysName;
        bool descriptorsRunOut;
    };
    for (const Case& c : {Case{"as it is", false, false}, Case{"a stranger's link at the copy's name", true, false},
                          Case{"no descriptor left for the copy", false, true}}) {
        SCOPED_TRACE(c.what);
        SimNet net;
        tvctest::TempDir elsewhere;
        ASSERT_EQ(::chmod(elsewhere.path().c_str(), 0755), 0);
        const std::string other = elsewhere.file("log");
        makeOlderNetworkWithItsLogAlsoAt(net, other);
        if (HasFatalFailure())
            return;
        const std::string directory = net.networkDirectory();
        const std::string log = net.databasePath() + "-wal";
        const std::string logged = tvctest::readFile(other);
        const std::string outside = elsewhere.file("shared");
        tvctest::writeFile(outside, "the owner's own");
        ASSERT_EQ(::chown(outside.c_str(), kOwner, kOwner), 0);
        ASSERT_EQ(::chmod(outside.c_str(), 0666), 0);
        if (c.linkAtTheCopysName) {
            ASSERT_EQ(inChildAs(kStranger, [&] { return ::link(outside.c_str(), (log + ".copy").c_str()); }), 0);
        }

        if (c.descriptorsRunOut) {
            // The open needs the folder and its lock; the log's copy finds no descriptor left.
            EXPECT_EQ(inChildAs(kOwner,
                                [&] {
                                    for (int fd = 3; fd < 1024; ++fd)
                                        ::close(fd);
                                    const rlimit few{5, 5};
                                    if (::setrlimit(RLIMIT_NOFILE, &few) != 0)
                                        return 5;
                                    try {
                                        Store store(directory);
                                    } catch (const bcpException& e) {
                                        return e.getCode() == Store::FileFailed ? 0 : 2;
                                    }
                                    return 1;
                                }),
                      0)
                << "an open that could not copy the log was not refused";
        }
        EXPECT_EQ(inChildAs(kOwner, [&] { return Store(directory).setting("committed") == "in the log" ? 0 : 1; }), 0)
            << "the committed change was lost";
        EXPECT_TRUE(isPrivateFileOf(log, kOwner));
        EXPECT_TRUE(tvctest::readFile(other) == logged) << "the open wrote into the log's other name";
        EXPECT_EQ(tvctest::readFile(outside), "the owner's own");
        EXPECT_EQ(modeOf(outside), 0666);
        EXPECT_EQ(setAside(directory).size(), c.linkAtTheCopysName ? 1u : 0u);
    }
}

// An older network whose database has a hard link elsewhere (a backup) is kept to its owner all
// the same: the database's files are the network's whatever other names they have.
TEST(NamesBesideTheDatabase, aDatabaseWithABackupLinkIsKeptToItsOwner) {
    if (!asRoot())
        GTEST_SKIP() << "needs root to act as the network's owner and as another user";
    SimNet net;
    makeFirstSchemaOfUserUnderUmask0(net, kOwner);
    if (HasFatalFailure())
        return;
    const std::string database = net.databasePath();
    ASSERT_EQ(modeOf(database), 0644);
    tvctest::TempDir backups;
    ASSERT_EQ(::link(database.c_str(), backups.file("network.db").c_str()), 0);
    EXPECT_EQ(inChildAs(kOwner, [&] { return Store(net.networkDirectory()).setting("schema_version") == "2" ? 0 : 1; }),
              0);
    EXPECT_EQ(modeOf(database), 0600);
    EXPECT_EQ(inChildAs(kStranger, [&] { return ::open(database.c_str(), O_RDONLY) < 0 && errno == EACCES ? 0 : 1; }),
              0)
        << "another user can read the database";
}

// The owner's open of an older network killed at any step of its mend: root's open meanwhile is
// refused, and the owner's next open finishes the mend: the committed changes in the log are
// there, nothing is left at the copy's name, what was put there is given up and the folder is its
// owner's alone. The copy of the log is the owner's alone from the start.
TEST(NamesBesideTheDatabase, anOpenKilledAtAnyStepOfItsMendIsFinishedByTheNext) {
    if (!asRoot())
        GTEST_SKIP() << "needs root to act as the network's owner and as another user";
    for (const char* point : {"Store:mending", "Store:mending-name", "Store:copied", "Store:mended"}) {
        SCOPED_TRACE(point);
        SimNet net;
        tvctest::TempDir elsewhere;
        makeOlderNetworkWithItsLogAlsoAt(net, elsewhere.file("log"));
        if (HasFatalFailure())
            return;
        const std::string directory = net.networkDirectory();
        const std::string database = net.databasePath();
        ::unlink((database + "-shm").c_str());
        ASSERT_EQ(inChildAs(kStranger,
                            [&] {
                                tvctest::writeFile(database + "-journal", std::string(4096, 'j'));
                                tvctest::writeFile(database + "-shm", std::string(4096, 's'));
                                return 0;
                            }),
                  0);

        const pid_t child = tvctest::runUntilStopped([&] {
            if (!tvctest::becomeUser(kOwner))
                ::_exit(97);
            ::setenv("TVC_STOP_AT", point, 1);
            Store store(directory);
        });
        ASSERT_GT(child, 0);
        if (std::string(point) == "Store:copied") {
            EXPECT_TRUE(isPrivateFileOf(database + "-wal.copy", kOwner)) << "the log's copy is open to others";
        }
        tvctest::killStopped(child);
        EXPECT_EQ(openRefusedAs(0, directory), 0) << "root opened a network whose mend was not ended";

        EXPECT_EQ(inChildAs(kOwner,
                            [&] {
                                Store store(directory);
                                store.transaction([&] { store.setSetting("written", "yes"); });
                                return store.setting("committed") == "in the log" ? 0 : 1;
                            }),
                  0);
        EXPECT_FALSE(tvctest::pathExists(database + "-wal.copy"));
        EXPECT_FALSE(tvctest::pathExists(database + "-journal"));
        for (const char* suffix : {"-wal", "-shm"})
            EXPECT_TRUE(isPrivateFileOf(database + suffix, kOwner)) << suffix;
        EXPECT_EQ(modeOf(directory), 0755);
        EXPECT_EQ(integrityOf(database), "ok\n");
    }
}

// Two of the owner's programs open an older network at once: the second waits for the first's mend
// and finds it done, so the log is copied once and no program opens the database while the mend
// is under way.
TEST(NamesBesideTheDatabase, aSecondOwnersOpenWaitsForTheFirstsMend) {
    if (!asRoot())
        GTEST_SKIP() << "needs root to act as the network's owner and as another user";
    SimNet net;
    tvctest::TempDir elsewhere;
    makeOlderNetworkWithItsLogAlsoAt(net, elsewhere.file("log"));
    if (HasFatalFailure())
        return;
    const std::string directory = net.networkDirectory();

    const pid_t first = tvctest::runUntilStopped([&] {
        if (!tvctest::becomeUser(kOwner))
            ::_exit(97);
        ::setenv("TVC_STOP_AT", "Store:copied", 1);
        Store store(directory);
        ::unsetenv("TVC_STOP_AT");
        store.transaction([&] { store.setSetting("first", "done"); });
    });
    ASSERT_GT(first, 0);
    const pid_t second = ::fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
        int status = 1;
        if (tvctest::becomeUser(kOwner)) {
            try {
                Store store(directory);
                store.transaction([&] { store.setSetting("second", "done"); });
                status = store.setting("committed") == "in the log" ? 0 : 3;
            } catch (...) {
                status = 2;
            }
        }
        ::_exit(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = 0;
    EXPECT_EQ(::waitpid(second, &status, WNOHANG), 0) << "the second open went on while the first mended";
    EXPECT_EQ(tvctest::resumeStopped(first), 0);
    EXPECT_EQ(endOf(second), 0);

    EXPECT_EQ(inChildAs(kOwner,
                        [&] {
                            Store store(directory);
                            return store.setting("committed") == "in the log" && store.setting("first") == "done" &&
                                           store.setting("second") == "done"
                                       ? 0
                                       : 1;
                        }),
              0);
    EXPECT_EQ(setAside(directory), std::vector<std::string>{});
    EXPECT_EQ(modeOf(directory), 0755);
}

// Root's open killed while it makes the log or the shared-memory file for the owner leaves
// nothing behind, and the owner's next open works.
TEST(NamesBesideTheDatabase, rootsOpenKilledWhileItMakesAFileForTheOwnerLeavesNothing) {
    if (!asRoot())
        GTEST_SKIP() << "needs root to act as the network's owner and as root's program";
    SimNet net;
    giveNetworkTo(net, kOwner);
    if (HasFatalFailure())
        return;
    const std::string directory = net.networkDirectory();
    const std::string database = net.databasePath();
    removeLogAndSharedMemory(database);
    std::vector<std::string> before;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        before.push_back(entry.path().filename().string());

    const pid_t child = tvctest::runUntilStopped([&] {
        ::setenv("TVC_STOP_AT", "Store:making", 1);
        Store store(directory);
    });
    ASSERT_GT(child, 0);
    tvctest::killStopped(child);
    std::vector<std::string> after;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        after.push_back(entry.path().filename().string());
    EXPECT_EQ(after.size(), before.size()) << "root's killed open left a file";

    EXPECT_EQ(writtenAs(kOwner, directory), 0);
    EXPECT_TRUE(rootReadsWhatWasWritten(directory));
    for (const char* suffix : {"-wal", "-shm"})
        EXPECT_TRUE(isPrivateFileOf(database + suffix, kOwner)) << suffix;
}

// Whether the user may open the file at path for reading, which is enough to hold the network's
// lock through it and to read what it is given later.
bool mayOpenAs(uid_t user, const std::string& path) {
    return inChildAs(user, [&] { return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK) >= 0 ? 0 : 1; }) == 0;
}

// An older network whose database others may read, as the first versions left it: root's open is
// refused, naming the database, and makes nothing; at every step of the owner's first open that
// restricts something, no other user can open the log or the shared-memory file, and after it
// none can open any of the three. Root's open then goes through.
TEST(NamesBesideTheDatabase, noOtherUserOpensTheFilesBesideADatabaseOthersMayRead) {
    if (!asRoot())
        GTEST_SKIP() << "needs root to act as the network's owner and as another user";
    SimNet net;
    makeFirstSchemaOfUserUnderUmask0(net, kOwner);
    if (HasFatalFailure())
        return;
    const std::string directory = net.networkDirectory();
    const std::string database = net.databasePath();
    removeLogAndSharedMemory(database);
    ASSERT_EQ(modeOf(database), 0644);

    EXPECT_EQ(openRefusedAs(0, directory, database + " may be opened by others"), 0)
        << "root opened a network whose database others may read";
    for (const char* suffix : {"-wal", "-shm"})
        EXPECT_FALSE(tvctest::pathExists(database + suffix)) << "root's refused open made " << suffix;

    const pid_t owner = tvctest::runUntilStopped([&] {
        if (!tvctest::becomeUser(kOwner))
            ::_exit(97);
        ::setenv("TVC_STOP_AT", "Store:restricting", 1);
        Store store(directory);
        store.transaction([&] { store.setSetting("written", "yes"); });
    });
    ASSERT_GT(owner, 0);
    int steps = 0;
    for (int status = 0;; ++steps) {
        for (const char* suffix : {"-wal", "-shm"})
            EXPECT_FALSE(mayOpenAs(kStranger, database + suffix)) << "at step " << steps << ", " << suffix;
        ASSERT_EQ(::kill(owner, SIGCONT), 0);
        ASSERT_EQ(::waitpid(owner, &status, WUNTRACED), owner);
        if (!WIFSTOPPED(status)) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the owner's open failed";
            break;
        }
    }
    EXPECT_GT(steps, 1);
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_FALSE(mayOpenAs(kStranger, database + suffix)) << suffix;
    EXPECT_TRUE(rootReadsWhatWasWritten(directory));
}

// A database reached through a link of the owner's (at its own name or at the network's folder)
// that others may read lies outside the network: the owner's open leaves it as it is, and so
// root's open, which cannot wait for the owner to restrict it, goes through before and after the
// owner's.
TEST(NamesBesideTheDatabase, aDatabaseOthersMayReadReachedThroughALinkIsLeftAsItIsAndRootsOpenGoesThrough) {
    if (!asRoot())
        GTEST_SKIP() << "needs root to act as the network's owner and as root's program";
    struct Case {
        const char* what;
        bool linkAtFolder;
        bool folderOpenToAll; // as an older version left it
    };
    for (const Case& c : {Case{"a link at the database", false, false},
                          Case{"the owner's link at the database, the folder open to all", false, true},
                          Case{"a link at the network's folder", true, false}}) {
        SCOPED_TRACE(c.what);
        SimNet net;
        giveNetworkTo(net, kOwner);
        if (HasFatalFailure())
            return;
        const std::string directory = net.networkDirectory();
        if (c.folderOpenToAll) {
            ASSERT_EQ(::chmod(directory.c_str(), 0777), 0);
        }
        tvctest::TempDir elsewhere;
        ASSERT_EQ(::chmod(elsewhere.path().c_str(), 0755), 0);
        ASSERT_EQ(::chown(elsewhere.path().c_str(), kOwner, kOwner), 0);
        std::string target = elsewhere.file("network");
        if (c.linkAtFolder) {
            // The folder's parent is root's: root moves it, and the owner keeps what is in it.
            ASSERT_EQ(::rename(directory.c_str(), target.c_str()), 0);
            ASSERT_EQ(::symlink(target.c_str(), directory.c_str()), 0);
            target += "/network.db";
        } else {
            // The owner moves the database and the files beside it away and links to it.
            target = elsewhere.file("network.db");
            ASSERT_EQ(
                inChildAs(kOwner,
                          [&] {
                              for (const char* suffix : {"", "-wal", "-shm"})
                                  if (::rename((net.databasePath() + suffix).c_str(), (target + suffix).c_str()) != 0)
                                      return 1;
                              return ::symlink(target.c_str(), net.databasePath().c_str());
                          }),
                0);
        }
        ASSERT_EQ(inChildAs(kOwner, [&] { return ::chmod(target.c_str(), 0644); }), 0);

        for (const uid_t user : {uid_t(0), kOwner, uid_t(0)}) {
            EXPECT_EQ(openRefusedAs(user, directory), 1) << "the open of user " << user << " was refused";
            EXPECT_EQ(modeOf(target), 0644) << "the open of user " << user << " changed the linked database";
        }
        EXPECT_TRUE(rootReadsWhatWasWritten(directory));
        EXPECT_EQ(setAside(elsewhere.path()), std::vector<std::string>{});
        EXPECT_EQ(integrityOf(target), "ok\n");
    }
}

// The lock that orders the owner's mends: where the process has no descriptor left for it, the
// open ends at once with a word naming the lock and the next open finishes the mend; what another
// user put at the lock's name (a link to nothing, a file of theirs that they hold locked) is
// passed over, never followed and never waited for.
TEST(NamesBesideTheDatabase, theMendsLockIsTheOwnersOwnAndAnOpenThatCannotTakeItEndsNamingIt) {
    if (!asRoot())
        GTEST_SKIP() << "needs root to act as the network's owner and as another user";
    enum class Put { NoDescriptorLeft, StrangersLinkToNothing, StrangersLockedFile };
    struct Case {
        const char* what;
        Put put;
    };
    for (const Case& c : {Case{"no descriptor left for the lock", Put::NoDescriptorLeft},
                          Case{"a stranger's link to nothing at the lock's name", Put::StrangersLinkToNothing},
                          Case{"a stranger's file at the lock's name, held locked", Put::StrangersLockedFile}}) {
        SCOPED_TRACE(c.what);
        SimNet net;
        makeOlderNetworkOfTheOwner(net);
        if (HasFatalFailure())
            return;
        const std::string directory = net.networkDirectory();
        const std::string lockName = net.databasePath() + "-mend.lock";
        tvctest::TempDir strangers;
        ASSERT_EQ(::chmod(strangers.path().c_str(), 0777), 0);
        const std::string nowhere = strangers.file("nowhere");
        // The stranger's process holding its file locked, ended with the case whatever fails.
        struct Holder {
            pid_t pid = -1;
            ~Holder() {
                if (pid > 0 && ::kill(pid, SIGKILL) == 0)
                    endOf(pid);
            }
        } holder;
        if (c.put == Put::StrangersLinkToNothing) {
            ASSERT_EQ(inChildAs(kStranger, [&] { return ::symlink(nowhere.c_str(), lockName.c_str()); }), 0);
        } else if (c.put == Put::StrangersLockedFile) {
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            holder.pid = ::fork();
            ASSERT_GE(holder.pid, 0);
            if (holder.pid == 0) {
                ::close(ready[0]);
                const int fd =
                    tvctest::becomeUser(kStranger) ? ::open(lockName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644) : -1;
                const char held = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
                if (::write(ready[1], &held, 1) != 1)
                    ::_exit(1);
                ::pause();
                ::_exit(0);
            }
            ::close(ready[1]);
            char held = 0;
            ASSERT_EQ(::read(ready[0], &held, 1), 1);
            ::close(ready[0]);
            ASSERT_EQ(held, 'y');
        }

        if (c.put == Put::NoDescriptorLeft) {
            // Three for the standard streams and one for the network's folder: none for the lock.
            EXPECT_EQ(inChildAs(kOwner,
                                [&] {
                                    ::alarm(10);
                                    for (int fd = 3; fd < 1024; ++fd)
                                        ::close(fd);
                                    const rlimit few{4, 4};
                                    if (::setrlimit(RLIMIT_NOFILE, &few) != 0)
                                        return 5;
                                    try {
                                        Store store(directory);
                                    } catch (const bcpException& e) {
                                        return e.getCode() == Store::FileFailed &&
                                                       e.getDescription().find(lockName) != std::string::npos
                                                   ? 0
                                                   : 2;
                                    }
                                    return 1;
                                }),
                      0)
                << "the open without a descriptor for the lock did not end naming it";
            EXPECT_EQ(modeOf(directory), 01755) << "the mend is not left to the next open";
        }
        EXPECT_EQ(writtenAs(kOwner, directory), 0);
        EXPECT_EQ(modeOf(directory), 0755);
        EXPECT_FALSE(tvctest::pathExists(nowhere)) << "the open followed the stranger's link";
        if (c.put != Put::NoDescriptorLeft) {
            EXPECT_NE(ownerOf(lockName), kOwner) << "the stranger's name was taken over";
            EXPECT_TRUE(isPrivateFileOf(lockName + "-1", kOwner)) << "the owner's lock is not at the next name";
        }
    }
}

// An administrator switched the owner's older network out of WAL mode, and a program of the
// owner's ended in the middle of a change that did not fit in its cache: the database holds some
// of the change, its rollback journal the pages as they were. The owner's open plays the
// journal back, as SQLite does on any network: what was committed is there, nothing of the
// uncommitted change is, and the database is whole.
TEST(NamesBesideTheDatabase, theOwnersOwnRollbackJournalIsPlayedBack) {
    if (!asRoot())
        GTEST_SKIP() << "needs root to act as the network's owner and as another user";
    SimNet net;
    makeOlderNetworkOfTheOwner(net);
    if (HasFatalFailure())
        return;
    const std::string directory = net.networkDirectory();
    const std::string database = net.databasePath();
    ASSERT_EQ(inChildAs(kOwner,
                        [&] {
                            sqlite3* db = nullptr;
                            if (sqlite3_open(database.c_str(), &db) != SQLITE_OK ||
                                sqlite3_exec(db,
                                             "PRAGMA journal_mode=DELETE;"
                                             "INSERT INTO faults(operation, code) VALUES('committed', 1);",
                                             nullptr, nullptr, nullptr) != SQLITE_OK)
                                return 2;
                            sqlite3_close(db);
                            const pid_t child = ::fork();
                            if (child == 0) {
                                sqlite3* other = nullptr;
                                std::string change = "PRAGMA cache_size=2; BEGIN;"
                                                     "UPDATE settings SET value = value || '_UNCOMMITTED';";
                                for (int i = 0; i < 300; ++i)
                                    change += "INSERT INTO faults(operation, code) VALUES('uncommitted" +
                                              std::to_string(i) + "', 1);";
                                if (sqlite3_open(database.c_str(), &other) != SQLITE_OK ||
                                    sqlite3_exec(other, change.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                                    ::_exit(3);
                                ::_exit(0); // in the middle, as a killed program ends
                            }
                            return endOf(child);
                        }),
              0);
    ASSERT_TRUE(tvctest::pathExists(database + "-journal"));
    ASSERT_EQ(modeOf(database + "-journal"), 0600);

    EXPECT_EQ(writtenAs(kOwner, directory), 0) << "the owner's open failed";
    EXPECT_EQ(integrityOf(database), "ok\n");
    const std::string left =
        SimNet::run("/usr/bin/sqlite3", {database, "SELECT count(*) FROM settings WHERE value LIKE '%_UNCOMMITTED';"
                                                   "SELECT count(*) FROM faults WHERE operation LIKE 'uncommitted%';"
                                                   "SELECT count(*) FROM faults WHERE operation = 'committed';"})
            .out;
    EXPECT_EQ(left, "0\n0\n1\n") << "uncommitted settings, uncommitted faults, committed faults";
    EXPECT_EQ(setAside(directory), std::vector<std::string>{});
}

} // namespace
