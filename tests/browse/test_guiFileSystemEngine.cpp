// The file-system engine against a simulated server whose volumes leave gaps in
// their numbers, reached through a real authenticated connection.
#include "bcpConnection2.h"
#include "guiFileSystemEngine.h"
#include "simnetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Queries volumes and directory listings through the file-system engine. The engine runs against a
// simulated server whose volumes are numbered 0, 2, 3 and 254, and only volume 0 has files, a mix
// of directories and plain files. The fixture opens that server by name, logs in with a low-level
// connection, and hands the connection reference to the absConnection the engine takes. Faults
// added to the simulated store make a named request fail with a given code. A trace capture
// collects the lines the engine writes, so tests can count them.
const char* const kNetwork = R"JSON({
  "crypt_cost": 1,
  "workstation": { "address": "10.1.0.15" },
  "trees": [ { "name": "ACME", "default_context": "Acme",
    "objects": [
      { "name": "Acme", "class": "Organization" },
      { "name": "alice.Acme", "class": "User", "password": "alice-pw" } ] } ],
  "servers": [ { "name": "FS1", "tree": "ACME", "address": "10.1.0.1",
    "volumes": [
      { "name": "SYS", "number": 0, "files": [
          { "path": "public/doc/guide.txt", "content": "guide" },
          { "path": "public/img", "directory": true },
          { "path": "public/Archive", "directory": true },
          { "path": "public/readme.txt", "content": "read me" },
          { "path": "login", "directory": true },
          { "path": "top.txt", "content": "t" } ] },
      { "name": "APPS", "number": 2 },
      { "name": "DATA", "number": 3 },
      { "name": "LAST", "number": 254 } ] } ]
})JSON";

using Volumes = std::vector<std::pair<std::string, int>>;

// Flattens the engine's list to name and number pairs, so that a whole listing, order included,
// can be compared in one EXPECT_EQ.
Volumes namesAndNumbers(const std::list<absVolumeInfo>& volumes) {
    Volumes result;
    for (const absVolumeInfo& volume : volumes)
        result.emplace_back(volume.getName(), volume.getNumber());
    return result;
}

class FileSystemEngineTest : public ::testing::Test {
protected:
    // net is built from kNetwork in the initializer list, so the simulated server exists before
    // the body opens it and logs in.
    FileSystemEngineTest() : net(kNetwork) {
        BCP::bcpConnection2 server(0, 0);
        server.OpenConnByName("FS1", 0x8000, 8, 0x8000);
        server.LoginToFileServer("alice.Acme", "alice-pw");
        connection.setConnRef(server.getConnRef());
    }

    tvctest::SimNet net;
    absConnection connection;
    guiFileSystemEngine engine;
};

// All four configured volumes come back in ascending number order, with the unused numbers between
// them skipped and 254 still included.
TEST_F(FileSystemEngineTest, listsEveryVolumeUpToNumber254InAscendingOrderAcrossGaps) {
    EXPECT_EQ(namesAndNumbers(engine.getVolumeList(connection)),
              (Volumes{{"SYS", 0}, {"APPS", 2}, {"DATA", 3}, {"LAST", 254}}));
}

TEST_F(FileSystemEngineTest, aFailingNameQueryIsTracedAndOnlyThatVolumeIsLeftOut) {
    // Only the name query for number 2 fails, so APPS is left out and the listing still succeeds
    // with the other three.
    net.store().addFault("getVolumeName 2", 0x8801);
    tvctest::TraceCapture trace;
    EXPECT_EQ(namesAndNumbers(engine.getVolumeList(connection)), (Volumes{{"SYS", 0}, {"DATA", 3}, {"LAST", 254}}));
    // The failure leaves exactly one trace line, and that line carries both the code and the
    // request that failed.
    const auto errors = trace.matching("Exception: Code: 8801");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find("getVolumeName 2 failed"), std::string::npos) << errors.front();
}

// A server none of whose volume names can be read is a failure, not a server without volumes.
TEST_F(FileSystemEngineTest, whenEveryNameQueryFailsTheListingFailsWithOneTraceLinePerNumber) {
    // Failing every number from 0 to 255 shows which numbers the engine asks. A fault that is
    // never hit stays in the store, as checked at the end.
    for (int number = 0; number <= 255; ++number)
        net.store().addFault("getVolumeName " + std::to_string(number), 0x8801);
    tvctest::TraceCapture trace;
    try {
        engine.getVolumeList(connection);
        ADD_FAILURE() << "an empty list instead of the failure";
    } catch (const bcpException& e) {
        // Only the low 16 bits of the code are compared, so whatever sits in the higher bits does
        // not affect the test.
        EXPECT_EQ(e.getCode() & 0xFFFF, 0x8801);
    }
    // One trace line per number asked, so the count of 255 covers 0 through 254.
    EXPECT_EQ(trace.matching("Exception: Code: 8801").size(), 255u) << "numbers 0 to 254, nothing above";
    EXPECT_TRUE(net.store().takeFault("getVolumeName 255").has_value()) << "number 255 was never asked";
}

TEST_F(FileSystemEngineTest, listsOnlySubdirectoriesOfTheVolumeAndPathJoinedUnchanged) {
    struct Case {
        int volume;
        std::string path;
        std::string traced;
        std::vector<std::string> names;
    };
    // Only subdirectories are listed. At the root of SYS, top.txt is dropped and login and public
    // remain. public/doc holds only a file, and DATA holds nothing, so both give an empty list.
    const Case cases[] = {
        {0, "", "Directory : SYS:", {"login", "public"}},
        {0, "public/", "Directory : SYS:public/", {"Archive", "doc", "img"}},
        {0, "public/doc/", "Directory : SYS:public/doc/", {}},
        {3, "", "Directory : DATA:", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.traced);
        tvctest::TraceCapture trace;
        std::vector<std::string> names;
        for (const absFileSystemEntry& entry : engine.getFileSystemEntryList(connection, c.volume, c.path)) {
            EXPECT_TRUE(entry.isDirectory()) << entry.getName();
            names.push_back(entry.getName());
        }
        EXPECT_EQ(names, c.names);
        // Each listing writes one trace line that joins the volume name and the path with a colon,
        // keeping the path exactly as given, trailing slash included.
        EXPECT_EQ(trace.matching(c.traced).size(), 1u);
    }
}

TEST_F(FileSystemEngineTest, failuresOfTheListingReachTheCaller) {
    absConnection closed;
    // Adding 1000 gives a reference that no connection in this test opened, so every request made
    // on it fails.
    closed.setConnRef(connection.getConnRef() + 1000);
    EXPECT_THROW(engine.getVolumeList(closed), bcpException);
    EXPECT_THROW(engine.getFileSystemEntryList(closed, 0, ""), bcpException);
    // A path that names a file or nothing at all.
    EXPECT_THROW(engine.getFileSystemEntryList(connection, 0, "public/readme.txt"), bcpException);
    // A path naming a file, or naming nothing, throws rather than giving an empty listing.
    EXPECT_THROW(engine.getFileSystemEntryList(connection, 0, "missing/"), bcpException);
}

// The connection is opened but never logged in, and listing through it throws instead of returning
// an empty list.
TEST(FileSystemEngine, aConnectionWithoutALoginSeesNoDirectories) {
    tvctest::SimNet net(kNetwork);
    BCP::bcpConnection2 anonymous(0, 0);
    anonymous.OpenConnByName("FS1", 0x8000, 8, 0x8000);
    absConnection unauthenticated;
    unauthenticated.setConnRef(anonymous.getConnRef());
    guiFileSystemEngine engine;
    EXPECT_THROW(engine.getFileSystemEntryList(unauthenticated, 0, ""), bcpException);
}

} // namespace
