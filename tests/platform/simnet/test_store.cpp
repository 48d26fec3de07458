// The store shared by every process of the workstation: clear errors for a missing or
// damaged database, no clear passwords anywhere, transactions that roll back, and several
// processes that see each other's changes at once and never lose one.

#include "bcpException.h"
#include "networkOwners.h"
#include "simnetFixture.h"
#include "simnetPassword.h"
#include "simnetSchema.h"
#include "simnetStore.h"
#include "tvcBusyWait.h"
#include "tvcTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using simnet::Store;
using tvctest::SimNet;
using namespace networkowners;

namespace {

// The code and description of what opening the network at directory throws.
bcpException openFailure(const std::string& directory) {
    try {
        Store store(directory);
    } catch (const bcpException& e) {
        return e;
    }
    return bcpException("(opened)", 0, "", 0, "");
}

void overwrite(const std::string& path, std::size_t offset, const std::string& bytes) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every file under a folder, with its bytes.
std::string allBytesUnder(const std::string& folder) {
    std::string bytes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            bytes += tvctest::readFile(entry.path().string());
    return bytes;
}

TEST(SimnetStore, aMissingNetworkSaysSoAndHowToMakeOne) {
    tvctest::TempDir root;
    const auto e = openFailure(root.path());
    EXPECT_EQ(e.getCode(), Store::MissingDatabase);
    EXPECT_NE(e.getDescription().find(root.path() + "/network.db"), std::string::npos) << e.getDescription();
    EXPECT_NE(e.getDescription().find("simnet create"), std::string::npos) << e.getDescription();
    EXPECT_FALSE(tvctest::pathExists(root.file("network.db"))) << "opening must not create a database";

    // The tool reports the same, without a crash.
    tvctest::ScopedEnv sysroot("TVC_SYSROOT", root.path().c_str());
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"show"}, {"console", "FS1"}, {"set", "slp", "no"}, {"broadcast", "--to", "alice", "hi"}}) {
        const auto result = SimNet::run(SimNet::toolPath(), args);
        EXPECT_EQ(result.status, 1) << args[0];
        EXPECT_NE(result.err.find("There is no simulated network"), std::string::npos) << result.err;
    }
}

TEST(SimnetStore, aDamagedOrForeignDatabaseIsReportedAsCorrupt) {
    struct Damage {
        const char* name;
        void (*apply)(const std::string& database);
    };
    const Damage damages[] = {
        {"text instead of a database", [](const std::string& db) { tvctest::writeFile(db, "this is no database\n"); }},
        {"empty file", [](const std::string& db) { tvctest::writeFile(db, ""); }},
        {"header overwritten", [](const std::string& db) { overwrite(db, 0, std::string(100, '\x5a')); }},
        {"cut after the first page", [](const std::string& db) { std::filesystem::resize_file(db, 4096); }},
        {"every page after the first scrambled",
         [](const std::string& db) {
             const auto size = std::filesystem::file_size(db);
             overwrite(db, 4096, std::string(size - 4096, '\xa5'));
         }},
        {"another program's database",
         [](const std::string& db) {
             std::filesystem::remove(db);
             Store::createEmpty(std::filesystem::path(db).parent_path().string())
                 .execScript("DROP TABLE settings; CREATE TABLE notes(text)");
         }},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        SimNet net;
        damage.apply(net.databasePath());
        const auto e = openFailure(net.networkDirectory());
        EXPECT_EQ(e.getCode(), Store::CorruptDatabase);
        EXPECT_NE(e.getDescription().find("corrupt"), std::string::npos) << e.getDescription();
        EXPECT_NE(e.getDescription().find(net.databasePath()), std::string::npos) << e.getDescription();

        const auto result = net.runTool({"show", "objects"});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("corrupt"), std::string::npos) << result.err;
    }
}

TEST(SimnetStore, passwordsAreKeptOnlyAsSaltedHashes) {
    SimNet net(SimNet::sampleDescription());
    // Every clear password of the description, the previous ones included.
    std::vector<std::string> passwords;
    const auto sample = nlohmann::json::parse(SimNet::sampleDescription());
    for (const auto& tree : sample["trees"])
        for (const auto& object : tree["objects"]) {
            if (object.contains("password"))
                passwords.push_back(object["password"]);
            for (const auto& previous : object.value("previous_passwords", nlohmann::json::array()))
                passwords.push_back(previous);
        }
    ASSERT_GE(passwords.size(), 10u);

    const std::string bytes = allBytesUnder(net.root());
    for (const auto& password : passwords)
        EXPECT_EQ(bytes.find(password), std::string::npos) << password << " is on disk in the clear";

    auto& store = net.store();
    for (const auto& row : store.query("SELECT hash FROM passwords UNION ALL SELECT hash FROM password_history"))
        EXPECT_EQ(row.text(0).rfind("$y$", 0), 0u) << row.text(0);

    const auto frank = store
                           .scalar("SELECT hash FROM passwords p JOIN objects o ON o.id = p.object_id WHERE "
                                   "o.name = 'frank'")
                           .text();
    EXPECT_TRUE(simnet::verifyPassword("frank-2024", frank));
    EXPECT_FALSE(simnet::verifyPassword("frank-2023", frank));
    EXPECT_FALSE(simnet::verifyPassword("", frank));
    const auto previous = store.query("SELECT hash FROM password_history h JOIN objects o ON o.id = h.object_id "
                                      "WHERE o.name = 'frank'");
    ASSERT_EQ(previous.size(), 2u);
    EXPECT_TRUE(simnet::verifyPassword("frank-2023", previous[0].text(0)) ||
                simnet::verifyPassword("frank-2023", previous[1].text(0)));
}

TEST(SimnetStore, theSamePasswordHashesDifferentlyEachTime) {
    const std::string a = simnet::hashPassword("same", 1);
    const std::string b = simnet::hashPassword("same", 1);
    EXPECT_NE(a, b);
    EXPECT_TRUE(simnet::verifyPassword("same", a));
    EXPECT_TRUE(simnet::verifyPassword("same", b));
    for (const char* malformed : {"", "same", "$y$", "*0", "$y$garbage"})
        EXPECT_FALSE(simnet::verifyPassword("same", malformed)) << malformed;
}

TEST(SimnetStore, theHashCostComesFromTheEnvironmentThenTheNetwork) {
    SimNet net; // the description asks for cost 1, the fixture's environment too
    auto& store = net.store();
    EXPECT_EQ(store.cryptCost(), 1);
    tvctest::ScopedEnv cost("TVC_SIMNET_CRYPT_COST", "3");
    EXPECT_EQ(store.cryptCost(), 3);
    EXPECT_EQ(simnet::hashPassword("x", store.cryptCost()).rfind("$y$j7T$", 0), 0u);
    tvctest::ScopedEnv unset("TVC_SIMNET_CRYPT_COST", nullptr);
    EXPECT_EQ(store.cryptCost(), 1);
}

TEST(SimnetStore, aFailedTransactionChangesNothing) {
    SimNet net;
    auto& store = net.store();
    const auto before = store.scalar("SELECT count(*) FROM trustees").integer();
    EXPECT_THROW(store.transaction([&] {
        store.exec("DELETE FROM trustees");
        store.transaction([&] { store.exec("UPDATE servers SET reachable = 0"); }); // joins the outer one
        throw std::runtime_error("half way");
    }),
                 std::runtime_error);
    EXPECT_FALSE(store.inTransaction());
    EXPECT_EQ(store.scalar("SELECT count(*) FROM trustees").integer(), before);
    EXPECT_EQ(store.scalar("SELECT reachable FROM servers WHERE name = 'FS1'").integer(), 1);

    // A failing statement (a constraint) rolls back too and says which statement failed.
    try {
        store.transaction([&] {
            store.exec("UPDATE servers SET reachable = 0");
            store.exec("INSERT INTO trees(name) VALUES('acme')");
        });
        FAIL() << "a duplicate tree name was accepted";
    } catch (const bcpException& e) {
        EXPECT_EQ(e.getCode(), Store::StatementFailed);
        EXPECT_NE(e.getDescription().find("UNIQUE"), std::string::npos) << e.getDescription();
    }
    EXPECT_EQ(store.scalar("SELECT reachable FROM servers WHERE name = 'FS1'").integer(), 1);
    // The store is usable afterwards.
    EXPECT_EQ(store.transaction([&] { return store.exec("UPDATE servers SET reachable = 1"); }), 2);
}

TEST(SimnetStore, valuesKeepTheirTypeAndBytes) {
    SimNet net;
    auto& store = net.store();
    const std::string bytes("caf\xe9\0end", 8); // Latin-1 with a NUL: not UTF-8, kept as sent
    store.exec("INSERT INTO console_messages(server_id, sender, message) VALUES(1, ?1, ?2)",
               {"", simnet::Value::blob(bytes)});
    const auto row = store.queryOne("SELECT sender, message, typeof(message) AS kind FROM console_messages");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text("message"), bytes);
    EXPECT_EQ(row->text("kind"), "blob");
    EXPECT_THROW(row->at("no such column"), bcpException);
    EXPECT_THROW(store.exec("SELECT ?1, ?2", {1}), bcpException); // parameter count checked
    EXPECT_EQ(store.scalar("SELECT ?1 + ?2", {4000000000LL, 2u}).integer(), 4000000002LL);
    EXPECT_EQ(store.scalar("SELECT 1 WHERE 0", {}, 7).integer(), 7);
    EXPECT_TRUE(store.scalar("SELECT ?1", {nullptr}).isNull());
    EXPECT_EQ(store.scalar("SELECT ?1", {2.5}).real(), 2.5);
}

TEST(SimnetStore, injectedFaultsAreUsedOnceInOrder) {
    SimNet net;
    auto& store = net.store();
    store.addFault("Login", 0x89DE);
    store.addFault("login", -219);
    EXPECT_FALSE(store.takeFault("Logout"));
    EXPECT_EQ(store.takeFault("LOGIN"), 0x89DE);
    EXPECT_EQ(store.takeFault("Login"), -219);
    EXPECT_FALSE(store.takeFault("Login"));
}

TEST(SimnetStore, pathsAreKeptInOneFormAndNeverLeaveTheVolume) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"/", ""},
        {"home\\alice\\", "home/alice"},
        {"//home//./alice/", "home/alice"},
        {"home/alice/notes.txt", "home/alice/notes.txt"},
        {"a\\b/c", "a/b/c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Store::normalizePath(c.first), c.second) << c.first;
    for (const char* escaping : {"..", "home/../../etc", "\\..\\x"})
        EXPECT_THROW(Store::normalizePath(escaping), bcpException) << escaping;
}

TEST(SimnetStore, folderPathsFollowTheRoot) {
    SimNet net;
    EXPECT_EQ(Store::networkDirectory(), net.root() + "/var/opt/tarvex/simnet");
    EXPECT_EQ(net.store().volumeRoot("fs1", "Data"), net.root() + "/var/opt/tarvex/simnet/volumes/FS1/DATA");
    EXPECT_EQ(net.store().salvagePath("fs1", "data", 12), net.root() + "/var/opt/tarvex/simnet/salvage/FS1/DATA/12");
    EXPECT_EQ(&Store::current(), &Store::current());
    EXPECT_EQ(Store::current().directory(), net.networkDirectory());
}

TEST(SimnetStore, anotherProcessesChangeIsSeenAtOnce) {
    SimNet net;
    auto& store = net.store();
    ASSERT_EQ(store.scalar("SELECT reachable FROM servers WHERE name = 'FS2'").integer(), 0);

    ASSERT_EQ(net.runTool({"set", "server", "FS2", "reachable", "yes"}).status, 0);
    EXPECT_EQ(store.scalar("SELECT reachable FROM servers WHERE name = 'FS2'").integer(), 1);

    // And the other way round: a change made here is in the next process's view.
    store.transaction([&] { store.setSetting("station_address", "10.7.7.7"); });
    store.transaction([&] {
        store.exec("INSERT INTO tree_logins(tree_id, user_id) SELECT t.id, o.id FROM trees t, objects o "
                   "WHERE o.name = 'alice'");
    });
    const auto shown = net.runTool({"show", "logins"});
    EXPECT_NE(shown.out.find("ACME\talice.Sales.Acme"), std::string::npos) << shown.out;
}

// The console messages the read-scope tests write and count.
const std::string kCountMessages = "SELECT count(*) FROM console_messages";
void addMessage(Store& to, const std::string& message) {
    to.exec("INSERT INTO console_messages(server_id, message) VALUES(1, ?1)", {message});
}
long long messages(Store& store) {
    return store.scalar(kCountMessages).integer();
}

// A thread in which writer adds a message in a transaction and holds its write lock for
// 300 ms; given back once the lock is held.
std::thread holdingTheWriteLock(Store& writer) {
    const auto holding = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([&writer, holding] {
        writer.transaction([&] {
            addMessage(writer, "the busy writer");
            *holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        });
    });
    while (!*holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return thread;
}

// A read scope holds one state for its reads only: another connection writes meanwhile
// without waiting, and a write inside the scope (plain or a transaction, also one that had
// to wait for a busy writer) neither fails on the newer state nor loses the other's rows.
TEST(SimnetStore, aReadScopeSeesOneStateAndGivesWayToWrites) {
    SimNet net;
    Store& store = net.store();
    Store other(net.networkDirectory());
    const long long before = messages(store);
    {
        Store::ReadScope reads(store);
        ASSERT_EQ(messages(store), before);
        addMessage(other, "written while the scope reads");
        EXPECT_EQ(messages(store), before);
        {
            Store::ReadScope nested(store);
            EXPECT_EQ(messages(store), before);
        }
        EXPECT_EQ(messages(store), before) << "an inner scope ended the outer one's read";

        addMessage(store, "a plain write in the scope");
        EXPECT_EQ(messages(store), before + 2);

        addMessage(other, "written before the transaction");
        store.transaction([&] { addMessage(store, "a transaction in the scope"); });
        EXPECT_EQ(messages(store), before + 4);

        // A writer holds the write lock while the scope reads; the scope's write waits for it.
        std::thread writer = holdingTheWriteLock(other);
        EXPECT_EQ(messages(store), before + 4);
        EXPECT_NO_THROW(store.transaction([&] { addMessage(store, "after the busy writer"); }));
        writer.join();
        EXPECT_EQ(messages(store), before + 6);
    }
    addMessage(other, "written after the scope");
    EXPECT_EQ(messages(store), before + 7);
    EXPECT_EQ(messages(other), before + 7);
}

// A write made on a scope's read, no other process having written since, is committed before
// exec returns and holds nothing after: another process sees it and writes at once. One that
// fails leaves no row and no lock, and one that meets a writer holding the lock waits for it.
TEST(SimnetStore, aWriteOnAScopesReadIsCommittedAndHoldsNothing) {
    SimNet net;
    Store& store = net.store();
    Store other(net.networkDirectory());
    const long long before = messages(store);
    Store::ReadScope reads(store);
    ASSERT_EQ(messages(store), before);

    addMessage(store, "on the scope's read");
    EXPECT_EQ(messages(other), before + 1) << "the write was not committed when it returned";
    EXPECT_NO_THROW(addMessage(other, "right after it"));
    EXPECT_EQ(messages(store), before + 2);

    EXPECT_THROW(store.exec("INSERT INTO console_messages(server_id, message) VALUES(1, NULL)"), bcpException);
    EXPECT_NO_THROW(addMessage(other, "after the failed write"));
    EXPECT_EQ(messages(store), before + 3);

    std::thread writer = holdingTheWriteLock(other);
    EXPECT_EQ(messages(store), before + 3);
    EXPECT_NO_THROW(addMessage(store, "after the busy writer"));
    writer.join();
    EXPECT_EQ(messages(other), before + 5);
}

// A write that what a read scope read allows (a check, then the change it allows) is made on
// the state the check saw. Where another process wrote between them, or holds the write lock
// when the change comes, nothing of the first run is kept: the check runs again under the
// write lock and the change is made on what it finds then. Where nothing came between, the
// check runs once, the change is made on the scope's read and committed when the run ends.
TEST(SimnetStore, aCheckedWriteIsMadeOnTheStateItsCheckSaw) {
    struct Case {
        const char* what;
        // Done by another connection between the check and the change of the first run; a
        // thread to join once the call is done, where one holds the write lock meanwhile.
        std::function<std::thread(Store& other)> between;
        int runs;
        long long counter;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Store&) { return std::thread(); }, 1, 1},
        {"another process adds ten",
         [](Store& other) {
             other.exec("UPDATE settings SET value = value + 10 WHERE key = 'counter'");
             return std::thread();
         },
         2, 11},
        {"another process holds the write lock", [](Store& other) { return holdingTheWriteLock(other); }, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimNet net;
        Store& store = net.store();
        Store other(net.networkDirectory());
        store.setSetting("counter", "0");
        const long long before = messages(store);
        Store::ReadScope reads(store);
        ASSERT_EQ(messages(store), before);
        int runs = 0;
        std::thread busy;
        const long long counted = store.checked([&] {
            const long long value = std::stoll(store.setting("counter"));
            if (++runs == 1)
                busy = c.between(other);
            store.setSetting("counter", std::to_string(value + 1));
            addMessage(store, "the checked change");
            return value + 1;
        });
        if (busy.joinable())
            busy.join();
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(counted, c.counter);
        // Committed whole when the call returned, and holding nothing: the other writes at once.
        EXPECT_EQ(other.setting("counter"), std::to_string(c.counter));
        tvctest::GiveUpAtOnce hook;
        EXPECT_NO_THROW(addMessage(other, "right after it"));
        EXPECT_EQ(messages(store), messages(other));
    }
}

// Another process writes between the check and the change of every run of a checked call. The
// first run is stopped by that write; the second holds the write lock from its check to its
// change, so the other process waits for it, and its write is made on the change: none is lost.
TEST(SimnetStore, aCheckedCallRunAgainKeepsOthersWritesOutUntilItsChangeIsMade) {
    // Says when another thread waits for the network's lock, and lets it wait.
    struct NotesAWait : tvcBusyHook {
        NotesAWait() { tvcSetBusyHook(this); }
        ~NotesAWait() override { tvcSetBusyHook(nullptr); }
        bool waiting(std::chrono::milliseconds) override { return told = true, true; }
        void waited() override {}
        std::atomic<bool> told{false};
    };
    SimNet net;
    Store& store = net.store();
    Store other(net.networkDirectory());
    store.setSetting("counter", "0");
    NotesAWait hook;
    std::vector<std::thread> writers;
    int runs = 0;
    long long counted = 0;
    {
        Store::ReadScope reads(store);
        counted = store.checked([&] {
            const long long value = std::stoll(store.setting("counter"));
            ++runs;
            // The other process adds ten: at once where this run holds no lock, else once the lock
            // is free; this run goes on once the write is made or waits.
            const auto written = std::make_shared<std::atomic<bool>>(false);
            hook.told = false;
            writers.emplace_back([&other, written] {
                other.exec("UPDATE settings SET value = value + 10 WHERE key = 'counter'");
                *written = true;
            });
            while (!*written && !hook.told)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            store.setSetting("counter", std::to_string(value + 1));
            return value + 1;
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(counted, 11);
    EXPECT_EQ(other.setting("counter"), "21") << "a write of the other process was lost";
}

// A checked call whose check refuses the change after it was made keeps nothing of it and holds
// no lock, and the scope reads on; so does one whose change fails.
TEST(SimnetStore, aCheckedCallThatFailsKeepsNothing) {
    SimNet net;
    Store& store = net.store();
    Store other(net.networkDirectory());
    const long long before = messages(store);
    Store::ReadScope reads(store);
    ASSERT_EQ(messages(store), before);
    EXPECT_THROW(store.checked([&] {
        addMessage(store, "refused after");
        throw bcpException("refused", 1, __FILE__, __LINE__, "test");
    }),
                 bcpException);
    EXPECT_THROW(store.checked([&] {
        addMessage(store, "before a failing change");
        store.exec("INSERT INTO console_messages(server_id, message) VALUES(1, NULL)");
    }),
                 bcpException);
    EXPECT_EQ(messages(other), before);
    tvctest::GiveUpAtOnce hook;
    EXPECT_NO_THROW(addMessage(other, "after them"));
    EXPECT_EQ(messages(other), before + 1);
    EXPECT_EQ(messages(store), before + 1);
}

// A statement that fails says SQLite's own reason for it, wherever it ran: alone, on a read
// scope's read (which it gives up), and in a checked call.
TEST(SimnetStore, aFailedStatementSaysSqlitesReason) {
    const std::string nullMessage = "INSERT INTO console_messages(server_id, message) VALUES(1, NULL)";
    struct Case {
        const char* what;
        std::function<void(Store&)> call;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"alone", [&](Store& store) { store.exec(nullMessage); }, "NOT NULL constraint failed"},
        {"on a scope's read",
         [&](Store& store) {
             Store::ReadScope reads(store);
             messages(store);
             store.exec(nullMessage);
         },
         "NOT NULL constraint failed"},
        {"in a checked call",
         [&](Store& store) {
             Store::ReadScope reads(store);
             store.checked([&] {
                 messages(store);
                 store.exec(nullMessage);
             });
         },
         "NOT NULL constraint failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimNet net;
        try {
            c.call(net.store());
            ADD_FAILURE() << "the statement went through";
        } catch (const bcpException& e) {
            EXPECT_NE(e.getDescription().find(c.reason), std::string::npos) << e.getDescription();
            EXPECT_EQ(e.getDescription().find("not an error"), std::string::npos) << e.getDescription();
        }
    }
}

// A query kept prepared names the columns of the schema it runs on: another process that adds
// a column (a newer version bringing the network up to date) changes what its rows hold, and
// one that drops a column and adds another, as many as before, leaves no value under the name
// of the dropped one: each column is read by its own name.
TEST(SimnetStore, aKeptQueryNamesTheColumnsOfTheSchemaItRunsOn) {
    struct Case {
        const char* what;
        const char* change;
        bool senderKept;
    };
    const Case cases[] = {
        {"a column added", "ALTER TABLE console_messages ADD COLUMN note TEXT NOT NULL DEFAULT 'added'", true},
        {"a column dropped and another added",
         "ALTER TABLE console_messages DROP COLUMN sender; "
         "ALTER TABLE console_messages ADD COLUMN note TEXT NOT NULL DEFAULT 'added'",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimNet net;
        Store& store = net.store();
        store.exec(
            "INSERT INTO console_messages(server_id, sender, message, received) VALUES(1, 'someone', 'kept', 7)");
        const std::string sql = "SELECT * FROM console_messages WHERE id = ?1";
        const std::vector<simnet::Value> id{static_cast<long long>(store.lastInsertId())};
        ASSERT_EQ(store.queryOne(sql, id)->text("message"), "kept");

        Store(net.networkDirectory()).execScript(c.change);
        const std::optional<simnet::Row> row = store.queryOne(sql, id);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->text("note"), "added");
        EXPECT_EQ(row->text("message"), "kept");
        EXPECT_EQ(row->integer("received"), 7);
        if (c.senderKept)
            EXPECT_EQ(row->text("sender"), "someone");
        else
            EXPECT_THROW(row->at("sender"), bcpException) << "the dropped column reads " << row->at("sender").text();
    }
}

TEST(SimnetStore, theCurrentStoreFollowsANetworkMadeAnew) {
    SimNet net;
    Store& before = Store::current();
    before.exec("INSERT INTO console_messages(server_id, message) VALUES(1, 'old network')");
    const std::string file = net.path("/d.json");
    tvctest::writeFile(file, SimNet::defaultDescription());
    ASSERT_EQ(net.runTool({"create", "--force", file}).status, 0);
    EXPECT_EQ(Store::current().scalar("SELECT count(*) FROM console_messages").integer(), 0);
}

// Several processes each add one to a counter (read, then write: the lost-update case) and
// add a row, many times over, all at once, in transactions and in plain writes after a read
// scope's read. Every change must be there at the end.
TEST(SimnetStore, processesWritingAtOnceLoseNothing) {
    SimNet net;
    Store::current().setSetting("counter", "0"); // the parent's connection, open across the forks
    constexpr int kProcesses = 4;
    constexpr int kRounds = 150;

    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failures = 0;
            try {
                Store& store = Store::current(); // must not be the parent's connection
                const auto add = [&](int i) {
                    store.exec("INSERT INTO console_messages(server_id, sender, message) VALUES(1, ?1, ?2)",
                               {std::to_string(p), std::to_string(i)});
                };
                for (int i = 0; i < kRounds; ++i) {
                    if (i % 2 == 0) {
                        store.transaction([&] {
                            const long long value = std::stoll(store.setting("counter"));
                            store.setSetting("counter", std::to_string(value + 1));
                            add(i);
                        });
                        continue;
                    }
                    // Plain writes after a read of a scope: made on the read, or after it where
                    // another process came between.
                    Store::ReadScope reads(store);
                    store.scalar("SELECT count(*) FROM console_messages");
                    store.exec("UPDATE settings SET value = value + 1 WHERE key = 'counter'");
                    add(i);
                }
            } catch (const bcpException&) {
                failures = 1;
            }
            _exit(failures);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    }
    Store& store = Store::current();
    EXPECT_EQ(store.setting("counter"), std::to_string(kProcesses * kRounds));
    EXPECT_EQ(store.scalar("SELECT count(*) FROM console_messages").integer(), kProcesses * kRounds);
    EXPECT_EQ(store.scalar("SELECT count(DISTINCT sender || '/' || message) FROM console_messages").integer(),
              kProcesses * kRounds);
    // The parent's own connection still works after its children are gone.
    EXPECT_EQ(store.exec("UPDATE settings SET value = '0' WHERE key = 'counter'"), 1);
}

// A burst of programs at once, each opening the network, changing it and going
// (as the tools and the tray's helpers do): contention alone fails no operation
// and loses no change.
TEST(SimnetStore, aBurstOfProcessesFailsNoOperationForContention) {
    SimNet net;
    Store::current().setSetting("counter", "0");
    constexpr int kProcesses = 64;
    constexpr int kOperations = 40;

    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failed = 0;
            for (int i = 0; i < kOperations; ++i) {
                try {
                    Store store(net.networkDirectory());
                    if (i % 2 == 0) {
                        store.transaction([&] {
                            const long long value = std::stoll(store.setting("counter"));
                            // A change that takes a moment, like a login checking a password hash.
                            std::this_thread::sleep_for(std::chrono::milliseconds(5));
                            store.setSetting("counter", std::to_string(value + 1));
                        });
                    } else {
                        store.exec("INSERT INTO console_messages(server_id, sender, message) VALUES(1, ?1, ?2)",
                                   {std::to_string(p), std::to_string(i)});
                    }
                } catch (const bcpException& e) {
                    std::fprintf(stderr, "process %d, operation %d: %s\n", p, i, e.getDescription().c_str());
                    ++failed;
                }
            }
            _exit(failed);
        }
        children.push_back(pid);
    }
    int failed = 0;
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        failed += WEXITSTATUS(status);
    }
    Store& store = Store::current();
    const long long expected = kProcesses * kOperations / 2;
    const long long counted = std::stoll(store.setting("counter"));
    const long long rows = store.scalar("SELECT count(*) FROM console_messages").integer();
    EXPECT_EQ(failed, 0) << "operations failed of " << kProcesses * kOperations;
    EXPECT_EQ(counted, expected) << "lost increments: " << expected - counted;
    EXPECT_EQ(rows, expected) << "lost rows: " << expected - rows;
}

// What a program's busy hook hears of a wait: how often and how long it was told the call
// waits, whether the wait was said to be over, and whether a call of the network made from
// inside the hook was refused at once.
class RecordingHook : public tvcBusyHook {
public:
    // Gives the wait up at the telling numbered giveUpAt (from 1); 0 lets it go on.
    explicit RecordingHook(int giveUpAt) : m_giveUpAt(giveUpAt) { tvcSetBusyHook(this); }
    ~RecordingHook() override { tvcSetBusyHook(nullptr); }

    bool waiting(std::chrono::milliseconds waited) override {
        ++told;
        longest = std::max(longest, waited);
        if (told == 1) {
            const auto start = std::chrono::steady_clock::now();
            try {
                Store::current().scalar("SELECT count(*) FROM settings");
                nested = "ran";
            } catch (const bcpException& e) {
                nested = e.getCode() == Store::NetworkBusy ? "refused" : e.getDescription();
            }
            nestedTook = std::chrono::steady_clock::now() - start;
            toldWhileNested = told - 1;
        }
        return told != m_giveUpAt;
    }
    void waited() override { ++over; }

    int told = 0;
    int over = 0;
    std::chrono::milliseconds longest{0};
    std::string nested;
    std::chrono::steady_clock::duration nestedTook{};
    int toldWhileNested = 0; // a nested call that waited through the call's wait tells the hook again

private:
    int m_giveUpAt;
};

struct LockedCall {
    const char* name;
    const char* lock;
    std::function<void(const std::string& directory)> call;
};

const LockedCall lockedCalls[] = {
    {"a transaction while another process holds the write lock", tvctest::LockHolder::WriteLock,
     [](const std::string& directory) {
         Store store(directory);
         store.transaction([&] { store.setSetting("mine", "1"); });
     }},
    {"a single write while another process holds the write lock", tvctest::LockHolder::WriteLock,
     [](const std::string& directory) { Store(directory).exec("UPDATE servers SET reachable = 1"); }},
    {"opening and reading while another process holds the whole file", tvctest::LockHolder::ExclusiveLock,
     [](const std::string& directory) { Store(directory).scalar("SELECT count(*) FROM servers"); }},
};

// A call that finds the network locked by another process tells the program's hook as it
// waits, often enough to keep a window alive, and gives up as soon as the hook says so, with a
// failure that says the network is busy and why; nothing may use the network on that thread
// while the hook runs.
TEST(SimnetStore, aCallWaitingForAnotherProcessesLockGivesUpWhenTheProgramSays) {
    constexpr int giveUpAt = 6;
    for (const LockedCall& c : lockedCalls) {
        SCOPED_TRACE(c.name);
        SimNet net;
        tvctest::LockHolder holder(net.databasePath(), c.lock);
        RecordingHook hook(giveUpAt);

        const auto start = std::chrono::steady_clock::now();
        try {
            c.call(net.networkDirectory());
            ADD_FAILURE() << "the call went through a held lock";
        } catch (const bcpException& e) {
            EXPECT_EQ(e.getCode(), Store::NetworkBusy) << e.getDescription();
            EXPECT_NE(
                e.getDescription().find("busy: another process holds the lock of its database " + net.databasePath()),
                std::string::npos)
                << e.getDescription();
            EXPECT_NE(e.getDescription().find("the program gave the wait up"), std::string::npos) << e.getDescription();
        }
        const auto took = std::chrono::steady_clock::now() - start;

        // Told once a busy timeout (5 s) or more, the hook would hear its sixth telling after 25 s;
        // a call that waited on after the hook gave up would wait out a busy timeout more.
        EXPECT_LT(took, std::chrono::milliseconds(4500))
            << "the hook was not told often enough to keep a window alive, or the call waited on after it gave up";
        EXPECT_EQ(hook.told, giveUpAt) << "the call gave up before the hook said so, or went on telling it after";
        EXPECT_GT(hook.longest, std::chrono::milliseconds(10)) << "the hook was not told how long the call waited";
        EXPECT_EQ(hook.over, 1);
        EXPECT_EQ(hook.nested, "refused");
        // A refused call that waited for the lock would wait out the busy timeout (5 s) or more on
        // its own, or tell the hook again through the waiting call's wait (which a loaded machine's
        // pause of the thread may last too).
        EXPECT_LT(hook.nestedTook, std::chrono::seconds(2)) << "the refused call waited itself";
        EXPECT_EQ(hook.toldWhileNested, 0) << "the refused call waited through the waiting call's wait";
    }
}

// A hook that lets the wait go on: the call goes through once the other process lets go,
// and the hook hears that the wait is over.
TEST(SimnetStore, aCallWaitingForAnotherProcessesLockGoesOnWhenTheLockIsFree) {
    for (const LockedCall& c : lockedCalls) {
        SCOPED_TRACE(c.name);
        SimNet net;
        tvctest::LockHolder holder(net.databasePath(), c.lock);
        RecordingHook hook(0);
        std::thread letGo([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            holder.release();
        });
        EXPECT_NO_THROW(c.call(net.networkDirectory()));
        letGo.join();
        EXPECT_GE(hook.longest, std::chrono::milliseconds(300));
        EXPECT_EQ(hook.over, 1);
        // No wait, no word to the hook.
        hook.told = 0;
        EXPECT_NO_THROW(c.call(net.networkDirectory()));
        EXPECT_EQ(hook.told, 0);
        EXPECT_EQ(hook.over, 1);
    }
}

// The database and the log and shared-memory files beside it are the owner's alone,
// whatever the umask of the program that writes first: another user who could open the
// shared-memory file could hold the workstation's write lock.
TEST(SimnetStore, theNetworksFilesAreTheOwnersAlone) {
    SimNet net;
    const std::string database = net.databasePath();
    EXPECT_EQ(modeOf(database), 0600);

    const mode_t umaskBefore = ::umask(0);
    {
        Store store(net.networkDirectory());
        store.transaction([&] { store.setSetting("first", "write"); });
        for (const std::string& path : {database, database + "-wal", database + "-shm"})
            EXPECT_EQ(modeOf(path), 0600) << path;

        if (::geteuid() == 0) {
            for (const std::string& path : {database, database + "-wal", database + "-shm"}) {
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    const uid_t nobody = 65534;
                    if (::setresgid(nobody, nobody, nobody) != 0 || ::setresuid(nobody, nobody, nobody) != 0)
                        ::_exit(2);
                    const int fd = ::open(path.c_str(), O_RDONLY);
                    ::_exit(fd < 0 && errno == EACCES ? 0 : 1);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another user opened " << path;
            }
        }

        // The folders too: a user who could write in them could move the database away, put
        // files of their own among the kept bytes of deleted files, or change a volume's files.
        const std::string description = net.path("/network.json");
        tvctest::writeFile(description, SimNet::defaultDescription());
        const SimNet::ToolResult made = net.runTool({"create", "--force", description});
        ASSERT_EQ(made.status, 0) << made.err;
        const std::string network = net.networkDirectory();
        EXPECT_EQ(modeOf(database), 0600);
        for (const std::string& folder :
             {network, network + "/volumes", network + "/volumes/FS1", net.volumeRoot("FS1", "DATA"),
              net.volumeRoot("FS1", "DATA") + "/public", network + "/salvage", network + "/salvage/FS1/DATA"})
            EXPECT_EQ(modeOf(folder) & 022, 0) << folder << " has mode " << std::oct << modeOf(folder);
        for (const std::string& file :
             {net.volumeRoot("FS1", "DATA") + "/public/readme.txt", network + "/salvage/FS1/DATA/1"})
            EXPECT_EQ(modeOf(file) & 022, 0) << file << " has mode " << std::oct << modeOf(file);
    }
    ::umask(umaskBefore);
}

// Every row of every table but the given ones, as text, for comparing two states of a network.
std::string everyRow(Store& store, const std::set<std::string>& leftOut) {
    std::string rows;
    for (const simnet::Row& table : store.query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        const std::string name = table.text(0);
        if (leftOut.count(name) != 0)
            continue;
        rows += "[" + name + "]\n";
        for (const simnet::Row& row : store.query("SELECT * FROM \"" + name + "\" ORDER BY 1, 2")) {
            for (std::size_t i = 0; i < row.size(); ++i)
                rows += (row.isNull(i) ? std::string("NULL") : row.at(i).text()) + "|";
            rows += "\n";
        }
    }
    return rows;
}

// A network the first schema made (before attribute rights, the database id and the owner's
// own files) is brought up to date by the first program that opens it, under the write lock:
// nothing of it is lost, each user may write their own login script as before, the change
// stamp gets its id and the files become the owner's alone.
TEST(SimnetStore, aNetworkOfTheFirstSchemaIsBroughtUpToDateOnOpenLosingNothing) {
    SimNet net;
    const std::string database = net.databasePath();
    const std::set<std::string> changed = {"attribute_rights", "settings"};
    const std::string settings =
        "SELECT key, value FROM settings WHERE key NOT IN ('database_id', 'schema_version') ORDER BY key";
    std::string rowsBefore;
    std::vector<simnet::Row> settingsBefore;
    {
        Store current(net.networkDirectory());
        rowsBefore = everyRow(current, changed);
        settingsBefore = current.query(settings);
    }
    net.makeFirstSchema();
    {
        // Read without the store, which would bring it up to date.
        ASSERT_EQ(modeOf(database), 0644);
        const SimNet::ToolResult shown = SimNet::run(
            "/usr/bin/sqlite3", {database, "SELECT value FROM settings WHERE key = 'schema_version';"
                                           "SELECT count(*) FROM sqlite_master WHERE name = 'attribute_rights';"
                                           "SELECT count(*) FROM settings WHERE key = 'database_id';"});
        ASSERT_EQ(shown.out, "1\n0\n0\n") << shown.err;
    }

    // Two programs open it at once; each finds it brought up to date exactly once.
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                Store store(net.networkDirectory());
                ::_exit(store.setting("schema_version") == "2" ? 0 : 1);
            } catch (...) {
                ::_exit(2);
            }
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    Store& store = net.store();
    EXPECT_EQ(store.setting("schema_version"), "2");
    const std::string id = store.setting("database_id");
    EXPECT_EQ(id.size(), 32u) << id;
    for (const std::string& path : {database, database + "-wal", database + "-shm"})
        EXPECT_EQ(modeOf(path), 0600) << path;
    // Each user, and only a user, may write their own login script, as every user could before.
    EXPECT_EQ(store.scalar("SELECT count(*) FROM attribute_rights").integer(),
              store.scalar("SELECT count(*) FROM objects WHERE base_class = 'User'").integer());
    EXPECT_EQ(store
                  .scalar("SELECT count(*) FROM attribute_rights r JOIN objects o ON o.id = r.object_id WHERE "
                          "r.trustee_id = r.object_id AND o.base_class = 'User' AND r.attribute = 'Login Script' AND "
                          "r.rights = 6")
                  .integer(),
              store.scalar("SELECT count(*) FROM objects WHERE base_class = 'User'").integer());
    EXPECT_EQ(everyRow(store, changed), rowsBefore);
    const std::vector<simnet::Row> settingsAfter = store.query(settings);
    ASSERT_EQ(settingsAfter.size(), settingsBefore.size());
    for (std::size_t i = 0; i < settingsAfter.size(); ++i)
        EXPECT_EQ(settingsAfter[i].text(1), settingsBefore[i].text(1)) << settingsBefore[i].text(0);
    // Opened again, it is the same database.
    EXPECT_EQ(Store(net.networkDirectory()).setting("database_id"), id);
}

// The folders and regular files below the folder that others may write in or write, a link
// not followed.
std::vector<std::string> writableByOthersUnder(const std::string& folder) {
    std::vector<std::string> open;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string path = entry.path().string();
        if (!entry.is_symlink() && (entry.is_directory() || entry.is_regular_file()) && (modeOf(path) & 022) != 0)
            open.push_back(path);
    }
    return open;
}

// The owner of a network keeps it to itself on every open, whoever opened it before and
// whatever that left: root, whose open of a database others may read is refused, naming it, and
// changes nothing (SQLite would make the files beside it with its mode), and then the owner,
// whose open closes it all. Afterwards no other user can open the database, so none can hold the
// network's lock, and root's open goes through.
TEST(SimnetStore, anOlderNetworkOfAUserOpenedByRootThenByItsOwnerIsTheOwnersAlone) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as the network's owner and as another user";
    const uid_t owner = 65534; // nobody
    const uid_t stranger = 65533;
    SimNet net;
    makeFirstSchemaOfUserUnderUmask0(net, owner);
    const std::string database = net.databasePath();
    const std::string directory = net.networkDirectory();
    ASSERT_EQ(modeOf(database), 0644);

    // Root's program opens it first: refused, and nothing of the user's taken over or changed:
    // the user's files and folders are the user's to keep.
    EXPECT_EQ(inChildAs(0,
                        [&] {
                            try {
                                Store store(directory);
                            } catch (const bcpException& e) {
                                return e.getCode() == Store::FileFailed &&
                                               e.getDescription().find(database + " may be opened by others") !=
                                                   std::string::npos
                                           ? 0
                                           : 2;
                            }
                            return 1;
                        }),
              0)
        << "root's open of a database others may read was not refused naming it";
    EXPECT_EQ(schemaStamp(database), "1\n");
    for (const char* suffix : {"-wal", "-shm"})
        EXPECT_FALSE(tvctest::pathExists(database + suffix)) << suffix << " was made by root's refused open";
    EXPECT_EQ(ownerOf(database), owner);
    EXPECT_EQ(modeOf(database), 0644);
    for (const auto& folder : networkFolders(net))
        EXPECT_EQ(modeOf(folder.first), 0777) << folder.first << " was changed by root's open";

    // Then the owner's: the database and the files beside it while they are open, and the folders.
    EXPECT_EQ(inChildAs(owner,
                        [&] {
                            Store store(directory);
                            store.scalar("SELECT count(*) FROM servers");
                            int wrong = 0;
                            for (const std::string& path : {database, database + "-wal", database + "-shm"})
                                wrong = wrong * 2 + (modeOf(path) != 0600 || ownerOf(path) != owner);
                            return wrong;
                        }),
              0)
        << "the database, its log or its shared-memory file (bits in that order) is not the owner's alone";
    EXPECT_EQ(modeOf(database), 0600);
    for (const auto& [folder, closed] : networkFolders(net)) {
        EXPECT_EQ(modeOf(folder) & closed, 0) << folder << " has mode " << std::oct << modeOf(folder);
        EXPECT_EQ(ownerOf(folder), owner) << folder;
    }
    EXPECT_EQ(inChildAs(stranger,
                        [&] {
                            const int fd = ::open(database.c_str(), O_RDONLY);
                            return fd < 0 && errno == EACCES ? 0 : 1;
                        }),
              0)
        << "another user opened the database";
    EXPECT_EQ(inChildAs(0, [&] { return Store(directory).setting("schema_version") == "2" ? 0 : 1; }), 0);
}

// The volumes of such a network are kept to their owner as well, once, by the owner's first open
// (root's, which brought it up to date, left them as they were): afterwards no other user can
// remove the owner's files, rewrite them or put a link among them. The walk through the volumes
// follows no link, so what a link in a volume leads to outside stays as it is; and what the owner
// opens to others later stays open on the owner's next open.
TEST(SimnetStore, anOlderNetworksVolumesAreKeptToTheirOwnerOnceByTheOwnersFirstOpen) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as the network's owner and as another user";
    const uid_t owner = 65534; // nobody
    const uid_t stranger = 65533;
    SimNet net;
    makeFirstSchemaOfUserUnderUmask0(net, owner);
    if (HasFatalFailure())
        return;
    const std::string directory = net.networkDirectory();
    const std::string data = net.volumeRoot("FS1", "DATA");
    tvctest::TempDir outside;
    tvctest::writeFile(outside.file("far.txt"), "far");
    ASSERT_EQ(::chmod(outside.file("far.txt").c_str(), 0666), 0);
    ASSERT_EQ(::mkdir(outside.file("far").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(outside.file("far").c_str(), 0777), 0);
    for (const auto& [target, link] : {std::pair<std::string, std::string>{outside.file("far.txt"), "public/far.txt"},
                                       {outside.file("far"), "home/far"}}) {
        ASSERT_EQ(::symlink(target.c_str(), (data + "/" + link).c_str()), 0);
        ASSERT_EQ(::lchown((data + "/" + link).c_str(), owner, owner), 0);
    }
    // A server's folder of volumes that is a link to a folder outside, with a volume and a file.
    const std::string fs2 = directory + "/volumes/FS2";
    std::filesystem::rename(fs2, outside.file("fs2"));
    tvctest::writeFile(outside.file("fs2/SYS/file.txt"), "far");
    ASSERT_EQ(::chmod(outside.file("fs2/SYS/file.txt").c_str(), 0666), 0);
    ASSERT_EQ(::symlink(outside.file("fs2").c_str(), fs2.c_str()), 0);
    ASSERT_EQ(::lchown(fs2.c_str(), owner, owner), 0);
    const std::vector<std::string> openBefore = writableByOthersUnder(directory + "/volumes");
    ASSERT_FALSE(openBefore.empty());
    // As a version that kept the database to its owner and let the umask decide the rest left it:
    // root's open of a database others may read is refused.
    ASSERT_EQ(::chmod(net.databasePath().c_str(), 0600), 0);

    EXPECT_EQ(inChildAs(0, [&] { return Store(directory).setting("schema_version") == "2" ? 0 : 1; }), 0);
    EXPECT_EQ(writableByOthersUnder(directory + "/volumes"), openBefore) << "root's open changed the user's volumes";
    EXPECT_EQ(inChildAs(owner, [&] { return Store(directory).setting("volumes_kept_to_owner") == "1" ? 0 : 1; }), 0);

    EXPECT_EQ(writableByOthersUnder(directory + "/volumes"), std::vector<std::string>{});
    EXPECT_EQ(inChildAs(stranger,
                        [&] {
                            int done = 0;
                            if (::unlink((data + "/public/readme.txt").c_str()) == 0)
                                done |= 1;
                            const int fd = ::open((data + "/sales/report.txt").c_str(), O_WRONLY | O_TRUNC);
                            if (fd >= 0) {
                                ::close(fd);
                                done |= 2;
                            }
                            if (::symlink("/etc/passwd", (data + "/home/alice/planted").c_str()) == 0)
                                done |= 4;
                            return done;
                        }),
              0)
        << "another user removed readme.txt, rewrote report.txt or planted a link (bits in that order)";
    EXPECT_EQ(tvctest::readFile(data + "/public/readme.txt"), "Read me");
    EXPECT_EQ(tvctest::readFile(data + "/sales/report.txt"), "Q1");
    for (const auto& [place, mode] :
         {std::pair<std::string, int>{"far.txt", 0666}, {"far", 0777}, {"fs2/SYS", 0777}, {"fs2/SYS/file.txt", 0666}})
        EXPECT_EQ(modeOf(outside.file(place)), mode) << "the walk followed a link out of the network to " << place;

    // Once: what the owner opens to others afterwards is the owner's to open.
    ASSERT_EQ(::chmod((data + "/sales/report.txt").c_str(), 0666), 0);
    EXPECT_EQ(inChildAs(owner, [&] { return Store(directory).setting("volumes_kept_to_owner") == "1" ? 0 : 1; }), 0);
    EXPECT_EQ(modeOf(data + "/sales/report.txt"), 0666);
}

// Where an older version left a salvage area open to all, another user can put a folder of their
// own in place of the owner's journals' folder and take every name it could be put aside under
// beforehand: the owner's open puts it aside all the same, under the first free name, and the
// journals' folder is the owner's alone again.
TEST(SimnetStore, anotherUsersJournalFolderIsPutAsideWhateverNamesWereTakenFirst) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as the network's owner and as another user";
    SimNet net;
    makeFirstSchemaOfUserUnderUmask0(net, kOwner);
    if (HasFatalFailure())
        return;
    const std::string area = net.networkDirectory() + "/salvage/FS1/DATA";
    const std::string folder = area + "/salvaging";
    ASSERT_EQ(inChildAs(kStranger,
                        [&] {
                            if (::rename(folder.c_str(), (area + "/moved").c_str()) != 0 ||
                                ::mkdir(folder.c_str(), 0777) != 0)
                                return 1;
                            for (int i = 0; i < 120; ++i)
                                ::mkfifo((folder + ".aside" + (i > 0 ? "-" + std::to_string(i) : "")).c_str(), 0666);
                            return 0;
                        }),
              0);

    EXPECT_EQ(inChildAs(kOwner, [&] { return Store(net.networkDirectory()).setting("schema_version") == "2" ? 0 : 1; }),
              0);
    EXPECT_EQ(ownerOf(folder), kOwner);
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(ownerOf(folder + ".aside-120"), kStranger) << "the stranger's folder was not put aside";
}

// A file of the owner's outside the network that all may read and write can be linked into the
// network where an older version left a folder open to all: by another user (the system lets a
// user link a file that user may write) or by root. Such a file is not the network's alone, and
// the owner's open leaves it as it is, in a volume and in a salvage area alike, while it keeps
// every other file and folder to the owner.
TEST(SimnetStore, theOwnersOpenLeavesAFileLinkedIntoTheNetworkFromOutsideAsItIs) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as the network's owner and as another user";
    const uid_t owner = 65534; // nobody
    const uid_t stranger = 65533;
    struct Case {
        const char* place; // below the network's folder
        uid_t linker;
    };
    for (const Case& c : {Case{"volumes/FS1/DATA/public/hl.txt", stranger}, Case{"volumes/FS1/DATA/public/hl.txt", 0},
                          Case{"salvage/FS1/DATA/hl", stranger}, Case{"salvage/FS1/DATA/hl", 0}}) {
        SCOPED_TRACE(std::string(c.place) + " linked by uid " + std::to_string(c.linker));
        SimNet net;
        makeFirstSchemaOfUserUnderUmask0(net, owner);
        if (HasFatalFailure())
            return;
        const std::string directory = net.networkDirectory();
        tvctest::TempDir outside;
        ASSERT_EQ(::chmod(outside.path().c_str(), 0755), 0);
        const std::string shared = outside.file("shared.txt");
        tvctest::writeFile(shared, "the owner's, shared");
        ASSERT_EQ(::chown(shared.c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 0666), 0);
        const std::string link = directory + "/" + c.place;
        ASSERT_EQ(inChildAs(c.linker, [&] { return ::link(shared.c_str(), link.c_str()) == 0 ? 0 : 1; }), 0);

        EXPECT_EQ(inChildAs(owner, [&] { return Store(directory).setting("volumes_kept_to_owner") == "1" ? 0 : 1; }),
                  0);
        EXPECT_EQ(modeOf(shared), 0666) << "the owner's open changed a file outside the network";
        EXPECT_EQ(writableByOthersUnder(directory), std::vector<std::string>{link});
    }
}

// A process that sees no /proc (in a container or a chroot without it) opens an older network
// of its own as any other: the database, the files beside it, the kept bytes and the volumes'
// files are kept to their owner all the same.
TEST(SimnetStore, anOlderNetworkIsKeptToItsOwnerByAnOpenWithoutProc) {
    SimNet net;
    makeFirstSchemaOfUserUnderUmask0(net, ::geteuid());
    if (HasFatalFailure())
        return;
    const std::string directory = net.networkDirectory();
    const std::string kept = directory + "/salvage/FS1/DATA/1";
    ASSERT_EQ(modeOf(kept), 0666);
    const std::optional<std::string> said = tvctest::runWithoutProc([&] {
        std::string modes;
        Store store(directory);
        store.scalar("SELECT count(*) FROM servers");
        // The files beside the database are there while it is open.
        for (const std::string suffix : {"", "-wal", "-shm"})
            modes += suffix + " " + std::to_string(modeOf(net.databasePath() + suffix)) + ";";
        return modes;
    });
    if (!said && !HasFailure())
        GTEST_SKIP() << "/proc cannot be hidden here (needs root and mount namespaces)";
    EXPECT_EQ(said, std::optional<std::string>(" 384;-wal 384;-shm 384;")) << "the database's files' modes (0600: 384)";
    EXPECT_EQ(modeOf(kept), 0644);
    EXPECT_EQ(writableByOthersUnder(directory), std::vector<std::string>{});
}

// What the owner's open keeps to the owner is the network's own: a link of the host at one of
// its folders or at its database leads out of it, and the place it leads to is left as it is.
TEST(SimnetStore, theOwnersOpenLeavesWhatALinkInTheNetworkLeadsToAsItIs) {
    struct Case {
        const char* place; // below the network's folder
        int mode;          // of the place the link leads to
    };
    for (const Case& c : {Case{"salvage", 0777}, Case{"volumes/FS1", 0777}, Case{"volumes", 0777},
                          Case{"salvage/FS1/DATA/salvaging", 0777}, Case{"network.db", 0666}}) {
        SCOPED_TRACE(c.place);
        SimNet net;
        tvctest::TempDir elsewhere;
        const std::string network = net.networkDirectory();
        const std::string at = network + "/" + c.place;
        const std::string target = elsewhere.file("target");
        if (!tvctest::pathExists(at))
            std::filesystem::create_directories(at);
        ASSERT_EQ(::rename(at.c_str(), target.c_str()), 0);
        ASSERT_EQ(::chmod(target.c_str(), static_cast<mode_t>(c.mode)), 0);
        ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0);

        Store store(network);
        store.scalar("SELECT count(*) FROM servers");
        EXPECT_EQ(modeOf(target), c.mode) << "the owner's open changed " << target;
        EXPECT_EQ(modeOf(network) & 022, 0) << "the network's own folder is still kept to its owner";
    }
}

// A process killed while it keeps an older network to its owner, after the network was
// brought up to date, leaves nothing that stays open: the next open finishes the work. (The
// network's own folder and the database are kept to their owner before the database is opened;
// the volumes' folder is restricted after.)
TEST(SimnetStore, anOpenKilledAsItRestrictsTheNetworkIsMendedByTheNextOpen) {
    SimNet net;
    const std::string database = net.databasePath();
    const std::string directory = net.networkDirectory();
    const std::string volumes = directory + "/volumes";
    net.makeFirstSchema();
    ASSERT_EQ(::chmod(volumes.c_str(), 0777), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("TVC_STOP_AT", "Store:restricting", 1);
        try {
            Store store(directory);
        } catch (...) {
        }
        ::_exit(0); // only when the point was never reached
    }
    // Let go on past the restrictions before the database is opened, to the first one after the
    // network was brought up to date.
    int status = 0;
    for (;;) {
        ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
        ASSERT_TRUE(WIFSTOPPED(status)) << "the open ended without reaching its restriction, status " << status;
        if (schemaStamp(database) == "2\n")
            break;
        ASSERT_EQ(::kill(child, SIGCONT), 0);
    }
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(modeOf(volumes), 0777) << "the volumes' folder was restricted before the kill";

    Store store(directory);
    store.scalar("SELECT count(*) FROM servers");
    for (const std::string& path : {database, database + "-wal", database + "-shm"})
        EXPECT_EQ(modeOf(path), 0600) << path;
    EXPECT_EQ(modeOf(volumes) & 022, 0) << std::oct << modeOf(volumes);
}

// A network stamped with a schema these programs do not know is refused and left exactly as
// it is: a newer one with both versions named, one whose stamp is no version as damaged.
TEST(SimnetStore, aNetworkOfANewerOrUnknownSchemaIsRefusedAndLeftAsItIs) {
    struct Case {
        std::string stamp;
        std::vector<std::string> said;
    };
    const std::string known = "schema " + std::to_string(simnet::SchemaVersion);
    const std::string next = std::to_string(simnet::SchemaVersion + 1);
    const Case cases[] = {
        {"99", {"newer version", "schema 99", known}},
        {next, {"newer version", "schema " + next, known}},
        {"2x", {"corrupt", "\"2x\""}},
        {"abc", {"corrupt", "\"abc\""}},
        {"0", {"corrupt", "\"0\""}},
        {"", {"corrupt", "\"\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        SimNet net;
        const std::string database = net.databasePath();
        {
            Store store(net.networkDirectory());
            store.exec("UPDATE settings SET value = ?1 WHERE key = 'schema_version'", {c.stamp});
        }
        // Left readable by all: the open keeps it from others before SQLite reads it, so what
        // SQLite makes beside it meanwhile is the owner's alone, and changes nothing else.
        ASSERT_EQ(::chmod(database.c_str(), 0644), 0);
        const SimNet::ToolResult tablesBefore =
            SimNet::run("/usr/bin/sqlite3", {database, "SELECT name FROM sqlite_master ORDER BY name;"});

        const bcpException e = openFailure(net.networkDirectory());
        EXPECT_EQ(e.getCode(), Store::CorruptDatabase) << e.getDescription();
        for (const std::string& part : c.said)
            EXPECT_NE(e.getDescription().find(part), std::string::npos) << e.getDescription();
        EXPECT_NE(e.getDescription().find(database), std::string::npos) << e.getDescription();

        EXPECT_EQ(schemaStamp(database), c.stamp + "\n");
        EXPECT_EQ(SimNet::run("/usr/bin/sqlite3", {database, "SELECT name FROM sqlite_master ORDER BY name;"}).out,
                  tablesBefore.out);
        for (const std::string suffix : {"", "-wal", "-shm"})
            EXPECT_TRUE(modeOf(database + suffix) == -1 || (modeOf(database + suffix) & 077) == 0)
                << "others may open network.db" << suffix;
    }
}

} // namespace
