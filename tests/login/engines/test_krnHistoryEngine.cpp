/*
 * Checks how krnHistoryEngine keeps the login history in LoginHistory.ini under the home
 * directory. The history is stored as numbered [IDn] sections that are read in order, a repeated
 * login moves to the end, and duplicates are dropped. It also checks that every login survives
 * when several processes add entries at once. The fixture points HOME and TVC_SYSROOT at fresh
 * temporary directories, so each test starts with no file and no system configuration. Most tests
 * write through one engine and read through a new one, so each check passes through the file
 * rather than through one engine's memory. The last part drives getDefaultValues with a table of
 * partial logins against three stored ones.
 */
#include "krnHistoryEngine.h"
#include "tvcTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using tvctest::readFile;
using tvctest::ScopedEnv;
using tvctest::TempDir;
using tvctest::TraceCapture;
using tvctest::writeFile;

namespace {

using Entry = absLoginHistoryEntry;

// Flattens an absHistory to its strings so the values can be compared as vectors.
std::vector<std::string> texts(const absHistory& history) {
    return history.getHistory();
}

// Renders each entry as user|tree|context|server|time, e.g. olga with tree OTHER, empty context
// and server and time 200 gives olga|OTHER|||200; comparing these lists compares all five fields,
// the time included.
std::vector<std::string> describe(const absLoginHistory& history) {
    std::vector<std::string> lines;
    for (const Entry& e : history)
        lines.push_back(e.getUserName() + "|" + e.getTreeName() + "|" + e.getContextName() + "|" + e.getServerName() +
                        "|" + std::to_string(e.getTime()));
    return lines;
}

class HistoryEngineTest : public ::testing::Test {
protected:
    std::string historyFile() const { return home.path() + "/.tarvex/tvc/LoginHistory.ini"; }
    void storeFile(const std::string& text) { writeFile(historyFile(), text); }
    // Writes through a throwaway engine, so whatever a test reads later must come back from the
    // file.
    void store(const std::vector<Entry>& entries) {
        krnHistoryEngine engine;
        engine.setLoginHistory(absLoginHistory(entries.begin(), entries.end()));
    }

    // Declared before the ScopedEnv members that read their paths: members are built in
    // declaration order and destroyed in reverse.
    TempDir sysroot;
    TempDir home;
    ScopedEnv sysrootEnv{"TVC_SYSROOT", sysroot.path().c_str()};
    ScopedEnv homeEnv{"HOME", home.path().c_str()};
};

TEST_F(HistoryEngineTest, noFileMeansNoHistory) {
    krnHistoryEngine engine;
    EXPECT_TRUE(engine.getLoginHistory().empty());
    EXPECT_TRUE(texts(engine.getUserHistory()).empty());
    EXPECT_TRUE(texts(engine.getTreeHistory()).empty());
    const Entry partial("alice", "", "", "", 42);
    const Entry completed = engine.getDefaultValues(partial);
    // With nothing to complete from, the partial entry comes back unchanged, its time 42 included.
    EXPECT_EQ(describe({completed}), describe({partial}));
}

TEST_F(HistoryEngineTest, writesSectionsInOrderAndReadsThemBack) {
    store({Entry("alice", "ACME", "Sales.Acme", "FS1", 100), Entry("olga", "OTHER", "", "", 200)});

    // Sections are numbered from ID1 in the order given, and each lists all five keys, even the
    // empty ones.
    EXPECT_EQ(readFile(historyFile()), "[ID1]\nUSER=alice\nTREE=ACME\nCONTEXT=Sales.Acme\nSERVER=FS1\nTIME=100\n"
                                       "[ID2]\nUSER=olga\nTREE=OTHER\nCONTEXT=\nSERVER=\nTIME=200\n");
    krnHistoryEngine engine;
    EXPECT_EQ(describe(engine.getLoginHistory()),
              (std::vector<std::string>{"alice|ACME|Sales.Acme|FS1|100", "olga|OTHER|||200"}));
}

TEST_F(HistoryEngineTest, theListEndsAtTheFirstEmptySection) {
    storeFile("[ID1]\nUSER=a\nTIME=1\n[ID2]\nTREE=ONLY\n[ID4]\nUSER=d\nTIME=4\n");
    krnHistoryEngine engine;
    // ID3 is missing, so reading stops after ID2 and d in ID4 is never returned; keys absent from
    // a section read as empty, and a missing TIME reads as 0.
    EXPECT_EQ(describe(engine.getLoginHistory()), (std::vector<std::string>{"a||||1", "|ONLY|||0"}));
}

TEST_F(HistoryEngineTest, aRepeatedLoginMovesToTheEndWhateverItsTime) {
    store({Entry("u1", "T", "", "", 1), Entry("u2", "T", "", "", 2), Entry("u3", "T", "", "", 3),
           Entry("u4", "T", "", "", 4), Entry("u5", "T", "", "", 5)});

    // The time does not count toward identity: u3 at time 99 replaces the stored u3 and goes last
    // by order of adding, not by its time.
    krnHistoryEngine().addLoginHistoryEntry(Entry("u3", "T", "", "", 99));

    EXPECT_EQ(describe(krnHistoryEngine().getLoginHistory()),
              (std::vector<std::string>{"u1|T|||1", "u2|T|||2", "u4|T|||4", "u5|T|||5", "u3|T|||99"}));
}

// Programs of one user logging in at the same time (each its own process, one
// home): every login they record is in the history afterwards.
TEST_F(HistoryEngineTest, loginsRecordedByProcessesAtOnceAreAllKept) {
    // Six processes add ten logins each, and every login has its own user and tree pair, so none
    // may be dropped as a duplicate and 60 distinct lines must remain.
    constexpr int kProcesses = 6;
    constexpr int kLogins = 10;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // In the child, an escaping exception becomes exit status 1, which the wait loop below
        // reports.
        if (pid == 0) {
            int status = 0;
            try {
                for (int i = 0; i < kLogins; ++i)
                    krnHistoryEngine().addLoginHistoryEntry(
                        Entry("user" + std::to_string(p), "T" + std::to_string(i), "", "", p * 100 + i));
            } catch (...) {
                status = 1;
            }
            // _exit leaves without running the atexit handlers and static destructors the child
            // inherited from the test program.
            _exit(status);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::vector<std::string> stored = describe(krnHistoryEngine().getLoginHistory());
    std::set<std::string> distinct(stored.begin(), stored.end());
    // Equal sizes mean no line appears twice; the next check counts the lost entries.
    EXPECT_EQ(stored.size(), distinct.size());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kProcesses * kLogins))
        << "lost entries: " << kProcesses * kLogins - static_cast<int>(distinct.size());
}

TEST_F(HistoryEngineTest, droppedDuplicatesDoNotComeBack) {
    // Written by another program: the same login twice, and a stale section after a gap.
    storeFile("[ID1]\nUSER=u\nTREE=T\nTIME=1\n[ID2]\nUSER=v\nTREE=T\nTIME=2\n[ID3]\nUSER=u\nTREE=T\nTIME=3\n"
              "[ID5]\nUSER=stale\nTIME=5\n");

    // Adding u again drops both earlier u sections, at times 1 and 3, and appends u at 10, leaving
    // v at 2 first.
    krnHistoryEngine().addLoginHistoryEntry(Entry("u", "T", "", "", 10));
    krnHistoryEngine().addLoginHistoryEntry(Entry("w", "T", "", "", 11));
    krnHistoryEngine().addLoginHistoryEntry(Entry("x", "T", "", "", 12));

    EXPECT_EQ(describe(krnHistoryEngine().getLoginHistory()),
              (std::vector<std::string>{"v|T|||2", "u|T|||10", "w|T|||11", "x|T|||12"}));
    // ID5 sat after the gap at ID4, so it was never read and is gone once the file is rewritten.
    EXPECT_EQ(readFile(historyFile()).find("ID5"), std::string::npos);
}

TEST_F(HistoryEngineTest, loginsDifferingInOneNameAreKeptApart) {
    // Each following entry differs from this one only in the case of one name; all five are kept,
    // so names are compared case-sensitively.
    krnHistoryEngine().addLoginHistoryEntry(Entry("u", "T", "C", "S", 1));
    for (const Entry& e : {Entry("U", "T", "C", "S", 2), Entry("u", "t", "C", "S", 3), Entry("u", "T", "c", "S", 4),
                           Entry("u", "T", "C", "s", 5)})
        krnHistoryEngine().addLoginHistoryEntry(e);
    EXPECT_EQ(krnHistoryEngine().getLoginHistory().size(), 5u);
}

TEST_F(HistoryEngineTest, removeDublicateKeepsFirstOccurrencesExactly) {
    krnHistoryEngine engine;
    // Keeps the first occurrence of each string in its place, compared case-sensitively, with the
    // empty string counted once like any other value.
    EXPECT_EQ(texts(engine.removeDublicate({"alice", "Alice", "alice", "", "bob", "", "Alice"})),
              (std::vector<std::string>{"alice", "Alice", "", "bob"}));
    EXPECT_TRUE(texts(engine.removeDublicate({})).empty());
}

TEST_F(HistoryEngineTest, valueListsAreDistinctOldestFirst) {
    store({Entry("alice", "ACME", "Sales.Acme", "FS1", 30), Entry("Alice", "OTHER", "", "OS1", 10),
           Entry("alice", "ACME", "Sales.Acme", "", 20)});
    // The system's default tree is offered only where the history has it.
    writeFile(sysroot.path() + "/etc/opt/tarvex/tvc/login.conf", "Default_Tree=ACME\nDefault_Context=Nowhere\n");
    // Lists follow the file's order, not TIME, as the times 30, 10, 20 show; the name lists drop
    // repeats, and the default context Nowhere is not added.
    krnHistoryEngine engine;
    EXPECT_EQ(texts(engine.getUserHistory()), (std::vector<std::string>{"alice", "Alice"}));
    EXPECT_EQ(texts(engine.getTreeHistory()), (std::vector<std::string>{"ACME", "OTHER"}));
    EXPECT_EQ(texts(engine.getContextHistory()), (std::vector<std::string>{"Sales.Acme", ""}));
    EXPECT_EQ(texts(engine.getServerHistory()), (std::vector<std::string>{"FS1", "OS1", ""}));
    EXPECT_EQ(texts(engine.getTimeHistory()), (std::vector<std::string>{"30", "10", "20"}));
}

// Completing a partial login from the history. The stored logins, by time:
//   newest (300): alice  ACME   Sales.Acme  FS1
//          (200): olga   OTHER  Other       OS1
//   oldest (100): bob    ACME   Staff.Acme  FS9
struct CompletionCase {
    // The completion branch the case exercises; the engine traces it as aEntry followed by this
    // number.
    int number;
    Entry given;
    Entry expected;
};

// Inherits the history fixture, so each table row gets its own home and history file.
class CompletionTest : public HistoryEngineTest, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(CompletionTest, completesFromTheRightEntry) {
    const CompletionCase& c = GetParam();
    // Stored in the order 100, 300, 200, so the newest entry, alice at 300, is not the last one in
    // the file.
    store({Entry("bob", "ACME", "Staff.Acme", "FS9", 100), Entry("alice", "ACME", "Sales.Acme", "FS1", 300),
           Entry("olga", "OTHER", "Other", "OS1", 200)});
    TraceCapture trace;

    const Entry completed = krnHistoryEngine().getDefaultValues(c.given);

    EXPECT_EQ(describe({completed}), describe({c.expected}));
    const bool traced = !trace.matching("aEntry " + std::to_string(c.number)).empty();
    // The trace is required for cases 1 to 5 and 16 always, and for cases 6 to 15 only when
    // completion changed the entry; case 1 counts as answered although nothing changes.
    const bool answered = describe({completed}) != describe({c.given}) || c.number == 1;
    EXPECT_EQ(traced, c.number <= 5 || c.number == 16 || answered);
}

// In the first case 2 row, ALICE, sales.acme and fs1 match the newest entry regardless of case, so
// only the tree is filled with ACME and the given spellings stay. The second row is left alone
// because the newest entry is alice, not olga. Likewise, the second case 11 row, OTHER with FS1,
// matches no entry and stays unchanged.
const CompletionCase completionCases[] = {
    {1, Entry("x", "T", "C", "S", 7), Entry("x", "T", "C", "S", 7)},
    // One name missing: the newest entry only.
    {2, Entry("ALICE", "", "sales.acme", "fs1", 7), Entry("ALICE", "ACME", "sales.acme", "fs1", 7)},
    {2, Entry("olga", "", "Other", "OS1", 7), Entry("olga", "", "Other", "OS1", 7)},
    {3, Entry("alice", "ACME", "Sales.Acme", "", 7), Entry("alice", "ACME", "Sales.Acme", "FS1", 7)},
    {3, Entry("bob", "ACME", "Staff.Acme", "", 7), Entry("bob", "ACME", "Staff.Acme", "", 7)},
    {4, Entry("alice", "ACME", "", "FS1", 7), Entry("alice", "ACME", "Sales.Acme", "FS1", 7)},
    {5, Entry("", "acme", "Sales.Acme", "FS1", 7), Entry("alice", "acme", "Sales.Acme", "FS1", 7)},
    // Two or three names missing: the newest entry that matches.
    {6, Entry("OLGA", "", "OTHER", "", 7), Entry("OLGA", "OTHER", "OTHER", "OS1", 7)},
    {7, Entry("bob", "", "", "FS9", 7), Entry("bob", "ACME", "Staff.Acme", "FS9", 7)},
    {8, Entry("", "", "Other", "OS1", 7), Entry("olga", "OTHER", "Other", "OS1", 7)},
    {9, Entry("bob", "ACME", "", "", 7), Entry("bob", "ACME", "Staff.Acme", "FS9", 7)},
    {10, Entry("", "ACME", "Staff.Acme", "", 7), Entry("bob", "ACME", "Staff.Acme", "FS9", 7)},
    {11, Entry("", "ACME", "", "FS1", 7), Entry("alice", "ACME", "Sales.Acme", "FS1", 7)},
    {11, Entry("", "OTHER", "", "FS1", 7), Entry("", "OTHER", "", "FS1", 7)},
    {12, Entry("", "", "", "os1", 7), Entry("olga", "OTHER", "Other", "os1", 7)},
    {13, Entry("", "", "staff.acme", "", 7), Entry("bob", "ACME", "staff.acme", "FS9", 7)},
    {14, Entry("olga", "", "", "", 7), Entry("olga", "OTHER", "Other", "OS1", 7)},
    {15, Entry("", "ACME", "", "", 7), Entry("alice", "ACME", "Sales.Acme", "FS1", 7)},
    {15, Entry("", "NONE", "", "", 7), Entry("", "NONE", "", "", 7)},
    // Nothing given: the newest entry, its time included.
    {16, Entry("", "", "", "", 7), Entry("alice", "ACME", "Sales.Acme", "FS1", 300)},
};

// Names each instance case<number>_<index>; the index keeps repeated numbers apart, e.g. the two
// case 2 rows become case2_1 and case2_2.
INSTANTIATE_TEST_SUITE_P(Table, CompletionTest, ::testing::ValuesIn(completionCases), [](const auto& info) {
    return "case" + std::to_string(info.param.number) + "_" + std::to_string(info.index);
});

} // namespace
