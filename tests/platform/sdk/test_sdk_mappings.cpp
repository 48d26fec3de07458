#include "../bcp/bcpTestHelpers.h"
#include "BCP.h"
#include "BRSdk.h"
#include "QDS.h"
#include "simnetFixture.h"
#include "tvcDirectory.h"

#include <gtest/gtest.h>

#include <functional>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using bcptest::codeOf;

struct Mapping {
    std::uint32_t connRef;
    std::string local;
    std::string dir;
};

// The workstation's mappings, read the way the mount engine reads them.
std::vector<Mapping> listMappings() {
    std::uint32_t count = 0;
    if (BRGetMappedDrives(nullptr, &count) == BCP::NO_MORE_MAPPINGS)
        return {};
    std::vector<std::uint32_t> ids(count + 1, 0);
    EXPECT_EQ(BRGetMappedDrives(ids.data(), &count), 0);
    std::vector<Mapping> mappings;
    std::vector<char> local(8192, 0), dir(8192, 0);
    std::uint32_t position = 0, connRef = 0;
    while (BREnumMappedDrives(ids.data(), &position, &connRef, 8192, local.data(), 8192, dir.data()) == 0)
        mappings.push_back({connRef, local.data(), dir.data()});
    return mappings;
}

bool isLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

class Mappings : public ::testing::Test {
protected:
    void SetUp() override {
        m_connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
        m_connection.LoginToFileServer("alice.Sales.Acme", "alice-pw");
    }
    std::string local(const std::string& name) const { return m_places.file(name); }

    tvctest::SimNet m_net;
    tvctest::TempDir m_places;
    BCP::bcpConnection2 m_connection{0, 0};
};

TEST_F(Mappings, aMappingIsARealLinkIntoTheVolumeAndIsListed) {
    EXPECT_TRUE(listMappings().empty());
    ASSERT_EQ(BRSetDriveBase2(local("G").c_str(), m_connection.getConnHandle(), 0, "DATA:public", 0), 0);
    EXPECT_TRUE(isLink(local("G")));
    EXPECT_EQ(tvctest::readFile(local("G") + "/readme.txt"), "Read me");
    ASSERT_EQ(BRSetDriveBase2(local("H").c_str(), m_connection.getConnHandle(), 0, "data:\\sales\\", 0), 0);
    EXPECT_EQ(tvctest::readFile(local("H") + "/report.txt"), "Q1");
    ASSERT_EQ(BRSetDriveBase2(local("R").c_str(), m_connection.getConnHandle(), 0, "DATA:", 0), 0);

    const std::vector<Mapping> mappings = listMappings();
    ASSERT_EQ(mappings.size(), 3u);
    EXPECT_EQ(mappings[0].local, local("G"));
    EXPECT_EQ(mappings[0].dir, "\\\\FS1\\DATA:public");
    EXPECT_EQ(mappings[0].connRef, m_connection.getConnRef());
    EXPECT_EQ(mappings[1].dir, "\\\\FS1\\DATA:sales");
    EXPECT_EQ(mappings[2].dir, "\\\\FS1\\DATA:");
}

TEST_F(Mappings, refusalsLeaveNothingBehind) {
    ASSERT_EQ(BRSetDriveBase2(local("G").c_str(), m_connection.getConnHandle(), 0, "DATA:public", 0), 0);
    tvctest::writeFile(local("file"), "x");
    struct Case {
        std::string local;
        std::uint32_t handle;
        const char* remote;
        int code;
    };
    const Case cases[] = {
        {local("G"), m_connection.getConnHandle(), "DATA:sales", BCP::DRIVE_IN_USE},
        {local("G") + "/", m_connection.getConnHandle(), "DATA:sales", BCP::DRIVE_IN_USE},
        {local("file"), m_connection.getConnHandle(), "DATA:sales", BCP::DRIVE_IN_USE},
        {local("K"), m_connection.getConnHandle(), "DATA:nosuch", BCP::INVALID_PATH},
        {local("K"), m_connection.getConnHandle(), "DATA:public/readme.txt", BCP::INVALID_PATH},
        {local("K"), m_connection.getConnHandle(), "DATA:../../..", BCP::INVALID_PATH},
        {local("K"), m_connection.getConnHandle(), "NOVOL:public", BCP::INVALID_PATH},
        {local("K"), m_connection.getConnHandle(), "public", BCP::INVALID_PATH},
        {local("no/such/folder/K"), m_connection.getConnHandle(), "DATA:public", BCP::INVALID_PATH},
        {"relative/K", m_connection.getConnHandle(), "DATA:public", BCP::INVALID_PATH},
        {local("K"), m_connection.getConnHandle() + 50, "DATA:public", BCP::INVALID_CONNECTION},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BRSetDriveBase2(c.local.c_str(), c.handle, 0, c.remote, 0), c.code) << c.local << " " << c.remote;
    }
    EXPECT_FALSE(tvctest::pathExists(local("K")));
    EXPECT_EQ(tvctest::readFile(local("file")), "x");
    EXPECT_EQ(listMappings().size(), 1u);
}

TEST_F(Mappings, onlyTheOwnerRemovesAMapping) {
    ASSERT_EQ(BRSetDriveBase2(local("G").c_str(), m_connection.getConnHandle(), 0, "DATA:public", 0), 0);
    ASSERT_EQ(BRSetDriveBase2(local("H").c_str(), m_connection.getConnHandle(), 0, "DATA:sales", 0), 0);
    m_net.store().exec("UPDATE mappings SET owner_uid = owner_uid + 1 WHERE local_path = ?1", {local("H")});

    EXPECT_EQ(BRDeleteDriveBase2(local("H").c_str()), BCP::NO_RIGHTS);
    EXPECT_TRUE(isLink(local("H")));
    EXPECT_EQ(BRDeleteDriveBase2((local("G") + "/").c_str()), 0);
    EXPECT_FALSE(tvctest::pathExists(local("G")));
    // The volume's files are untouched by removing the link.
    EXPECT_EQ(tvctest::readFile(m_net.volumeRoot("FS1", "DATA") + "/public/readme.txt"), "Read me");
    EXPECT_EQ(BRDeleteDriveBase2(local("G").c_str()), BCP::INVALID_PATH);

    const std::vector<Mapping> left = listMappings();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].local, local("H"));
}

TEST_F(Mappings, aListingSurvivesMappingsChangingBetweenItsCalls) {
    ASSERT_EQ(BRSetDriveBase2(local("G").c_str(), m_connection.getConnHandle(), 0, "DATA:public", 0), 0);
    std::uint32_t count = 0;
    ASSERT_EQ(BRGetMappedDrives(nullptr, &count), 0);
    ASSERT_EQ(count, 1u);
    // Two more appear and the first goes before the caller asks for the ids.
    ASSERT_EQ(BRSetDriveBase2(local("H").c_str(), m_connection.getConnHandle(), 0, "DATA:sales", 0), 0);
    ASSERT_EQ(BRSetDriveBase2(local("I").c_str(), m_connection.getConnHandle(), 0, "DATA:", 0), 0);
    std::vector<std::uint32_t> ids(count + 1, 0xFFFFFFFF);
    ASSERT_EQ(BRGetMappedDrives(ids.data(), &count), 0);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(ids[1], 0u);
    ASSERT_EQ(BRDeleteDriveBase2(local("G").c_str()), 0);
    std::vector<char> localPath(8, 0), dirPath(8192, 0);
    std::uint32_t position = 0, connRef = 0;
    EXPECT_EQ(BREnumMappedDrives(ids.data(), &position, &connRef, 8, localPath.data(), 8192, dirPath.data()),
              BCP::NO_MORE_MAPPINGS);

    // A buffer too small cuts the text and still ends it.
    count = 5;
    std::vector<std::uint32_t> all(count + 1, 0);
    ASSERT_EQ(BRGetMappedDrives(all.data(), &count), 0);
    EXPECT_EQ(count, 2u);
    position = 0;
    ASSERT_EQ(BREnumMappedDrives(all.data(), &position, &connRef, 8, localPath.data(), 8192, dirPath.data()), 0);
    EXPECT_EQ(std::string(localPath.data()), local("H").substr(0, 7));
}

TEST_F(Mappings, anInjectedFailureIsTheCallsAnswer) {
    m_net.store().addFault("BRSetDriveBase2", 0x8802);
    EXPECT_EQ(BRSetDriveBase2(local("G").c_str(), m_connection.getConnHandle(), 0, "DATA:public", 0), 0x8802);
    EXPECT_FALSE(tvctest::pathExists(local("G")));
    EXPECT_EQ(BRSetDriveBase2(local("G").c_str(), m_connection.getConnHandle(), 0, "DATA:public", 0), 0);
}

// A mapping shows the directory's files to whoever reads the link: the network
// maps only a directory the connection's user may see, exactly where a listing
// of its trustees would be answered, and refuses the rest as missing rights.
TEST(MappingRights, aDirectoryIsMappedOnlyWhereItsTrusteesCouldBeListed) {
    tvctest::SimNet net;
    tvctest::TempDir places;
    struct Case {
        const char* user; // null: a connection nobody is authenticated on
        const char* password;
        const char* remote;
        int code;
    };
    const Case cases[] = {
        {"alice.Sales.Acme", "alice-pw", "DATA:public", 0},     // through her group
        {"alice.Sales.Acme", "alice-pw", "DATA:home/alice", 0}, // her own assignment
        {"alice.Sales.Acme", "alice-pw", "DATA:home", 0},       // the way to it
        {"alice.Sales.Acme", "alice-pw", "SYS:", BCP::NO_RIGHTS},
        {"frank.Sales.Acme", "frank-pw", "DATA:public", BCP::NO_RIGHTS},
        {"frank.Sales.Acme", "frank-pw", "DATA:home/alice", BCP::NO_RIGHTS},
        {"frank.Sales.Acme", "frank-pw", "DATA:", BCP::NO_RIGHTS},
        {"admin.Acme", "admin-pw", "DATA:home/alice", 0},
        {nullptr, nullptr, "DATA:public", BCP::NO_RIGHTS},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string link = places.file("L" + std::to_string(n++));
        BCP::bcpConnection2 connection(0, 0);
        connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
        if (c.user != nullptr)
            connection.LoginToFileServer(c.user, c.password);
        BFS::tvcDirectory directory(connection);
        const int listing = codeOf([&] { directory.getTrusteeEntryList(c.remote); });
        EXPECT_EQ(BRSetDriveBase2(link.c_str(), connection.getConnHandle(), 0, c.remote, 0), c.code)
            << (c.user ? c.user : "nobody") << " " << c.remote;
        EXPECT_EQ(listing, c.code) << "the trustee listing judges alike: " << c.remote;
        EXPECT_EQ(isLink(link), c.code == 0) << link;
        if (c.user != nullptr)
            connection.LogoutFromFileServer();
    }
    const std::vector<Mapping> mappings = listMappings();
    EXPECT_EQ(mappings.size(), 4u);
}

// A folder of a volume may hold links of the host. A mapping leads where the link leads, so it
// is judged there: a link out of the volume is no directory of the volume at all, and a link to
// another directory of the volume needs the rights of that directory.
TEST(MappingRights, aLinkOfTheHostInAVolumeIsJudgedWhereItLeads) {
    tvctest::SimNet net;
    tvctest::TempDir places;
    const std::string volume = net.volumeRoot("FS1", "DATA");
    const std::string outside = places.file("outside");
    ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
    for (const auto& link : std::vector<std::pair<std::string, std::string>>{{"../sales", "public/tosales"},
                                                                             {"/etc", "public/toetc"},
                                                                             {outside, "public/tooutside"},
                                                                             {"../../..", "public/up"},
                                                                             {"../home/alice", "public/tohome"},
                                                                             {".", "public/here"}})
        ASSERT_EQ(::symlink(link.first.c_str(), (volume + "/" + link.second).c_str()), 0) << link.second;
    // Alice may see public (through her group) and her home, but not sales.
    net.store().exec("DELETE FROM trustees WHERE path = 'sales'");
    BCP::bcpConnection2 connection(0, 0);
    connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
    connection.LoginToFileServer("alice.Sales.Acme", "alice-pw");
    struct Case {
        const char* remote;
        int code;
        const char* shows; // a file the mapping shows, when it is made
    };
    const Case cases[] = {
        {"DATA:sales", BCP::NO_RIGHTS, nullptr},
        {"DATA:public/tosales", BCP::NO_RIGHTS, nullptr},
        {"DATA:public/toetc", BCP::INVALID_PATH, nullptr},
        {"DATA:public/tooutside", BCP::INVALID_PATH, nullptr},
        {"DATA:public/up", BCP::INVALID_PATH, nullptr},
        {"DATA:public/tohome", 0, nullptr},
        {"DATA:public/here", 0, "readme.txt"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string link = places.file("L" + std::to_string(n++));
        EXPECT_EQ(BRSetDriveBase2(link.c_str(), connection.getConnHandle(), 0, c.remote, 0), c.code) << c.remote;
        EXPECT_EQ(isLink(link), c.code == 0) << c.remote;
        if (c.shows != nullptr) {
            EXPECT_TRUE(tvctest::pathExists(link + "/" + c.shows)) << c.remote;
        }
    }
    EXPECT_EQ(listMappings().size(), 2u);
}

// Only a link of the caller's own into this network's volumes is taken for the leftover of a
// mapping that never landed. Any other link at the path is the caller's own business: the
// mapping is refused and the link stays, whatever its target's text begins with, and wherever
// the links of the host on its way lead it.
TEST_F(Mappings, aLinkOfTheCallersOwnThatLeadsElsewhereIsNeverTakenForALeftover) {
    const std::string outside = m_places.file("outside");
    ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
    const std::string victim = m_net.root() + "/victim";
    ASSERT_EQ(::mkdir(victim.c_str(), 0755), 0);
    const std::string volume = m_net.volumeRoot("FS1", "DATA");
    ASSERT_EQ(::symlink(outside.c_str(), (volume + "/public/out").c_str()), 0);
    ASSERT_EQ(::mkdir((volume + "2").c_str(), 0755), 0);
    struct Case {
        std::string target;
        int code;
    };
    const Case cases[] = {
        {outside, BCP::DRIVE_IN_USE},
        {m_net.networkDirectory() + "/volumes/../../../../victim", BCP::DRIVE_IN_USE},
        {m_net.networkDirectory() + "/volumes/./FS1/DATA/../../../../../victim", BCP::DRIVE_IN_USE},
        {volume + "/public/out", BCP::DRIVE_IN_USE},
        {volume + "/public/out/../..", BCP::DRIVE_IN_USE},
        {volume + "2", BCP::DRIVE_IN_USE},
        {volume + "/sales", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string link = local("L" + std::to_string(n++));
        ASSERT_EQ(::symlink(c.target.c_str(), link.c_str()), 0);
        EXPECT_EQ(BRSetDriveBase2(link.c_str(), m_connection.getConnHandle(), 0, "DATA:public", 0), c.code) << c.target;
        std::vector<char> target(4096, '\0');
        const ssize_t length = ::readlink(link.c_str(), target.data(), target.size() - 1);
        ASSERT_GT(length, 0) << "the link at " << link << " is gone";
        if (c.code == 0) {
            EXPECT_EQ(tvctest::readFile(link + "/readme.txt"), "Read me") << c.target;
        } else {
            EXPECT_EQ(std::string(target.data(), static_cast<std::size_t>(length)), c.target);
        }
    }
    EXPECT_EQ(listMappings().size(), 1u);
}

// The path a mapping is made at is taken under the network's lock until its
// record is committed. A link whose record never landed (its maker failed or
// was killed in between) blocks nothing: the next mapping there clears it.
TEST_F(Mappings, aMapperKilledBetweenLinkAndCommitLeavesThePathFree) {
    const std::string link = local("G");
    const pid_t mapper = ::fork();
    if (mapper == 0) {
        ::setenv("TVC_STOP_AT", "BRSetDriveBase2:linked", 1);
        BCP::bcpConnection2 connection(0, 0);
        connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
        ::_exit(BRSetDriveBase2(link.c_str(), connection.getConnHandle(), 0, "DATA:sales", 0) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(mapper, &status, WUNTRACED), mapper);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the mapper ended before its pause point: " << status;
    EXPECT_TRUE(isLink(link)) << "stopped after linking, before committing";
    ::kill(mapper, SIGKILL);
    ASSERT_EQ(::waitpid(mapper, &status, 0), mapper);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(listMappings().empty());

    ASSERT_EQ(BRSetDriveBase2(link.c_str(), m_connection.getConnHandle(), 0, "DATA:public", 0), 0);
    EXPECT_EQ(tvctest::readFile(link + "/readme.txt"), "Read me");
    ASSERT_EQ(listMappings().size(), 1u);
    EXPECT_EQ(BRDeleteDriveBase2(link.c_str()), 0);
    EXPECT_FALSE(isLink(link));
}

TEST_F(Mappings, aCommitThatFailsTakesItsLinkAlong) {
    const std::string link = local("G");
    m_net.store().addFault("BRSetDriveBase2:commit", BCP::INVALID_PATH);
    EXPECT_EQ(BRSetDriveBase2(link.c_str(), m_connection.getConnHandle(), 0, "DATA:public", 0), BCP::INVALID_PATH);
    EXPECT_FALSE(isLink(link));
    EXPECT_TRUE(listMappings().empty());
    EXPECT_EQ(BRSetDriveBase2(link.c_str(), m_connection.getConnHandle(), 0, "DATA:public", 0), 0);
    EXPECT_EQ(tvctest::readFile(link + "/readme.txt"), "Read me");
}

// A connection that ends takes its mappings along, record and link, whichever
// way it ends; the mappings of the connections that stay are kept.
TEST(ConnectionEnd, aClosedConnectionTakesItsMappingsAndOnlyThose) {
    tvctest::SimNet net(tvctest::SimNet::sampleDescription());
    tvctest::TempDir places;
    QDS::qdsContext tree(0);
    tree.setTree("ACME");
    tree.Login("alice.Sales.Acme", "alice123");
    BCP::bcpConnection2 acme(0, 0);
    acme.OpenConnByName("ACME-FS1", 0x8000, 8, 0x8000);
    BCP::bcpConnection2 globex(0, 0);
    globex.OpenConnByName("GLOBEX-SRV", 0x8000, 8, 0x8000);
    globex.LoginToFileServer("alice.Research.Globex", "alice456");
    const std::string home = places.file("H"), shared = places.file("G"), data = places.file("P");
    ASSERT_EQ(BRSetDriveBase2(home.c_str(), acme.getConnHandle(), 0, "USERS:home/alice", 0), 0);
    ASSERT_EQ(BRSetDriveBase2(data.c_str(), acme.getConnHandle(), 0, "DATA:public", 0), 0);
    ASSERT_EQ(BRSetDriveBase2(shared.c_str(), globex.getConnHandle(), 0, "SHARED:", 0), 0);

    BCP::bcpConnectionRef(acme.getConnHandle()).SysCloseConnRef();
    EXPECT_FALSE(tvctest::pathExists(home));
    EXPECT_FALSE(tvctest::pathExists(data));
    ASSERT_TRUE(isLink(shared));
    const std::vector<Mapping> left = listMappings();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].local, shared);
    const tvctest::SimNet::ToolResult shown = net.runTool({"show", "mappings"});
    EXPECT_EQ(shown.out.find(home), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find(shared), std::string::npos) << shown.out;

    BCP::bcpConnectionRef(globex.getConnHandle()).SysCloseConnRef();
    EXPECT_FALSE(tvctest::pathExists(shared));
    EXPECT_TRUE(listMappings().empty());

    // The next user's login maps the same place anew, into the new user's home.
    BCP::bcpConnection2 next(0, 0);
    next.OpenConnByName("ACME-FS1", 0x8000, 8, 0x8000);
    next.LoginToFileServer("admin.Acme", "acme-admin");
    ASSERT_EQ(BRSetDriveBase2(home.c_str(), next.getConnHandle(), 0, "USERS:home/bob", 0), 0);
    EXPECT_EQ(tvctest::readFile(home + "/todo.txt"), "1. Change my password\n");
}

// A listing is kept for the enumeration that follows it while nothing has changed. A network
// put in the place of the one it was read from, whose change counts start again where the old
// ones stood, is a change all the same: a database file made anew at the path, and another
// network's database written into the very file, whose device and inode stay the same, so
// that only the database's own id tells the two apart.
TEST(KeptListing, aNetworkPutInThePlaceOfTheOneTheListingCameFromIsNotTakenForIt) {
    using MapInChild = std::function<int(const std::string& link, const char* remote)>;
    struct Case {
        const char* name;
        // Puts the other network in place, with the mapping of "second" to DATA:sales under
        // the listing's id.
        std::function<void(tvctest::SimNet& net, tvctest::TempDir& places, const MapInChild& mapInChild)> replace;
    };
    const Case cases[] = {
        {"made anew by another program",
         [](tvctest::SimNet& net, tvctest::TempDir& places, const MapInChild& mapInChild) {
             const std::string description = places.file("network.json");
             tvctest::writeFile(description, tvctest::SimNet::defaultDescription());
             const tvctest::SimNet::ToolResult made = net.runTool({"create", description, "--force"});
             ASSERT_EQ(made.status, 0) << made.err;
             ASSERT_EQ(mapInChild(places.file("second"), "DATA:sales"), 0);
         }},
        {"another network's database written into the same file",
         [](tvctest::SimNet& net, tvctest::TempDir& places, const MapInChild& mapInChild) {
             const std::string copy = places.file("copy.db");
             {
                 tvctest::SimNet other;
                 ASSERT_EQ(mapInChild(places.file("second"), "DATA:sales"), 0);
                 // This thread's connection moves to the other network, so none is left on the first one.
                 simnet::Store::current().exec("VACUUM INTO ?1", {copy});
             }
             struct stat before {
             }, after{};
             ASSERT_EQ(::stat(net.databasePath().c_str(), &before), 0);
             ASSERT_EQ(tvctest::readFile(net.databasePath() + "-wal"), "") << "a connection is still open";
             tvctest::writeFile(net.databasePath(), tvctest::readFile(copy));
             ASSERT_EQ(::stat(net.databasePath().c_str(), &after), 0);
             ASSERT_EQ(before.st_dev, after.st_dev);
             ASSERT_EQ(before.st_ino, after.st_ino);
             // This thread counts the mappings of what it now finds there, and another program
             // maps one more: the counts of the new connection stand where the listing's stood.
             std::uint32_t counted = 0;
             ASSERT_EQ(BRGetMappedDrives(nullptr, &counted), 0);
             ASSERT_EQ(counted, 1u);
             ASSERT_EQ(mapInChild(places.file("third"), "DATA:home/alice"), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tvctest::SimNet net;
        tvctest::TempDir places;
        const MapInChild mapInChild = [](const std::string& link, const char* remote) {
            return bcptest::inChild([&] {
                BCP::bcpConnection2 connection(0, 0);
                connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
                connection.LoginToFileServer("alice.Sales.Acme", "alice-pw");
                return BRSetDriveBase2(link.c_str(), connection.getConnHandle(), 0, remote, 0);
            });
        };
        ASSERT_EQ(mapInChild(places.file("first"), "DATA:public"), 0);
        std::uint32_t count = 1;
        std::vector<std::uint32_t> ids(count + 1, 0);
        ASSERT_EQ(BRGetMappedDrives(ids.data(), &count), 0);
        ASSERT_EQ(count, 1u);

        c.replace(net, places, mapInChild);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());

        std::vector<char> localPath(8192, 0), dirPath(8192, 0);
        std::uint32_t position = 0, connRef = 0;
        ASSERT_EQ(BREnumMappedDrives(ids.data(), &position, &connRef, 8192, localPath.data(), 8192, dirPath.data()), 0);
        EXPECT_EQ(std::string(localPath.data()), places.file("second"));
        EXPECT_EQ(std::string(dirPath.data()), "\\\\FS1\\DATA:sales");
    }
}

TEST(ContextHandles, aSearchRunsOverTheBoundConnectionsTree) {
    tvctest::SimNet net;
    BCP::bcpConnection2 connection(0, 0);
    connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
    std::uint32_t handle = 0;
    ASSERT_EQ(BRDSCreateContextHandle(&handle), 0);
    QDS::qdsContext context(0);
    EXPECT_EQ(codeOf([&] { context.qdsSearchServers(handle); }), QDS::INVALID_CONTEXT_HANDLE);
    const std::uint32_t connHandle = connection.getConnHandle();
    ASSERT_EQ(BRDSSetContext(handle, 8, &connHandle), 0);
    EXPECT_EQ(context.qdsSearchServers(handle), (std::list<std::string>{"FS1", "FS2"}));
    EXPECT_EQ(BRDSFreeContext(handle), 0);
    EXPECT_NE(BRDSFreeContext(handle), 0);
    EXPECT_NE(BRDSSetContext(handle, 8, &connHandle), 0);
}

// Two processes log in, map and unmap at once, each on its own server:
// every change lands and none is lost.
TEST(Concurrency, twoProcessesLoggingInAndMappingAtOnceLoseNothing) {
    tvctest::SimNet net(R"JSON({
      "crypt_cost": 1,
      "trees": [ { "name": "ACME", "objects": [ { "name": "Acme", "class": "Organization" },
          { "name": "alice.Acme", "class": "User", "password": "alice-pw" },
          { "name": "bob.Acme", "class": "User", "password": "bob-pw" } ] } ],
      "servers": [
        { "name": "FSA", "tree": "ACME", "volumes": [ { "name": "DATA", "number": 0,
            "files": [ { "path": "pub", "directory": true } ],
            "trustees": [ { "path": "pub", "object": "alice.Acme", "rights": "RF" } ] } ] },
        { "name": "FSB", "tree": "ACME", "volumes": [ { "name": "DATA", "number": 0,
            "files": [ { "path": "pub", "directory": true } ],
            "trustees": [ { "path": "pub", "object": "bob.Acme", "rights": "RF" } ] } ] } ]
    })JSON");
    tvctest::TempDir places;
    constexpr int rounds = 30;
    auto worker = [&](const char* server, const char* user, const char* password) {
        return [=, &places] {
            for (int i = 0; i < rounds; ++i) {
                BCP::bcpConnection2 connection(0, 0);
                connection.OpenConnByName(server, 0x8000, 8, 0x8000);
                connection.LoginToFileServer(user, password);
                const std::string path = places.file(std::string(server) + "-" + std::to_string(i));
                if (BRSetDriveBase2(path.c_str(), connection.getConnHandle(), 0, "DATA:pub", 0) != 0)
                    return 2;
                if (i % 2 == 1 && BRDeleteDriveBase2(path.c_str()) != 0)
                    return 3;
                if (i % 3 == 0) {
                    connection.LogoutFromFileServer();
                    if (BCP::isServerAuthenticated(server))
                        return 4;
                }
            }
            return 0;
        };
    };
    const pid_t other = ::fork();
    if (other == 0)
        ::_exit(bcptest::inChild(worker("FSA", "alice.Acme", "alice-pw")));
    EXPECT_EQ(bcptest::inChild(worker("FSB", "bob.Acme", "bob-pw")), 0);
    int status = 0;
    ::waitpid(other, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::vector<Mapping> mappings = listMappings();
    EXPECT_EQ(mappings.size(), static_cast<std::size_t>(rounds));
    for (const char* server : {"FSA", "FSB"})
        for (int i = 0; i < rounds; ++i) {
            const std::string path = places.file(std::string(server) + "-" + std::to_string(i));
            EXPECT_EQ(isLink(path), i % 2 == 0) << path;
        }
    // The last round of each process (29: not a logout round) left its server authenticated.
    EXPECT_TRUE(BCP::isServerAuthenticated("FSA"));
    EXPECT_TRUE(BCP::isServerAuthenticated("FSB"));
}

} // namespace
