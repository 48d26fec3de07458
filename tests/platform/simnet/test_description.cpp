// Loading network descriptions: every mistake is refused with the field's path and leaves
// nothing behind; a good description becomes exactly the network it describes.

#include "bcpException.h"
#include "simnetDescription.h"
#include "simnetFixture.h"
#include "simnetPassword.h"
#include "simnetStore.h"
#include "tvcTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ctime>

using nlohmann::json;
using tvctest::SimNet;

namespace {

// One planted mistake: the value is written at the pointer into a fresh copy of the default
// description. The message is only the start of the refusal, so a case such as "must be between 1"
// leaves the rest of the text unchecked.
struct BadField {
    const char* pointer; // where the mistake goes (JSON pointer into the default description)
    json value;          // what is put there
    const char* message; // the start of the refusal
};

// Parses the default description anew on each call, so each case changes its own copy and no
// mistake carries over into the next case.
json defaultDescription() {
    return json::parse(SimNet::defaultDescription());
}

// Returns the description of the bcpException that loadDescription throws for this text. An
// exception of any other type is not caught here, so it leaves the test and fails it.
std::string refusal(const std::string& text) {
    try {
        simnet::loadDescription(text);
    } catch (const bcpException& e) {
        // Checked here rather than by the caller, so a refusal with the wrong code still hands
        // back its text and both faults are reported.
        EXPECT_EQ(e.getCode(), simnet::Store::InvalidDescription);
        return e.getDescription();
    }
    // No expected message starts with "(accepted)", so a description that loads fails the prefix
    // check in the caller and shows this text.
    return "(accepted)";
}

// The default description's objects in ACME, in order: 0 Acme, 1 Sales, 2 admin, 3 alice,
// 4 bob, 5 carol, 6 dave, 7 erin, 8 frank, 9 Team. Servers: 0 FS1 (volumes SYS, DATA), 1 FS2.
const BadField kBadFields[] = {
    {"/trees/0/objects/3/password", 5, "trees[0].objects[3].password: expected a string"},
    {"/trees/0/objects/3/password", "", "trees[0].objects[3].password: must not be empty"},
    {"/trees/0/objects/3/pasword", "x", "trees[0].objects[3].pasword: unknown field"},
    {"/trees/0/objects/1/class", "Organisational Unit", "trees[0].objects[1].class: unknown class"},
    {"/trees/0/objects/3/name", "alice.Nowhere.Acme", "trees[0].objects[3].name: no context \"Nowhere.Acme\""},
    {"/trees/0/objects/3/name", "alice..Acme", "trees[0].objects[3].name: \"alice..Acme\" has an empty name part"},
    {"/trees/0/objects/3/name", "CN=alice.OU=Sales.O=Acme",
     "trees[0].objects[3].name: \"CN=alice.OU=Sales.O=Acme\" is typed"},
    {"/trees/0/objects/3/name", "bob.Sales.Acme", "trees[0].objects[4].name: \"bob.Sales.Acme\" is defined twice"},
    {"/trees/0/objects/4/name", "bob.alice.Sales.Acme",
     "trees[0].objects[4].name: \"alice.Sales.Acme\" is a User, not a container"},
    {"/trees/0/objects/9/members/1", "zed.Sales.Acme", "trees[0].objects[9].members[1]: no object \"zed.Sales.Acme\""},
    {"/trees/0/objects/9/members", "alice", "trees[0].objects[9].members: expected a list of strings"},
    {"/trees/0/objects/3/members", json::array({"bob.Sales.Acme"}), "trees[0].objects[3].members: only a Group"},
    {"/trees/0/objects/0/password", "secret", "trees[0].objects[0].password: only a User has this field"},
    {"/trees/0/objects/4/grace_logins", -1, "trees[0].objects[4].grace_logins: must be between 0 and 255"},
    {"/trees/0/objects/4/password_expired", "yes", "trees[0].objects[4].password_expired: expected true or false"},
    {"/trees/0/objects/3/id", 0, "trees[0].objects[3].id: must be between 1"},
    {"/trees/0/objects/3/attributes", json::object({{"Phone", json::object()}}),
     "trees[0].objects[3].attributes.Phone: expected a string, a whole number or true/false"},
    {"/trees/0/objects/3/attribute_rights/0/trustee", "ghost.Sales.Acme",
     "trees[0].objects[3].attribute_rights[0].trustee: no object \"ghost.Sales.Acme\""},
    {"/trees/0/objects/3/attribute_rights/0/rights", "RX",
     "trees[0].objects[3].attribute_rights[0].rights: unknown attribute right 'X'"},
    {"/trees/0/objects/3/attribute_rights/0/rights", 0x40,
     "trees[0].objects[3].attribute_rights[0].rights: an attribute rights mask holds only"},
    {"/trees/0/objects/3/attribute_rights/0/attribute", "",
     "trees[0].objects[3].attribute_rights[0].attribute: must name an attribute"},
    {"/trees/0/objects/3/attribute_rights/1",
     json::object({{"trustee", "ALICE.Sales.Acme"}, {"attribute", "login script"}, {"rights", "R"}}),
     "trees[0].objects[3].attribute_rights[1].trustee: \"ALICE.Sales.Acme\" already has rights over"},
    {"/trees/0/default_context", "Nowhere.Acme", "trees[0].default_context: no context"},
    {"/trees/0/objects", json::object(), "trees[0].objects: expected a list, found an object"},
    {"/servers/0/tree", "NOTREE", "servers[0].tree: no tree \"NOTREE\""},
    {"/servers/0/context", "alice.Sales.Acme", "servers[0].context: \"alice.Sales.Acme\" is a User, not a container"},
    {"/servers/0/max_connections", "many", "servers[0].max_connections: expected a whole number, found a string"},
    {"/servers/1/name", "fs1", "servers[1].name: server \"fs1\" is defined twice"},
    {"/servers/1/name", "FS/2", "servers[1].name: a server name has no"},
    {"/servers/0/volumes/1/number", 0, "servers[0].volumes[1].number: volume number 0 is used twice on FS1"},
    {"/servers/0/volumes/1/number", 300, "servers[0].volumes[1].number: must be between 0 and 254"},
    {"/servers/0/volumes/1/name", "sys", "servers[0].volumes[1].name: volume \"sys\" is defined twice"},
    {"/servers/0/volumes/1/files/0/path", "../../escape.txt",
     "servers[0].volumes[1].files[0].path: \"../../escape.txt\" leaves the volume"},
    {"/servers/0/volumes/1/files/2/path", "sales/report.txt/inner",
     "servers[0].volumes[1].files[2].path: \"sales/report.txt\" is a file"},
    {"/servers/0/volumes/1/files/1/path", "public",
     "servers[0].volumes[1].files[1].path: \"public\" has entries below it"},
    {"/servers/0/volumes/1/files/0/path", "sales",
     "servers[0].volumes[1].files[1].path: \"sales\" is a file, not a directory"},
    {"/servers/0/volumes/1/files/0/path", "Sales/Report.TXT",
     "servers[0].volumes[1].files[1].path: \"sales/report.txt\" is given twice"},
    {"/servers/0/volumes/1/files/0/size", 3, "servers[0].volumes[1].files[0].size: give either content or size"},
    {"/servers/0/volumes/1/files/2/owner", "ghost.Sales.Acme",
     "servers[0].volumes[1].files[2].owner: no object \"ghost.Sales.Acme\""},
    {"/servers/0/volumes/1/deleted/0/path", "nowhere/old.txt",
     "servers[0].volumes[1].deleted[0].path: no entry \"nowhere\""},
    {"/servers/0/volumes/1/trustees/0/rights", "RXF", "servers[0].volumes[1].trustees[0].rights: unknown right 'X'"},
    {"/servers/0/volumes/1/trustees/0/rights", 0x200,
     "servers[0].volumes[1].trustees[0].rights: a rights mask is between"},
    {"/servers/0/volumes/1/trustees/1/object", "nobody.Sales.Acme",
     "servers[0].volumes[1].trustees[1].object: no object"},
    {"/servers/0/volumes/1/trustees/1/path", "home/bob",
     "servers[0].volumes[1].trustees[1].path: no entry \"home/bob\""},
    {"/servers/0/volumes/1/space_limits", json::array({{{"path", "public/readme.txt"}, {"limit_kb", 5}}}),
     "servers[0].volumes[1].space_limits[0].path: \"public/readme.txt\" is a file, not a directory"},
    {"/servers/0/volumes/1/user_space_limits", json::array({{{"user", "Team.Sales.Acme"}, {"limit_kb", 5}}}),
     "servers[0].volumes[1].user_space_limits[0].user: \"Team.Sales.Acme\" is a Group, not a User"},
    {"/servers/1/volumes/0/trustees", json::array({{{"path", ""}, {"object", "nobody"}, {"rights", "R"}}}),
     "servers[1].volumes[0].trustees[0].object: no object \"nobody\""},
    {"/connections", json::array({{{"server", "FS1"}, {"user", "Team.Sales.Acme"}, {"station", "10.1.0.9"}}}),
     "connections[0].user: \"Team.Sales.Acme\" is a Group, not a User"},
    {"/connections", json::array({{{"server", "FS9"}, {"user", "alice.Sales.Acme"}, {"station", "10.1.0.9"}}}),
     "connections[0].server: no server \"FS9\""},
    {"/discovery/slp", "yes", "discovery.slp: expected true or false, found a string"},
    {"/discovery/servers", json::array({"FS1", 2}), "discovery.servers[1]: expected a string, found a number"},
    {"/workstation/address", 10, "workstation.address: expected a string, found a number"},
    {"/crypt_cost", 99, "crypt_cost: must be between 0 and 11"},
    {"/colour", "blue", "colour: unknown field"},
    // A NUL byte ends a name for the file system and the database: the field says so.
    {"/servers/0/volumes/1/files/0/path", std::string("public/read\0me.txt", 18),
     "servers[0].volumes[1].files[0].path: must not hold a NUL byte"},
    {"/servers/0/volumes/1/deleted/0/path", std::string("sales/o\0ld.txt", 15),
     "servers[0].volumes[1].deleted[0].path: must not hold a NUL byte"},
    {"/servers/0/volumes/1/name", std::string("DA\0TA", 6), "servers[0].volumes[1].name: must not hold a NUL byte"},
    {"/servers/0/name",
     std::string("FS\0"
                 "1",
                 4),
     "servers[0].name: must not hold a NUL byte"},
    {"/trees/0/objects/3/name", std::string("ali\0ce.Sales.Acme", 17),
     "trees[0].objects[3].name: must not hold a NUL byte"},
    {"/trees/0/objects/3/attribute_rights/0/attribute", std::string("Login\0Script", 12),
     "trees[0].objects[3].attribute_rights[0].attribute: must not hold a NUL byte"},
    // No host file system takes a name of more than 255 bytes; the refusal stays short.
    {"/servers/0/volumes/1/files/0/path", std::string(10 << 20, 'n'),
     "servers[0].volumes[1].files[0].path: the path is longer than 4095 bytes"},
    {"/servers/0/volumes/1/files/0/path", "public/" + std::string(256, 'n'),
     "servers[0].volumes[1].files[0].path: a name in the path is longer than 255 bytes"},
    {"/servers/0/volumes/1/deleted/0/path", "sales/" + std::string(300, 'o'),
     "servers[0].volumes[1].deleted[0].path: a name in the path is longer than 255 bytes"},
    {"/servers/0/volumes/1/files/0/path",
     [] {
         // Builds ".." followed by 20 parts of "/" plus 250 bytes: 2 + 20 × 251 = 5022 bytes. That
         // is over 4095, yet each part is under 255.
         std::string path = "..";
         // Every part stays below the 255-byte name limit, so only the whole length can be
         // refused.
         for (int i = 0; i < 20; ++i)
             path += "/" + std::string(250, 'n');
         // The path also starts with "..". The expected refusal is the length one, so length must
         // be reported ahead of leaving the volume.
         return path;
     }(),
     "servers[0].volumes[1].files[0].path: the path is longer than 4095 bytes"},
};

// Each case is run twice: through loadDescription in this process, and through the tool's create
// on a file. Both must refuse with the same field path.
TEST(SimnetDescription, eachMistakeIsRefusedNamingItsFieldAndCreatesNothing) {
    // The unchanged description is good, so each refusal below is the mistake's doing.
    ASSERT_NO_THROW(simnet::loadDescription(SimNet::defaultDescription()));
    // An empty root for the tool. The Store test shows the network directory lies under the
    // sysroot's var folder, so anything a create made would show up there.
    tvctest::TempDir root;
    // The tool run below reads TVC_SYSROOT, so it works inside the empty root and never touches a
    // real network.
    tvctest::ScopedEnv sysroot("TVC_SYSROOT", root.path().c_str());
    // The cases are independent: each starts again from the default description, and all of them
    // share one empty root.
    for (const auto& bad : kBadFields) {
        // Several cases share a pointer, such as the object 3 name. A failure is told apart by the
        // pointer together with the expected message printed beside it.
        SCOPED_TRACE(bad.pointer);
        json description = defaultDescription();
        // A json_pointer on a non-const json creates a missing member. So
        // "/trees/0/objects/3/pasword" adds a new key, while other pointers overwrite what is
        // there.
        description[json::json_pointer(bad.pointer)] = bad.value;
        // The same text is given to the library and written for the tool, so both judge identical
        // input.
        const std::string text = description.dump(2);

        // The text is refused by the library first. The tool run that follows must agree with it.
        const std::string message = refusal(text);
        // rfind with position 0 is a starts-with test. The output is cut to 300 bytes because one
        // case carries a path of 10 << 20 bytes.
        EXPECT_EQ(message.rfind(bad.message, 0), 0u) << "refusal: " << message.substr(0, 300);
        // Keeps the refusal from quoting a huge value. The 10 MiB path must yield a message under
        // 1024 bytes.
        EXPECT_LT(message.size(), 1024u) << "a refusal that repeats a huge value: " << message.substr(0, 300);

        // The tool refuses the same way and leaves no trace on disk.
        const std::string file = root.file("description.json");
        // The file lies under the root itself, not under var, so writing it does not trip the
        // check at the end of the loop.
        tvctest::writeFile(file, text);
        // The tool is run as its own process, so this checks the command line's exit status and
        // error output, not only the library call.
        const auto result = SimNet::run(SimNet::toolPath(), {"create", file});
        // Exit status 1 is what the tool returns for a refused description.
        EXPECT_EQ(result.status, 1);
        // Here the message need only appear somewhere in the error output, not at its start.
        EXPECT_NE(result.err.find(bad.message), std::string::npos) << result.err.substr(0, 300);
        EXPECT_LT(result.err.size(), 1024u);
        // A refused create must leave no network directory and no partial files behind under var.
        EXPECT_FALSE(tvctest::pathExists(root.path() + "/var")) << "something was created";
    }
}

// Covers an empty text, an unclosed brace, a list and a broken array. "[1, 2]" is valid JSON,
// which is why the second message, a list instead of an object, is accepted too.
TEST(SimnetDescription, textThatIsNotJsonIsRefused) {
    for (const char* text : {"", "{", "[1, 2]", "{\"trees\": [}"}) {
        // The text itself is the trace, so the failing input is shown.
        SCOPED_TRACE(text);
        const std::string message = refusal(text);
        EXPECT_TRUE(message.rfind("description: not valid JSON", 0) == 0 ||
                    message.rfind("description: expected an object, found a list", 0) == 0)
            << message;
    }
}

// A marker row shows whether the existing network was touched. It must survive a plain create and
// be gone after a forced one.
TEST(SimnetDescription, createRefusesToReplaceANetworkUnlessForced) {
    SimNet net;
    // Server id 1 is expected to exist in the default network that SimNet builds.
    net.store().exec("INSERT INTO console_messages(server_id, message) VALUES(1, 'before')");
    const std::string file = net.path("/description.json");
    tvctest::writeFile(file, SimNet::defaultDescription());

    // Without --force the tool must stop before replacing anything. The row count below proves the
    // old database is intact.
    auto refused = net.runTool({"create", file});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("already exists"), std::string::npos) << refused.err;
    // The count is read through the store opened before the tool ran, so it sees the database the
    // refused create left.
    EXPECT_EQ(net.store().scalar("SELECT count(*) FROM console_messages").integer(), 1);

    // With --force the same file replaces the network. Status 0 is required, and the error text is
    // printed if it fails.
    auto forced = net.runTool({"create", file, "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    // A Store opened on the directory after the replacement, so the count comes from the database
    // the create made.
    simnet::Store fresh(net.networkDirectory());
    EXPECT_EQ(fresh.scalar("SELECT count(*) FROM console_messages").integer(), 0);
    // Nothing of the staging is left beside the network.
    EXPECT_FALSE(tvctest::pathExists(net.networkDirectory() + ".new." + std::to_string(getpid())));
}

// What the default description says, read back from the database and the folders.
TEST(SimnetDescription, theNetworkHoldsWhatTheDescriptionSays) {
    // Builds the default network and compares stored rows and folders with what its description
    // says.
    SimNet net;
    auto& store = net.store();
    // Reads the first column of the first row as text, so each expectation is a single string
    // compare.
    auto text = [&](const std::string& sql) { return store.scalar(sql).text(); };

    // One query giving one value, and the text it must read as.
    struct Expectation {
        const char* sql;
        const char* value;
    };
    const Expectation expectations[] = {
        {"SELECT default_context FROM trees WHERE name = 'acme'", "Sales.Acme"},
        {"SELECT p.full_name FROM objects o JOIN objects p ON p.id = o.parent_id WHERE o.full_name = "
         "'alice.Sales.Acme'",
         "Sales.Acme"},
        {"SELECT name || '/' || base_class FROM objects WHERE full_name = 'Sales.Acme'", "Sales/Organizational Unit"},
        {"SELECT count(*) FROM objects WHERE full_name = 'Acme' AND parent_id IS NULL", "1"},
        {"SELECT value FROM attributes a JOIN objects o ON o.id = a.object_id WHERE o.full_name = 'alice.Sales.Acme' "
         "AND a.name = 'Full Name'",
         "Alice Smith"},
        {"SELECT value FROM attributes a JOIN objects o ON o.id = a.object_id WHERE o.name = 'bob' AND "
         "a.name = 'Login Grace Remaining'",
         "2"},
        {"SELECT value FROM attributes a JOIN objects o ON o.id = a.object_id WHERE o.name = 'bob' AND "
         "a.name = 'Login Grace Limit'",
         "6"},
        {"SELECT value FROM attributes a JOIN objects o ON o.id = a.object_id WHERE o.name = 'carol' AND "
         "a.name = 'Login Disabled'",
         "1"},
        {"SELECT value FROM attributes a JOIN objects o ON o.id = a.object_id WHERE o.name = 'dave' AND "
         "a.name = 'Network Address Restriction'",
         "10.9.9.9"},
        {"SELECT value FROM attributes a JOIN objects o ON o.id = a.object_id WHERE o.name = 'erin' AND "
         "a.name = 'Login Maximum Simultaneous'",
         "1"},
        {"SELECT value FROM attributes a JOIN objects o ON o.id = a.object_id WHERE o.full_name = 'Acme' AND "
         "a.name = 'Login Script'",
         "WRITE \"Welcome to Acme\""},
        {"SELECT group_concat(m.name, ',') FROM (SELECT u.name FROM group_members g JOIN objects u ON "
         "u.id = g.member_id JOIN objects t ON t.id = g.group_id WHERE t.name = 'Team' ORDER BY u.name) m",
         "alice,bob"},
        {"SELECT count(*) FROM password_history h JOIN objects o ON o.id = h.object_id WHERE o.name = 'frank'", "1"},
        {"SELECT o.full_name || '/' || o.base_class FROM servers s JOIN objects o ON o.id = s.object_id "
         "WHERE s.name = 'FS1'",
         "FS1.Acme/BCP Server"},
        {"SELECT count(*) FROM objects WHERE full_name = 'FS1_DATA.Acme' AND base_class = 'Volume'", "1"},
        {"SELECT reachable FROM servers WHERE name = 'FS2'", "0"},
        {"SELECT reachable || address FROM servers WHERE name = 'FS1'", "110.1.0.1"},
        {"SELECT number || name_spaces FROM volumes WHERE name = 'DATA'", "1DOS,LONG"},
        {"SELECT rights FROM trustees t JOIN objects o ON o.id = t.object_id WHERE o.name = 'Team' AND "
         "t.path = 'public'",
         "65"}, // R 0x1 + F 0x40
        {"SELECT rights FROM trustees t JOIN objects o ON o.id = t.object_id WHERE o.name = 'admin'", "256"},
        {"SELECT rights FROM trustees t JOIN objects o ON o.id = t.object_id WHERE o.name = 'alice'", "219"},
        {"SELECT owner_id = (SELECT id FROM objects WHERE name = 'alice') FROM entries WHERE path = 'HOME/ALICE'", "1"},
        {"SELECT d.directory || '|' || d.name || '|' || d.size || '|' || o.name FROM deleted_files d JOIN objects o ON "
         "o.id = d.deletor_id",
         "sales|old.txt|9|alice"},
        {"SELECT group_concat(kind || ':' || name, ',') FROM (SELECT * FROM discovery ORDER BY kind, name)",
         "server:FS1,server:FS2,tree:ACME"},
        {"SELECT rights FROM attribute_rights r JOIN objects o ON o.id = r.object_id JOIN objects t ON t.id = "
         "r.trustee_id WHERE o.name = 'alice' AND t.name = 'alice' AND r.attribute = 'Login Script'",
         "6"}, // R 0x2 + W 0x4
        {"SELECT rights FROM attribute_rights r JOIN objects o ON o.id = r.object_id JOIN objects t ON t.id = "
         "r.trustee_id WHERE o.name = 'Acme' AND t.name = 'admin' AND r.attribute = '[All Attributes Rights]'",
         "32"},
        {"SELECT value FROM settings WHERE key = 'slp_enabled'", "1"},
        {"SELECT value FROM settings WHERE key = 'station_address'", "10.1.0.15"},
        {"SELECT count(*) FROM connections", "0"},
    };
    // Every expectation is checked even after one fails; the SQL of the failing one is in the
    // trace.
    for (const auto& e : expectations) {
        SCOPED_TRACE(e.sql);
        EXPECT_EQ(text(e.sql), e.value);
    }

    // Bob's password expired when the network was made.
    const auto expiry = store
                            .scalar("SELECT value FROM attributes a JOIN objects o ON o.id = a.object_id "
                                    "WHERE o.name = 'bob' AND a.name = 'Password Expiration Time'")
                            .text();
    // An empty value would make stoll throw, so its presence is asserted first.
    ASSERT_FALSE(expiry.empty());
    // The value is read as a count of seconds and compared with std::time. A smaller value means
    // the password had expired before this check ran.
    EXPECT_LT(std::stoll(expiry), static_cast<long long>(std::time(nullptr)));

    // Files are real files with their content; directories are folders; deleted bytes are in the salvage area.
    EXPECT_EQ(tvctest::readFile(net.volumeRoot("FS1", "DATA") + "/public/readme.txt"), "Read me");
    // A lower-case server and volume give the same folder, as the Store tests show volumeRoot
    // mapping "fs1" and "Data" to FS1/DATA.
    EXPECT_EQ(tvctest::readFile(net.volumeRoot("fs1", "data") + "/sales/report.txt"), "Q1");
    // A directory entry of the description is a real folder on disk.
    EXPECT_TRUE(tvctest::pathExists(net.volumeRoot("FS1", "DATA") + "/home/alice"));
    // FS2 is stored as not reachable, yet its SYS volume still has a folder.
    EXPECT_TRUE(tvctest::pathExists(net.volumeRoot("FS2", "SYS")));
    // A deleted file must not remain at its old place in the volume.
    EXPECT_FALSE(tvctest::pathExists(net.volumeRoot("FS1", "DATA") + "/sales/old.txt"));
    // The deleted_files id names the file in the salvage area that holds its bytes.
    const auto deletedId = store.scalar("SELECT id FROM deleted_files").integer();
    // "old bytes" is read from the salvage path of that id for FS1's DATA volume.
    EXPECT_EQ(tvctest::readFile(store.salvagePath("FS1", "DATA", deletedId)), "old bytes");
}

// An id given in the description is kept, and the ids handed out to the other objects avoid it.
TEST(SimnetDescription, objectIdsGivenAreKeptAndOthersNeverCollideWithThem) {
    // Objects index 3 is alice in the default description's order listed above kBadFields.
    json description = defaultDescription();
    description["trees"][0]["objects"][3]["id"] = 0x01000001; // the first number handed out otherwise
    // Builds the network from this changed text instead of the default one.
    SimNet net(description.dump());
    auto& store = net.store();
    // Alice keeps exactly the id given to her.
    EXPECT_EQ(store.scalar("SELECT id FROM objects WHERE name = 'alice'").integer(), 0x01000001);
    // The comparison evaluates to 1 only when no two objects share an id.
    EXPECT_EQ(store.scalar("SELECT count(DISTINCT id) = count(*) FROM objects").integer(), 1);
}

// The sample network is checked with lower bounds (GE) where its contents may grow, and exact
// counts only for trees and servers.
TEST(SimnetDescription, theSampleNetworkLoadsWithEverythingItPromises) {
    SimNet net(SimNet::sampleDescription());
    auto& store = net.store();
    auto count = [&](const std::string& sql) { return store.scalar(sql).integer(); };
    EXPECT_EQ(count("SELECT count(*) FROM trees"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM servers"), 3);
    EXPECT_GE(count("SELECT count(*) FROM volumes"), 5);
    // Counts distinct parent containers of users, so users must be spread over at least four
    // containers.
    EXPECT_GE(count("SELECT count(DISTINCT parent_id) FROM objects WHERE base_class = 'User'"), 4);
    EXPECT_GE(count("SELECT count(*) FROM objects WHERE base_class = 'Group'"), 2);
    EXPECT_GE(count("SELECT count(*) FROM deleted_files"), 3);
    // Entries must lie on at least five different volumes, not merely exist.
    EXPECT_GE(count("SELECT count(DISTINCT volume_id) FROM entries"), 5);
    // One user whose password has expired and who has grace logins left.
    EXPECT_GE(count("SELECT count(*) FROM attributes e JOIN attributes g ON g.object_id = e.object_id "
                    "WHERE e.name = 'Password Expiration Time' AND CAST(e.value AS INTEGER) < strftime('%s','now') "
                    "AND g.name = 'Login Grace Remaining' AND CAST(g.value AS INTEGER) > 0"),
              1);
    // At least one user is stored as login disabled, with the value '1'.
    EXPECT_GE(count("SELECT count(*) FROM attributes WHERE name = 'Login Disabled' AND value = '1'"), 1);
    // At least one address restriction differs from the workstation's address kept in settings.
    EXPECT_GE(count("SELECT count(*) FROM attributes WHERE name = 'Network Address Restriction' AND value <> "
                    "(SELECT value FROM settings WHERE key = 'station_address')"),
              1);
    // A substring match: each of WRITE, MAP and REM must appear in some login script.
    for (const char* command : {"WRITE", "MAP", "REM"})
        EXPECT_GE(count(std::string("SELECT count(*) FROM attributes WHERE name = 'Login Script' AND value LIKE '%") +
                        command + "%'"),
                  1)
            << command;

    // Every user may write the login script of their own object.
    EXPECT_EQ(count("SELECT count(*) FROM objects u WHERE u.base_class = 'User' AND NOT EXISTS (SELECT 1 FROM "
                    "attribute_rights r WHERE r.object_id = u.id AND r.trustee_id = u.id AND r.attribute = "
                    "'Login Script' AND (r.rights & 4) <> 0)"),
              0);

    // Every user listed in the README's table logs in with the password given there.
    const std::string readme = tvctest::readFile(TVC_SOURCE_DIR "/data/README-sample.md");
    // The clear passwords are taken from the sample text. Only their hashes are in the database.
    const json sample = json::parse(SimNet::sampleDescription());
    for (const auto& tree : sample["trees"])
        for (const auto& object : tree["objects"]) {
            // Objects without a password, such as containers and groups, are skipped.
            if (!object.contains("password"))
                continue;
            // The full name is used both to look the name up in the README, in backquotes, and to
            // find the stored hash by full_name.
            const std::string name = object["name"], password = object["password"];
            SCOPED_TRACE(name);
            EXPECT_NE(readme.find("`" + name + "`"), std::string::npos);
            EXPECT_NE(readme.find("`" + password + "`"), std::string::npos);
            // ?1 is bound to the full name. A user whose name were missing would give an empty
            // hash, and verification would fail.
            const auto hash = store
                                  .scalar("SELECT hash FROM passwords p JOIN objects o ON o.id = p.object_id "
                                          "WHERE o.full_name = ?1",
                                          {name})
                                  .text();
            // verifyPassword checks the clear password against the salted hash.
            EXPECT_TRUE(simnet::verifyPassword(password, hash));
        }
}

// File rights letters: R 0x1 plus F 0x40 makes 0x41. Brackets and lower case are accepted, and s
// is 0x100, so "SRWCEMFA" is 0x100 + 0xFB = 0x1FB. An unknown letter throws.
TEST(SimnetDescription, rightsLettersMakeTheMask) {
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"", 0}, {"R", 0x1}, {"RF", 0x41}, {"[RWCEMFA]", 0xFB}, {"s", 0x100}, {"SRWCEMFA", 0x1FB}};
    // The letters are printed beside a failing mask.
    for (const auto& c : cases)
        EXPECT_EQ(simnet::rightsFromText(c.first), c.second) << c.first;
    EXPECT_THROW(simnet::rightsFromText("RZ"), bcpException);
    // Attribute letters have their own masks: C 0x1, R 0x2, W 0x4, A 0x8 and S 0x20. So "CRWAS" is
    // 0x2F.
    const std::pair<const char*, std::uint32_t> attributeCases[] = {{"", 0},      {"C", 0x1},  {"RW", 0x6},
                                                                    {"[a]", 0x8}, {"s", 0x20}, {"CRWAS", 0x2F}};
    for (const auto& c : attributeCases)
        EXPECT_EQ(simnet::attributeRightsFromText(c.first), c.second) << c.first;
    // E is a file right but not an attribute right, so "RE" is refused here although "RE" would be
    // a valid file mask.
    EXPECT_THROW(simnet::attributeRightsFromText("RE"), bcpException);
}

} // namespace
