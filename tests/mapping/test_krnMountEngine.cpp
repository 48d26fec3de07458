// The business mount engine against a simulated workstation: real links into
// the volumes, the SDK's answers turned into the engine's failures, and the
// file manager started without a shell.
#include "bcpConnection2.h"
#include "bcpErrorCodes.h"
#include "krnMountEngine.h"
#include "mappingTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using tvctest::MappingWorkstation;

// lstat looks at the link itself instead of following it, so a link into a volume counts even when
// its target is a directory.
bool isLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

class MountEngine : public ::testing::Test {
protected:
    void SetUp() override { station.loginAlice(); }
    std::string link(const std::string& name) const { return places.file(name); }

    MappingWorkstation station;
    tvctest::TempDir places;
    krnMountEngine engine;
};

TEST_F(MountEngine, mapsListsAndRemovesARealLink) {
    EXPECT_TRUE(engine.getMounts().empty());
    // Two mappings on one server, made in this order, which is also the order getMounts returns
    // them in.
    engine.Mount("FS1", link("G"), "DATA:public");
    engine.Mount("FS1", link("reports"), "DATA:sales");
    ASSERT_TRUE(isLink(link("G")));
    EXPECT_EQ(tvctest::readFile(link("G") + "/readme.txt"), "Read me");

    const absMntEntryList mounts = engine.getMounts();
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts.front().getLocalPath(), link("G"));
    EXPECT_EQ(mounts.front().getDirPath(), "\\\\FS1\\DATA:public");
    // The map name is the last part of the local path.
    EXPECT_EQ(mounts.front().getMapName(), "G");
    EXPECT_NE(mounts.front().getConnRef(), 0u);
    EXPECT_EQ(mounts.back().getMapName(), "reports");

    engine.Unmount(link("G"));
    EXPECT_FALSE(tvctest::pathExists(link("G")));
    ASSERT_EQ(engine.getMounts().size(), 1u);
    EXPECT_EQ(engine.getMounts().front().getLocalPath(), link("reports"));
}

TEST_F(MountEngine, failuresCarryTheSdkCodeAndTheJoinedDescription) {
    engine.Mount("FS1", link("G"), "DATA:public");
    struct Case {
        const char* what;
        std::function<void()> call;
        int code;
        std::string description;
    };
    const std::vector<Case> cases = {
        {"a link that exists", [&] { engine.Mount("FS1", link("G"), "DATA:sales"); }, BCP::DRIVE_IN_USE,
         "Cannot perform mount operation. Error:BRSetDriveBase2:Driver in use."},
        {"a directory the volume lacks", [&] { engine.Mount("FS1", link("H"), "DATA:nowhere"); }, BCP::INVALID_PATH,
         "Cannot perform mount operation. Error:BRSetDriveBase2:Invalid Path."},
        {"a volume the server lacks", [&] { engine.Mount("FS1", link("H"), "NOVOL:public"); }, BCP::INVALID_PATH,
         "Cannot perform mount operation. Error:BRSetDriveBase2:Invalid Path."},
        {"no such mapping", [&] { engine.Unmount(link("H")); }, BCP::INVALID_PATH,
         "Cannot perform unmount operation. Error:BRDeleteDriveBase2:INVALID PATH"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": nothing thrown";
        } catch (const krnMountEngine::Exception& e) {
            EXPECT_EQ(e.getCode(), c.code) << c.what;
            EXPECT_EQ(e.getDescription(), c.description) << c.what;
        }
    }
    EXPECT_FALSE(tvctest::pathExists(link("H")));
    EXPECT_EQ(tvctest::readFile(link("G") + "/readme.txt"), "Read me") << "the first mapping is untouched";
}

TEST_F(MountEngine, anUnreachableServerPassesTheConnectionFailureOn) {
    try {
        // FS2 cannot be reached, so the connection's own exception reaches the caller instead of
        // the engine's exception.
        engine.Mount("FS2", link("G"), "SYS:");
        ADD_FAILURE() << "nothing thrown";
    } catch (const BCP::bcpConnection2::Exception& e) {
        EXPECT_EQ(e.getCode(), BCP::NO_SUCH_SERVER);
    }
    EXPECT_FALSE(tvctest::pathExists(link("G")));
}

TEST_F(MountEngine, aMappingInWhichAProcessWorksIsNotRemoved) {
    engine.Mount("FS1", link("G"), "DATA:sales");
    {
        tvctest::BusyChild child(link("G"));
        try {
            engine.Unmount(link("G"));
            ADD_FAILURE() << "nothing thrown";
        } catch (const krnMountEngine::Exception& e) {
            EXPECT_EQ(e.getCode(), BCP::DRIVE_IN_USE);
            // A busy mapping gives DRIVE_IN_USE and a description that ends after the call's name.
            EXPECT_EQ(e.getDescription(), "Cannot perform unmount operation. Error:BRDeleteDriveBase2:");
        }
        EXPECT_TRUE(isLink(link("G")));
    }
    engine.Unmount(link("G"));
    EXPECT_FALSE(tvctest::pathExists(link("G")));
}

TEST_F(MountEngine, listingFollowsTheAnswersOfBothCountingCalls) {
    engine.Mount("FS1", link("G"), "DATA:public");
    struct Case {
        const char* what;
        // The first code answers the counting call and the second answers the call after it; 0
        // lets a call succeed.
        std::vector<int> faults; // injected answers of the next BRGetMappedDrives calls
        int thrown;              // 0: the listing succeeds
        std::size_t listed;
    };
    const std::vector<Case> cases = {
        {"no mapping reported by the first call", {BCP::NO_MORE_MAPPINGS}, 0, 0},
        {"a failing first call is reported", {BCP::INVALID_CONNECTION}, BCP::INVALID_CONNECTION, 0},
        {"a failing first call is reported whatever its code", {0x89FF}, 0x89FF, 0},
        {"a failing second call is reported", {0, 0x8801}, 0x8801, 0},
        {"no injected answer", {}, 0, 1},
    };
    for (const Case& c : cases) {
        for (int code : c.faults)
            station.net().store().exec("INSERT INTO faults (operation, code) VALUES ('BRGetMappedDrives', ?1)",
                                       {static_cast<long long>(code)});
        try {
            const absMntEntryList mounts = engine.getMounts();
            EXPECT_EQ(c.thrown, 0) << c.what;
            EXPECT_EQ(mounts.size(), c.listed) << c.what;
        } catch (const krnMountEngine::Exception& e) {
            EXPECT_EQ(e.getCode(), c.thrown) << c.what;
            EXPECT_EQ(e.getDescription(), "Error at the function BRGetMappedDrives") << c.what;
        }
        // Every injected fault must have been used by this case's listing, so none is left over
        // for the next case.
        EXPECT_EQ(station.net().store().scalar("SELECT count(*) FROM faults").integer(), 0) << c.what;
    }
}

TEST_F(MountEngine, theFileManagerGetsThePathAsOneArgumentAndRunsOnItsOwn) {
    tvctest::ScopedEnv gnome("GNOME_DESKTOP_SESSION_ID", "1");
    tvctest::FakeProgram nautilus("nautilus", 30);
    // The path holds quotes, a command substitution and backticks; a shell reading it would run
    // touch and leave a file named pwned in the working directory.
    const std::string path = places.file("a \"quoted\" $(touch pwned) `id` dir");
    tvctest::ModalScript boxes;
    const auto started = std::chrono::steady_clock::now();
    engine.openFileManager(QString::fromStdString(path));
    // openFileManager must return without waiting for the file manager to finish.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10))
        << "the call must not wait for the file manager";
    // The fake records its arguments, and the whole path must arrive as one argument.
    EXPECT_EQ(nautilus.arguments(), std::vector<std::string>{path});
    EXPECT_FALSE(tvctest::pathExists("pwned"));
    EXPECT_TRUE(boxes.seen().empty());
}

TEST_F(MountEngine, aFileManagerThatCannotStartIsReportedInABox) {
    tvctest::ScopedEnv gnome("GNOME_DESKTOP_SESSION_ID", "1");
    // PATH holds only the empty temporary directory, so the file manager cannot be found.
    tvctest::ScopedEnv path("PATH", places.path().c_str()); // no nautilus anywhere
    tvctest::ModalScript boxes({"&OK"});
    engine.openFileManager(QStringLiteral("/tmp/some dir"));
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].caption, "Browse");
    // The text starts with the bracketed path and a line break, and the rest of the message
    // follows.
    EXPECT_TRUE(boxes.seen()[0].text.startsWith("Unable to browse directory: [/tmp/some dir]\n"))
        << boxes.seen()[0].text.toStdString();
    EXPECT_EQ(boxes.seen()[0].buttons, QStringList{"&OK"});

    try {
        // A null QString is refused with an exception, code -777, before anything is started.
        engine.openFileManager(QString());
        ADD_FAILURE() << "nothing thrown";
    } catch (const krnMountEngine::Exception& e) {
        EXPECT_EQ(e.getCode(), -777);
        EXPECT_EQ(e.getDescription(), "Assertion: aPath != __null");
    }
}

} // namespace
