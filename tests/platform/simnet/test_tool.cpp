// The simnet tool, run as its own process against a fixture network: what it shows, what
// "the rest of the network" does through it, and the switches tests use.

#include "simnetFixture.h"
#include "simnetStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using tvctest::SimNet;

namespace {

// Gives the workstation a connection to FS1 as the user (what a login leaves behind).
long long connect(simnet::Store& store, const std::string& user, int number, int local = 1) {
    // The INSERT ... SELECT looks up FS1 and the user by full name. If either is absent, it
    // matches nothing and no row is added. Every row gets the fixed station address; `show
    // connections` prints that address only when local is 0, and prints "local" otherwise.
    store.exec("INSERT INTO connections(server_id, number, auth_state, user_id, licensed, local, station_address) "
               "SELECT s.id, ?1, 2, o.id, 1, ?2, '10.1.0.15' FROM servers s, objects o "
               "WHERE s.name = 'FS1' AND o.full_name = ?3",
               {number, local, user});
    // The new row id becomes the connection reference. Broadcast rows store it as
    // connection_reference, and `show connections` prints it in its first column.
    return store.lastInsertId();
}

// Four connections are made: two local ones for alice, a third for alice with local set to 0, and
// one for bob. Only the two local alice connections count, which gives "Queued for 2 connections".
TEST(SimnetTool, aBroadcastReachesEveryConnectionOfTheUserHere) {
    SimNet net;
    auto& store = net.store();
    const long long first = connect(store, "alice.Sales.Acme", 1);
    const long long second = connect(store, "alice.Sales.Acme", 2);
    connect(store, "alice.Sales.Acme", 3, 0); // another station's: not ours to deliver
    connect(store, "bob.Sales.Acme", 4);

    // A text that would mean something to a shell arrives as written.
    const std::string text = "Meeting at 3 \"sharp\"; $(rm -rf ~) `id` café";
    // The whole text is one argument in the vector. It can arrive unchanged only if the arguments
    // reach the tool without a shell reading them, which is what the checks below require.
    const auto result = net.runTool({"broadcast", "--to", "alice", "--from", "bob.Sales.Acme", text});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Queued for 2 connections\n");

    // Ordering by id makes the rows follow the order of the inserts, so row 0 belongs to `first`
    // and row 1 to `second`.
    const auto rows = store.query("SELECT connection_reference, sender, message FROM broadcast_messages ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].integer(0), first);
    EXPECT_EQ(rows[1].integer(0), second);
    for (const auto& row : rows) {
        EXPECT_EQ(row.text(1), "bob.Sales.Acme");
        EXPECT_EQ(row.text(2), text);
    }
    // A queue line is tab-separated: reference, recipient, sender and message, with the message
    // just as sent.
    const auto shown = net.runTool({"show", "queues"});
    EXPECT_NE(shown.out.find(std::to_string(first) + "\talice.Sales.Acme\tbob.Sales.Acme\t" + text), std::string::npos)
        << shown.out;
}

// Status 1 means the arguments were well formed but name no user who can receive. Status 2 means
// the arguments themselves are incomplete. Team.Sales.Acme is listed as a Group by `show objects`,
// so it is refused as "no user".
TEST(SimnetTool, aBroadcastNobodyCanReceiveIsRefused) {
    SimNet net;
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"broadcast", "--to", "carol", "hello"}, 1, "has no connection on this workstation"},
        {{"broadcast", "--to", "nobody", "hello"}, 1, "There is no user \"nobody\""},
        {{"broadcast", "--to", "Team.Sales.Acme", "hello"}, 1, "There is no user"},
        {{"broadcast", "hello"}, 2, "broadcast needs --to USER"},
        {{"broadcast", "--to", "alice"}, 2, "broadcast needs --to USER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const auto result = net.runTool(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // The count is checked once, after all cases, so it holds only if none of the refused
    // broadcasts wrote a row.
    EXPECT_EQ(net.store().scalar("SELECT count(*) FROM broadcast_messages").integer(), 0);
}

// Each of the two trees holds a user whose leaf name is "ann". The leaf alone therefore matches
// two users, while the full name picks exactly one.
TEST(SimnetTool, aLeafNameSharedByTwoUsersMustBeGivenInFull) {
    SimNet net(R"({"trees": [
        {"name": "T1", "objects": [{"name": "O", "class": "Organization"},
                                   {"name": "ann.O", "class": "User", "password": "x1"}]},
        {"name": "T2", "objects": [{"name": "P", "class": "Organization"},
                                   {"name": "ann.P", "class": "User", "password": "x2"}]}]})");
    const auto ambiguous = net.runTool({"set", "grace-logins", "ann", "1"});
    EXPECT_EQ(ambiguous.status, 1);
    EXPECT_NE(ambiguous.err.find("\"ann\" names 2 users; give the full name"), std::string::npos) << ambiguous.err;
    // "ANN.p" differs in case from "ann.P" yet is accepted, and the attribute lands on ann.P, so
    // full names are matched without regard to case.
    EXPECT_EQ(net.runTool({"set", "grace-logins", "ANN.p", "1"}).status, 0);
    EXPECT_EQ(net.store()
                  .scalar("SELECT o.full_name FROM attributes a JOIN objects o ON o.id = a.object_id WHERE "
                          "a.name = 'Login Grace Remaining'")
                  .text(),
              "ann.P");
}

TEST(SimnetTool, theConsoleShowsWhatTheServerReceived) {
    SimNet net;
    auto& store = net.store();
    store.exec("INSERT INTO console_messages(server_id, sender, message) SELECT id, 'alice', ?1 FROM servers "
               "WHERE name = ?2",
               {"Please restart the printer\nthanks", "FS1"});
    store.exec("INSERT INTO console_messages(server_id, sender, message) SELECT id, 'bob', 'elsewhere' FROM servers "
               "WHERE name = 'FS2'");
    // The server is asked for as "fs1" and found as FS1. Only FS1's message is printed; the FS2
    // row stays out.
    const auto result = net.runTool({"console", "fs1"});
    EXPECT_EQ(result.status, 0);
    // The newline inside the message is printed as a backslash and an n. Each message therefore
    // stays on a single "sender: message" line.
    EXPECT_EQ(result.out, "alice: Please restart the printer\\nthanks\n");

    const auto unknown = net.runTool({"console", "FS9"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("There is no server \"FS9\""), std::string::npos);
}

TEST(SimnetTool, switchesChangeTheNetworkAsTheySay) {
    SimNet net;
    auto& store = net.store();
    // The "(none)" passed to scalar is what comes back when no attribute row matches, so a removed
    // attribute shows as "(none)".
    auto attribute = [&](const std::string& user, const std::string& name) {
        return store
            .scalar("SELECT value FROM attributes a JOIN objects o ON o.id = a.object_id WHERE o.name = ?1 AND "
                    "a.name = ?2",
                    {user, name}, "(none)")
            .text();
    };
    auto run = [&](const std::vector<std::string>& args) {
        const auto result = net.runTool(args);
        EXPECT_EQ(result.status, 0) << result.err;
    };

    run({"set", "server", "FS1", "reachable", "no"});
    EXPECT_EQ(store.scalar("SELECT reachable FROM servers WHERE name = 'FS1'").integer(), 0);
    run({"set", "server", "fs1", "reachable", "yes"});
    EXPECT_EQ(store.scalar("SELECT reachable FROM servers WHERE name = 'FS1'").integer(), 1);

    // `now` is read before the tool runs, and the stored expiry must fall in (now − 60, now]. For
    // now = 1000, any value from 941 to 1000 passes.
    const long long now = std::time(nullptr);
    run({"set", "password-expired", "alice", "yes"});
    const std::string expiry = attribute("alice", "Password Expiration Time");
    ASSERT_NE(expiry, "(none)");
    EXPECT_LE(std::stoll(expiry), now);
    EXPECT_GT(std::stoll(expiry), now - 60);
    // "no" removes the attribute altogether rather than storing a later time; the full name is
    // accepted here just as the leaf name was above.
    run({"set", "password-expired", "bob.Sales.Acme", "no"});
    EXPECT_EQ(attribute("bob", "Password Expiration Time"), "(none)");

    run({"set", "grace-logins", "bob", "0"});
    EXPECT_EQ(attribute("bob", "Login Grace Remaining"), "0");

    run({"set", "slp", "no"});
    EXPECT_EQ(store.setting("slp_enabled"), "0");
    run({"set", "slp", "yes"});
    EXPECT_EQ(store.setting("slp_enabled"), "1");

    // Codes are accepted in hex and in decimal. 0xFF25 stays positive (65317).
    run({"set", "fault", "LoginToFileServer", "0xFF25"});
    run({"set", "fault", "ReadFile", "-602"});
    // 0xFFFFFDA6 is 4294966694, which is 2^32 − 602, so read as a signed 32-bit value it is −602.
    run({"set", "fault", "OpenStream", "0xFFFFFDA6"}); // -602 written as an unsigned 32-bit code
    EXPECT_EQ(store.takeFault("LoginToFileServer"), 0xFF25);
    EXPECT_EQ(store.takeFault("ReadFile"), -602);
    EXPECT_EQ(store.takeFault("OpenStream"), -602);
}

// Each case is a usage error: it exits with status 2 and appends the usage text to the specific
// message. The three calls at the end name things that do not exist, which gives status 1 without
// counting as misuse.
TEST(SimnetTool, wrongUseIsRefusedWithTheUsage) {
    SimNet net;
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        {{"set", "slp", "maybe"}, "expected yes or no, not \"maybe\""},
        {{"set", "grace-logins", "bob", "many"}, "expected a number, not \"many\""},
        {{"set", "grace-logins", "bob", "300"}, "grace logins are 0 to 255"},
        {{"set", "server", "FS1", "online", "yes"}, "usage: set server SERVER reachable yes|no"},
        {{"set", "fault", "Login"}, "usage: set fault OPERATION CODE"},
        {{"set", "colour", "blue"}, "nothing to set called \"colour\""},
        {{"show", "everything"}, "nothing to show called \"everything\""},
        {{"create"}, "create needs a description file"},
    };
    for (const auto& c : cases) {
        // The trace uses the first and last argument, because the last argument alone repeats
        // across cases, as with "bob".
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const auto result = net.runTool(c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("usage: simnet create"), std::string::npos);
    }
    EXPECT_EQ(net.runTool({"set", "server", "FS9", "reachable", "no"}).status, 1);
    EXPECT_EQ(net.runTool({"set", "password-expired", "nobody", "yes"}).status, 1);
    EXPECT_EQ(net.runTool({"create", net.path("/missing.json")}).status, 1);
}

// A description that cannot be made into a network is refused with the field at
// fault, and the network that was there stays as it was, with no half-made copy beside it.
TEST(SimnetTool, aBadDescriptionIsAFieldErrorAndChangesNothing) {
    SimNet net;
    // This row marks the existing network. It would be gone if a refused create had replaced the
    // store anyway.
    net.store().exec("INSERT INTO console_messages(server_id, message) VALUES(1, 'the old network')");
    nlohmann::json dottedVolume = nlohmann::json::parse(SimNet::defaultDescription());
    // Only the first volume of the default description is changed; everything else in it stays
    // valid, so the volume name is the sole fault.
    dottedVolume["servers"][0]["volumes"][0]["name"] = "DA.TA";
    struct Case {
        const char* name;
        std::string file; // written from text when text is given
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"dottedVolume", net.path("/dotted.json"), dottedVolume.dump(),
         "servers[0].volumes[0].name: a volume name has no '/', '\\', ':', '.' or blank"},
        {"hugeNumber", net.path("/huge.json"), R"({"crypt_cost": 1e999})",
         "crypt_cost: not a usable value: number overflow parsing '1e999'"},
        {"nestedHugeNumber", net.path("/nested.json"), R"({"trees": [{"name": "T"}, {"objects": [-1e400]}]})",
         "trees[1].objects[0]: not a usable value: number overflow parsing '-1e400'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each file is written just before its run, so a case with empty text would use whatever
        // file already sits at that path.
        if (!c.text.empty())
            tvctest::writeFile(c.file, c.text);
        const auto result = net.runTool({"create", "--force", c.file});
        EXPECT_EQ(result.status, 1);
        // The whole stderr is compared. It must be the "simnet: " prefix, the field path built
        // from the JSON keys and indices, the reason, and one newline.
        EXPECT_EQ(result.err, std::string("simnet: ") + c.message + "\n") << result.err;
        EXPECT_EQ(
            net.store().scalar("SELECT count(*) FROM console_messages WHERE message = 'the old network'").integer(), 1);
        // This scans the directory holding the network for any entry whose name contains
        // "simnet.". A copy left over from a failed build would show up there.
        const std::string parent = std::filesystem::path(net.networkDirectory()).parent_path().string();
        for (const auto& entry : std::filesystem::directory_iterator(parent))
            EXPECT_EQ(entry.path().filename().string().find("simnet."), std::string::npos) << entry.path();
    }
}

// Only a regular file is read as a description: a named pipe nobody writes to would keep the
// tool waiting for ever, a device may never end. Each is refused at once, changing nothing.
TEST(SimnetTool, aDescriptionThatIsNoRegularFileIsRefusedAtOnce) {
    SimNet net;
    const std::string pipe = net.path("/description.fifo");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The three inputs are a FIFO with no writer, a character device that never ends, and a
    // directory.
    for (const std::string& file : {pipe, std::string("/dev/zero"), net.path("/")}) {
        SCOPED_TRACE(file);
        // A tool still waiting for a writer after a few seconds gets one that writes nothing,
        // so that the test fails instead of hanging.
        std::atomic<bool> done{false};
        // The rescuer first waits up to 60 × 50 ms = 3 s. After that it keeps opening the FIFO for
        // writing. A non-blocking write open fails while no reader has the FIFO open, so it
        // succeeds only once the tool is waiting in open. Closing at once then gives that reader
        // end of file.
        std::thread rescuer([&] {
            for (int i = 0; i < 60 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            while (!done) {
                const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ::close(fd);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        const auto started = std::chrono::steady_clock::now();
        const auto result = net.runTool({"create", "--force", file});
        const auto took = std::chrono::steady_clock::now() - started;
        // `done` is set only after the tool returns. For the device and the directory, this ends
        // the rescuer during its first wait, without it ever touching the FIFO.
        done = true;
        rescuer.join();
        // Two seconds is less than the rescuer's three-second wait. A tool that finished only
        // because the rescuer released it still fails here.
        EXPECT_LT(took, std::chrono::seconds(2));
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "simnet: description: " + file + " is not a regular file\n") << result.err;
        // The default network has two servers, and a refused create must leave that count as it
        // was.
        EXPECT_EQ(net.store().scalar("SELECT count(*) FROM servers").integer(), 2);
    }
}

TEST(SimnetTool, showListsTheWorkstationsState) {
    SimNet net;
    auto& store = net.store();
    const long long reference = connect(store, "alice.Sales.Acme", 5);
    // This expects erin's row id to follow alice's directly, as the next row inserted into the
    // table.
    connect(store, "erin.Sales.Acme", 9, 0);
    store.exec("INSERT INTO mappings(local_path, connection_reference, server_id, volume_id, remote_path, owner_uid) "
               "SELECT '/home/alice/H', ?1, s.id, v.id, 'home/alice', 1000 FROM servers s JOIN volumes v ON "
               "v.server_id = s.id WHERE s.name = 'FS1' AND v.name = 'DATA'",
               {reference});

    const auto connections = net.runTool({"show", "connections"});
    // The connections table ends each row with a station column. It shows "local" for alice's
    // local connection and the stored address for erin's connection, where local is 0.
    EXPECT_EQ(connections.out, "reference\tserver\tnumber\tstate\tuser\ttree\tlicensed\tstation\n" +
                                   std::to_string(reference) + "\tFS1\t5\t2\talice.Sales.Acme\tACME\t1\tlocal\n" +
                                   std::to_string(reference + 1) +
                                   "\tFS1\t9\t2\terin.Sales.Acme\tACME\t1\t10.1.0.15\n");
    const auto mappings = net.runTool({"show", "mappings"});
    // A mapping line is the local path, the server, VOLUME:remote path, the owner uid and the
    // connection reference.
    EXPECT_NE(mappings.out.find("/home/alice/H\tFS1\tDATA:home/alice\t1000\t" + std::to_string(reference)),
              std::string::npos)
        << mappings.out;
    const auto objects = net.runTool({"show", "objects"});
    EXPECT_NE(objects.out.find("\tGroup\tTeam.Sales.Acme\n"), std::string::npos) << objects.out;

    // With no section named, `show` prints all six sections, each under its bracketed heading.
    const auto all = net.runTool({"show"});
    EXPECT_EQ(all.status, 0);
    for (const char* section : {"[connections]", "[logins]", "[mappings]", "[queues]", "[console]", "[objects]"})
        EXPECT_NE(all.out.find(section), std::string::npos) << section;
}

} // namespace
