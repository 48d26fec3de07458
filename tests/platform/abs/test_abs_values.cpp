/*
 * Checks the plain value classes of the abs layer, each test building its objects from literals
 * with no network or GUI. The tests cover how version strings order and split, how lookups and
 * equality treat letter case and extra fields, and how copies, clones and moves carry state. They
 * also cover how histories sort and stay bounded, and how paths, mount points, rights masks and
 * space limits are parsed or reported. Only the password test reads output, through a
 * tvctest::TraceCapture that collects the trace lines written during its lifetime.
 */
#include "absBRPath.h"
#include "absConnection.h"
#include "absHistory.h"
#include "absLoginHistory.h"
#include "absLoginObject.h"
#include "absMntEntry.h"
#include "absRPMVersion.h"
#include "absRights.h"
#include "absSpaceRestriction.h"
#include "absTreeList.h"
#include "absTrusteeEntry.h"
#include "tvcTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

TEST(RPMVersion, comparesLikeThePackageManager) {
    struct Case {
        const char* a;
        const char* b;
        int order; // sign of a compared with b
    };
    // The cases cover several ordering rules. Numeric segments compare as numbers, so "1.10" beats
    // "1.6" and "1.01" equals "1.1". A number beats letters, so "1.a" is less than "1.1". A tilde
    // sorts before everything. An epoch outranks the version, so "2:1.0" beats "3.0". Surrounding
    // whitespace is ignored, and "_" and "." separate equally.
    const Case cases[] = {
        {"1.10", "1.6", 1},
        {"1.2.0-11", "1.2.0-9", 1},
        {"1.2.0-11", "1.2.0-11", 0},
        {"1.2.1", "1.2.0-11", 1},
        {"1.2.0", "1.2.0-11", -1},
        {"1.2.0.1", "1.2.0", 1},
        {"1.01", "1.1", 0},
        {"1.0a", "1.0", 1},
        {"1.a", "1.1", -1},
        {"1.0~rc1", "1.0", -1},
        {"1.0~rc1", "1.0~rc2", -1},
        {"2:1.0", "3.0", 1},
        {"1.2.0-11", "1.2.0-11.1", -1},
        {" 1.2.0-11\n", "1.2.0-11", 0},
        {"10", "9", 1},
        {"1.2.0_11", "1.2.0.11", 0},
    };
    for (const Case& c : cases) {
        const absRPMVersion a(c.a), b(c.b);
        const int order = a.compare(b);
        // Only the sign of compare is fixed. (order > 0) - (order < 0) maps, say, 7 to 1 and -3 to
        // -1 before matching c.order.
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " vs " << c.b;
        // The reversed comparison and operator>= must agree with compare. For the pair "1.2.0" and
        // "1.2.0-11", for example, a >= b is false.
        EXPECT_EQ(b.compare(a) == 0, c.order == 0) << c.b << " vs " << c.a;
        EXPECT_EQ(a >= b, c.order >= 0) << c.a << " >= " << c.b;
    }
}

TEST(RPMVersion, splitsEpochVersionAndRelease) {
    const absRPMVersion v("3:1.2.0-11");
    EXPECT_EQ(v.getEpoch(), 3);
    EXPECT_EQ(v.getVersion(), "1.2.0");
    EXPECT_EQ(v.getRelease(), "11");
    // Only the last hyphen splits off the release, so "1.2-beta-4" keeps "1.2-beta" as its version
    // and "4" as its release.
    const absRPMVersion plain("1.2-beta-4");
    EXPECT_EQ(plain.getVersion(), "1.2-beta");
    EXPECT_EQ(plain.getRelease(), "4");
}

TEST(TreeList, findsTreesIgnoringCaseAndAnswersEmptyWhenAbsent) {
    absTreeList trees;
    trees.emplace_back("ACME", "alice.Sales.Acme");
    trees.emplace_back("Other", "bob.Other");
    EXPECT_EQ(trees.FindTree("acme").getLoggedName(), "alice.Sales.Acme");
    EXPECT_EQ(trees.FindTree("OTHER").getTreeName(), "Other");
    // An unknown or empty name gives back a tree with an empty name instead of failing.
    EXPECT_EQ(trees.FindTree("ACMEX").getTreeName(), "");
    EXPECT_EQ(trees.FindTree("").getTreeName(), "");
    // Equality is by name alone: a tree known under another login is the same tree.
    EXPECT_EQ(absTree("acme", "x"), absTree("ACME", "y"));
    EXPECT_NE(absTree("ACME"), absTree("ACME2"));
}

TEST(ConnectionObject, cloneKeepsTheDynamicType) {
    absConnection connection;
    connection.setServer("FS1");
    connection.setConnRef(7);
    connection.setPrimaryConnection(true);
    const absTree tree("ACME", "alice");
    for (const absConnectionObject* record :
         {static_cast<const absConnectionObject*>(&connection), static_cast<const absConnectionObject*>(&tree)}) {
        // clone works through the base pointer, and typeid on the dereferenced polymorphic object
        // compares the dynamic types, absConnection and absTree here.
        const std::unique_ptr<absConnectionObject> copy = record->clone();
        EXPECT_EQ(typeid(*copy), typeid(*record));
        EXPECT_EQ(copy->getPrimaryConnection(), record->getPrimaryConnection());
    }
    const auto copy = connection.clone();
    EXPECT_EQ(*dynamic_cast<absConnection*>(copy.get()), connection);
    absConnection other = connection;
    other.setConnRef(8);
    // The connection reference counts in equality, so changing 7 to 8 makes the copies differ.
    EXPECT_NE(other, connection);
}

TEST(LoginHistory, equalityIgnoresTimeAndSortingIsNewestFirstAndStable) {
    const absLoginHistoryEntry a("alice", "ACME", "Sales.Acme", "FS1", 100);
    // Equality ignores the time in the last argument. It still compares the user name with case,
    // and the server, which may not be empty in one and set in the other.
    EXPECT_EQ(a, absLoginHistoryEntry("alice", "ACME", "Sales.Acme", "FS1", 999));
    EXPECT_NE(a, absLoginHistoryEntry("Alice", "ACME", "Sales.Acme", "FS1", 100));
    EXPECT_NE(a, absLoginHistoryEntry("alice", "ACME", "Sales.Acme", "", 100));

    absLoginHistory history;
    history.emplace_back("first", "", "", "", 100);
    history.emplace_back("newest", "", "", "", 300);
    history.emplace_back("second", "", "", "", 100);
    history.emplace_back("old", "", "", "", 50);
    // Entries are ordered by time, newest first, and ties keep their insertion order. "first" and
    // "second" both have 100 and stay in that order between 300 and 50.
    history.sortDescending();
    std::vector<std::string> order;
    for (const auto& entry : history)
        order.push_back(entry.getUserName());
    EXPECT_EQ(order, (std::vector<std::string>{"newest", "first", "second", "old"}));
}

TEST(History, addsInFrontBoundedAndRemovesEveryCopy) {
    absHistory history;
    history.setHistory({"b", "a", "b"});
    // remItem removes every copy, so {"b", "a", "b"} becomes {"a"}, and addItem then puts "c" in
    // front.
    history.remItem("b");
    EXPECT_EQ(history.getHistory(), (std::vector<std::string>{"a"}));
    history.addItem("c");
    EXPECT_EQ(history.getHistory(), (std::vector<std::string>{"c", "a"}));
    // After MaxItems + 5 additions only MaxItems remain. The front is the last one added, x
    // followed by MaxItems + 4.
    for (std::size_t i = 0; i < absHistory::MaxItems + 5; ++i)
        history.addItem("x" + std::to_string(i));
    ASSERT_EQ(history.getHistory().size(), absHistory::MaxItems);
    EXPECT_EQ(history.getHistory().front(), "x" + std::to_string(absHistory::MaxItems + 4));
    // setHistory keeps what it is given, even beyond the bound
    const std::vector<std::string> many(absHistory::MaxItems * 2, "y");
    history.setHistory(many);
    EXPECT_EQ(history.getHistory(), many);
}

TEST(LoginObject, traceDumpNeverWritesThePassword) {
    tvctest::TraceCapture trace;
    absLoginObject request;
    request.setUserName("alice");
    request.setTree("ACME");
    request.setServer("FS1");
    request.setPassword("s3cret-Pa55");
    request.getLoginScript().setLoginScript("login.scr");
    // The trace shows the user name and script name but marks the password as "Password [given]".
    // Every line is then checked for the secret text.
    request.TraceDump();
    const auto lines = trace.messages();
    ASSERT_FALSE(lines.empty());
    EXPECT_FALSE(trace.matching("alice").empty());
    EXPECT_FALSE(trace.matching("login.scr").empty());
    EXPECT_FALSE(trace.matching("Password [given]").empty());
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST(LoginObject, copiesEveryFieldAndEditsTheOwnScript) {
    absLoginObject request;
    request.setUserName("alice");
    request.setPassword("pw");
    request.setContext("Sales.Acme");
    request.setLoggedUserName("alice.Sales.Acme");
    request.setClearConnections(true);
    request.setUseGUI(true);
    request.getLoginScript().setVariable3("three");
    request.getLoginScript().setRunScripts(true);

    // The copy must carry the password and the login script's variables and flags, and compare
    // equal to the original's script.
    const absLoginObject copy = request;
    EXPECT_EQ(copy.getPassword(), "pw");
    EXPECT_EQ(copy.getLoggedUserName(), "alice.Sales.Acme");
    EXPECT_TRUE(copy.getClearConnections());
    EXPECT_TRUE(copy.getUseGUI());
    EXPECT_EQ(copy.getLoginScript().getVariable(3), "three");
    EXPECT_TRUE(copy.getLoginScript().getRunScripts());
    EXPECT_EQ(copy.getLoginScript(), request.getLoginScript());

    absLoginObject moved = std::move(request);
    EXPECT_EQ(moved.getPassword(), "pw");
    // The test requires a move to leave the source without its password.
    EXPECT_EQ(request.getPassword(), ""); // NOLINT: the moved-from request holds no secret
}

TEST(MntEntry, nameComesFromTheLocalPath) {
    // Trailing and doubled slashes are skipped before the last component is taken. "/" and "" give
    // an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/alice/G", "G"}, {"/home/alice/Data/", "Data"}, {"G", "G"}, {"/", ""}, {"", ""}, {"/mnt//x//", "x"},
    };
    for (const auto& c : cases) {
        absMntEntry entry;
        entry.setLocalPath(c.first);
        EXPECT_EQ(entry.getMapName(), c.second) << c.first;
    }
    // Name and directory tell two mappings apart between listings.
    absMntEntry a, b;
    a.setLocalPath("/m/G");
    a.setDirPath("\\\\FS1\\DATA:public");
    b.setLocalPath("/m/H");
    b.setDirPath("\\\\FS1\\DATA:public");
    EXPECT_NE(a.getName() + a.getDir(), b.getName() + b.getDir());
    // The two entries differ only in local path, and < orders them strictly: a < b holds and b < a
    // does not.
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
}

TEST(BRPath, splitsServerAndPathInEitherForm) {
    struct Case {
        const char* text;
        const char* server;
        const char* path;
    };
    // A leading double separator of either kind marks a server name up to the next separator.
    // Without one, the server is empty and the whole text is the path.
    const Case cases[] = {
        {"\\\\FS1\\DATA:public\\docs", "FS1", "DATA:public\\docs"},
        {"//FS1/DATA:public/docs", "FS1", "DATA:public/docs"},
        {"\\\\FS1/DATA:", "FS1", "DATA:"},
        {"DATA:public", "", "DATA:public"},
        {"\\\\FS1", "FS1", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const absBRPath path(c.text);
        EXPECT_EQ(path.getServerName(), c.server) << c.text;
        EXPECT_EQ(path.getFullPath(), c.path) << c.text;
    }
    absBRPath path;
    path.setAbsolutePath("//FS1/DATA:");
    path.append("public");
    path.append("docs");
    EXPECT_EQ(path.getFullPath(), "DATA:public/docs");
    // The flag chooses the separators: true gives backslashes and false gives slashes. The path
    // appended with "/" is rewritten either way.
    EXPECT_EQ(path.getAbsolutePath(true), "\\\\FS1\\DATA:public\\docs");
    EXPECT_EQ(path.getAbsolutePath(false), "//FS1/DATA:public/docs");
}

TEST(TrusteeEntry, flagsMapToRightsBits) {
    absTrusteeEntry entry;
    entry.setRightsMask(absRights::Read | absRights::FileScan | absRights::Supervisor);
    EXPECT_TRUE(entry.isFlagChecked(absTrusteeEntry::Read));
    EXPECT_TRUE(entry.isFlagChecked(absTrusteeEntry::FileScan));
    EXPECT_TRUE(entry.isFlagChecked(absTrusteeEntry::Supervisor));
    EXPECT_FALSE(entry.isFlagChecked(absTrusteeEntry::Write));
    // A disabled flag still takes a change; only a flag outside 0..7 is refused.
    EXPECT_TRUE(entry.enableFlag(absTrusteeEntry::Write, false));
    EXPECT_TRUE(entry.checkFlag(absTrusteeEntry::Write, true));
    EXPECT_FALSE(entry.checkFlag(8, true));
    EXPECT_FALSE(entry.isFlagChecked(-1));
    // The final mask is the first three bits plus the newly set Write bit.
    EXPECT_EQ(entry.getRightsMask(), absRights::Read | absRights::FileScan | absRights::Supervisor | absRights::Write);
}

TEST(SpaceRestriction, unlimitedFullAndLimited) {
    // A default-constructed restriction is unlimited. theFullRestriction is the opposite, and
    // limitedTo reports its bound in KB, here 2048.
    const absSpaceRestriction none;
    EXPECT_TRUE(none.isUnlimited());
    EXPECT_FALSE(none.isFullyLimited());
    const absSpaceRestriction full = absSpaceRestriction::theFullRestriction();
    EXPECT_FALSE(full.isUnlimited());
    EXPECT_TRUE(full.isFullyLimited());
    const absSpaceRestriction some = absSpaceRestriction::limitedTo(2048);
    EXPECT_FALSE(some.isFullyLimited());
    EXPECT_DOUBLE_EQ(some.getMaxInKb(), 2048);
}

} // namespace
