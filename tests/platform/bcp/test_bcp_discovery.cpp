/*
 * Checks server and tree discovery through bcpScanner on a simulated network, that an injected
 * scan fault reaches the caller as the scanner's own exception and is used up by that call, and
 * that tvcVersion reads the module version from a file under the sysroot. Each test builds its own
 * SimNet or temporary sysroot.
 */
#include "SLPCheck.h"
#include "bcpScanner.h"
#include "bcpTestHelpers.h"
#include "simnetFixture.h"
#include "tvcSystemPath.h"
#include "tvcVersion.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using bcptest::codeOf;

// Names in the order the scanner lists them, so the comparisons check order as well.
std::vector<std::string> serverNames(bcpScanner& scanner) {
    std::vector<std::string> names;
    for (const absServer& server : scanner.getServerList())
        names.push_back(server.getServerName());
    return names;
}

TEST(Discovery, theScanFindsWhatTheNetworkAnnouncesOnlyWithServiceLocation) {
    tvctest::SimNet net;
    EXPECT_TRUE(SLPCheck::isSLPEnabled());
    bcpScanner scanner;
    EXPECT_EQ(serverNames(scanner), (std::vector<std::string>{"FS1", "FS2"}));
    const absTreeList trees = scanner.getTreeList();
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_EQ(trees.front().getTreeName(), "ACME");

    // The same scanner is asked again after the setting changes: it must not keep its first
    // answer.
    net.store().setSetting("slp_enabled", "0");
    EXPECT_FALSE(SLPCheck::isSLPEnabled());
    EXPECT_TRUE(serverNames(scanner).empty());
    EXPECT_TRUE(scanner.getTreeList().empty());
}

TEST(Discovery, aScanFailureIsTheScannersException) {
    tvctest::SimNet net;
    net.store().addFault("getServerList", 0x8801);
    bcpScanner scanner;
    try {
        scanner.getServerList();
        FAIL();
    } catch (const bcpScanner::Exception& e) {
        EXPECT_EQ(e.getCode(), 0x8801);
    }
    // The fault is used up by the failed call, so the next listing gives both servers.
    EXPECT_EQ(serverNames(scanner).size(), 2u);
}

TEST(Discovery, noNetworkMeansNoServiceLocation) {
    tvctest::TempDir root;
    // A sysroot with nothing in it reads as service location switched off.
    tvctest::ScopedEnv sysroot("TVC_SYSROOT", root.path().c_str());
    EXPECT_FALSE(SLPCheck::isSLPEnabled());
}

TEST(ModuleVersion, readsTheModulesLineOfTheVersionFile) {
    tvctest::TempDir root;
    tvctest::ScopedEnv sysroot("TVC_SYSROOT", root.path().c_str());
    EXPECT_EQ(codeOf([] { tvcVersion::TVXFS(); }), tvcVersion::NoVersionFile);

    ::mkdir((root.path() + "/proc").c_str(), 0755);
    ::mkdir((root.path() + "/proc/tvxfs").c_str(), 0755);
    const std::string file = tvcSystemPath("/proc/tvxfs/Version");
    // The line may follow others, use '=' or ': ' with trailing spaces dropped, or lack a final
    // newline.
    const std::pair<const char*, const char*> cases[] = {
        {"Tvxfsd Version=9.9\nTvxfs Version=1.2.0-11\nTvxfs mount=/mnt\n", "1.2.0-11"},
        {"Tvxfs Version: 1.3.1-2 \n", "1.3.1-2"},
        {"Tvxfs Version=1.2.0-11", "1.2.0-11"},
    };
    for (const auto& c : cases) {
        tvctest::writeFile(file, c.first);
        EXPECT_EQ(tvcVersion::TVXFS(), c.second) << c.first;
    }
    // A "Tvxfsd Version" line is not taken for the "Tvxfs Version" one.
    tvctest::writeFile(file, "Tvxfsd Version=1.2.0-11\n");
    EXPECT_EQ(codeOf([] { tvcVersion::TVXFS(); }), tvcVersion::NoVersionLine);
    try {
        tvcVersion::TVXFS();
    } catch (const tvcVersion::Exception& e) {
        EXPECT_NE(e.getDescription().find("Tvxfs Version"), std::string::npos);
    }
}

} // namespace
