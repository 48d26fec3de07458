// The worker's message protocol against the simulated network: what it posts for
// each operation, how it reacts to each answer, and that the network changes.
#include "bcpNetwork.h"
#include "purgeSalvageTestSupport.h"
#include "tvcDirectory.h"
#include "tvcTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <new>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

using pstest::Message;
using pstest::Reply;
using pstest::Workbench;
using T = krnPurgeSalvageThread;

// Builds one expected message from one of the worker's message kinds and the exact text it posts.
// This keeps the long expected lists below readable.
Message M(int type, const std::string& text) {
    return Message{type, text};
}

// A run can end in one of two ways. kFinished follows a complete run, including one that skipped
// files; kCanceled follows an abort answer or a cancel that the worker meets.
const Message kFinished = M(T::MessageEnd, "Operation finished");
const Message kCanceled = M(T::MessageEnd, "Operation was canceled");

// Turns listed records into their file names, in order, so that two listings, such as those before
// and after a failed run, can be compared by name alone.
std::vector<std::string> namesOf(const std::list<BFS::tvcDeletedInfo>& files) {
    std::vector<std::string> names;
    for (const auto& file : files)
        names.push_back(file.getFileName());
    return names;
}

// Looks up the named file in the bench's current listing. If no file matches, it records a
// non-fatal failure and returns a default record, so the test goes on and the run's own
// expectations fail as well.
BFS::tvcDeletedInfo record(Workbench& bench, const std::string& name) {
    for (const auto& file : bench.listed())
        if (file.getFileName() == name)
            return file;
    ADD_FAILURE() << name << " is not listed";
    return {};
}

// Purge All purges every deleted file of the directory, those of 0 bytes too,
// whether or not the list shows them: its question says all files are purged.
TEST(PurgeSalvageWorker, purgeAllPurgesEveryFileWhateverTheZeroSizeOptionAndPurgesForReal) {
    // The files of docs come in listing order: a, empty, then clash. Each gets a purging and a
    // purged message, and the same list is expected for both values of the option.
    const std::vector<Message> expected = {
        M(T::MessageListing, "Getting list of DATA:docs files"), M(T::MessagePurging, "Purging DATA:docs\\a.txt"),
        M(T::MessagePurged, "DATA:docs\\a.txt purged"),          M(T::MessagePurging, "Purging DATA:docs\\empty.txt"),
        M(T::MessagePurged, "DATA:docs\\empty.txt purged"),      M(T::MessagePurging, "Purging DATA:docs\\clash.txt"),
        M(T::MessagePurged, "DATA:docs\\clash.txt purged"),      kFinished};
    // Running with the zero-size option both on and off shows that the option has no say over
    // Purge All: empty.txt goes either way.
    for (const bool leaveOutZeroSize : {true, false}) {
        SCOPED_TRACE(leaveOutZeroSize);
        Workbench bench;
        bench.engine.setDoNotShowZeroSize(leaveOutZeroSize);
        // bench.run starts the operation and collects every message the worker posts, up to and
        // including its end message.
        EXPECT_EQ(bench.run([&] { bench.thread->PurgeAllFiles(); }), expected);
        EXPECT_EQ(bench.deletedCount("a.txt"), 0);
        EXPECT_EQ(bench.deletedCount("clash.txt"), 0);
        EXPECT_EQ(bench.deletedCount("empty.txt"), 0);
        // The files of the subdirectories are not this operation's business.
        EXPECT_EQ(bench.deletedCount("b.txt"), 1);
    }
}

// With the zero-size option on, the walk still purges empty.txt and leaves no deleted record
// anywhere under docs.
TEST(PurgeSalvageWorker, purgeSubdirectoriesWalksDepthFirstAndIncludesEmptyFiles) {
    Workbench bench;
    bench.engine.setDoNotShowZeroSize(true);
    // The walk is depth first. A folder's own files come first, then the listing of its folders,
    // then each subfolder in full before the next one. Beta has no deleted files, so it shows only
    // its two listings.
    const std::vector<Message> expected = {
        M(T::MessageListing, "Getting list of DATA:docs files"),
        M(T::MessagePurging, "Purging DATA:docs\\a.txt"),
        M(T::MessagePurged, "DATA:docs\\a.txt purged"),
        M(T::MessagePurging, "Purging DATA:docs\\empty.txt"),
        M(T::MessagePurged, "DATA:docs\\empty.txt purged"),
        M(T::MessagePurging, "Purging DATA:docs\\clash.txt"),
        M(T::MessagePurged, "DATA:docs\\clash.txt purged"),
        M(T::MessageListing, "Getting list of folders in DATA:docs"),
        M(T::MessageListing, "Getting list of DATA:docs\\alpha files"),
        M(T::MessagePurging, "Purging DATA:docs\\alpha\\b.txt"),
        M(T::MessagePurged, "DATA:docs\\alpha\\b.txt purged"),
        M(T::MessageListing, "Getting list of folders in DATA:docs\\alpha"),
        M(T::MessageListing, "Getting list of DATA:docs\\alpha\\deep files"),
        M(T::MessagePurging, "Purging DATA:docs\\alpha\\deep\\c.txt"),
        M(T::MessagePurged, "DATA:docs\\alpha\\deep\\c.txt purged"),
        M(T::MessageListing, "Getting list of folders in DATA:docs\\alpha\\deep"),
        M(T::MessageListing, "Getting list of DATA:docs\\Beta files"),
        M(T::MessageListing, "Getting list of folders in DATA:docs\\Beta"),
        kFinished,
    };
    EXPECT_EQ(bench.run([&] { bench.thread->PurgeSubdirectories(); }), expected);
    // An empty deleted_files table means every deleted file in the subtree went, the zero-size one
    // included.
    EXPECT_EQ(bench.net.store().scalar("SELECT COUNT(*) FROM deleted_files").integer(), 0);
    // The live files are untouched.
    EXPECT_EQ(tvctest::readFile(bench.volumeFile("docs/alpha/keep.txt")), "k");
}

// Deleted files in the chosen folder docs, in its subtree, beside it and above it.
const char* const kLinkedFoldersNetwork = R"JSON({
  "crypt_cost": 1,
  "trees": [ { "name": "ACME", "objects": [
      { "name": "Acme", "class": "Organization" },
      { "name": "alice.Acme", "class": "User", "password": "alice-pw" } ] } ],
  "servers": [ { "name": "FS1", "tree": "ACME", "volumes": [
      { "name": "SYS", "number": 0 },
      { "name": "DATA", "number": 1,
        "files": [
          { "path": "docs/alpha/deep", "directory": true },
          { "path": "docs/Beta", "directory": true },
          { "path": "other", "directory": true } ],
        "deleted": [
          { "path": "top.txt", "content": "above" },
          { "path": "other/beside.txt", "content": "beside" },
          { "path": "docs/a.txt", "content": "a" },
          { "path": "docs/alpha/b.txt", "content": "b" },
          { "path": "docs/alpha/deep/c.txt", "content": "c" },
          { "path": "docs/Beta/d.txt", "content": "d" } ],
        "trustees": [ { "path": "", "object": "alice.Acme", "rights": "RWCEMF" } ] } ] } ]
})JSON";

// Links of the host inside docs: two that loop back up the subtree, one to a folder of the
// subtree, one beside it and one to the volume's root. The walk goes through real folders only,
// as rm -r does: each folder of the subtree once, nothing outside it, and it ends at once.
TEST(PurgeSalvageWorker, purgeSubdirectoriesWalksTheRealFoldersOfTheSubtreeOnceAndNeverThroughALink) {
    // The bench is rooted at DATA:docs. Besides the files inside docs, the network holds deleted
    // files above it (top.txt) and beside it (other/beside.txt), which the walk must not touch.
    Workbench bench("DATA:docs", kLinkedFoldersNetwork);
    const std::pair<const char*, const char*> links[] = {
        {"docs/alpha/up", ".."},
        {"docs/alpha/self", "."},
        {"docs/toBeta", "Beta"},
        {"docs/Beta/other", "../../other"},
        {"docs/alpha/deep/root", "../../.."},
    };
    // Each link is made on the host file system under the volume. If one cannot be made, the test
    // stops before the run.
    for (const auto& [path, target] : links)
        ASSERT_EQ(::symlink(target, bench.volumeFile(path).c_str()), 0) << path;

    // The five-second bound catches a walk that follows a looping link and never finishes.
    const auto started = std::chrono::steady_clock::now();
    const std::vector<Message> messages = bench.run([&] { bench.thread->PurgeSubdirectories(); });
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // Only the listing messages are kept. Their order shows which folders were walked and how
    // often: each real folder of the subtree exactly once, and none through a link.
    std::vector<std::string> listings;
    for (const Message& message : messages)
        if (message.type == T::MessageListing)
            listings.push_back(message.text);
    EXPECT_EQ(listings, (std::vector<std::string>{
                            "Getting list of DATA:docs files",
                            "Getting list of folders in DATA:docs",
                            "Getting list of DATA:docs\\alpha files",
                            "Getting list of folders in DATA:docs\\alpha",
                            "Getting list of DATA:docs\\alpha\\deep files",
                            "Getting list of folders in DATA:docs\\alpha\\deep",
                            "Getting list of DATA:docs\\Beta files",
                            "Getting list of folders in DATA:docs\\Beta",
                        }));
    // The run must still end with kFinished, so the links do not make it fail part way.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), kFinished);
    // Every file inside the subtree is purged, even though the links also lead to these folders.
    for (const char* purged : {"a.txt", "b.txt", "c.txt", "d.txt"})
        EXPECT_EQ(bench.deletedCount(purged), 0) << purged;
    EXPECT_EQ(bench.deletedCount("top.txt"), 1) << "above the chosen folder";
    EXPECT_EQ(bench.deletedCount("beside.txt"), 1) << "beside the chosen folder";
    // The links themselves stay as they were.
    for (const auto& [path, target] : links)
        EXPECT_EQ(std::filesystem::read_symlink(bench.volumeFile(path)), target) << path;
}

// An empty list of files still ends with kFinished alone. A start code for which the worker has no
// operation, 42 here, posts only its own end text.
TEST(PurgeSalvageWorker, anEmptyListOrAnUnknownOperationPostsOnlyTheEndMessage) {
    Workbench bench;
    EXPECT_EQ(bench.run([&] { bench.thread->PurgeFiles({}); }), std::vector<Message>{kFinished});
    EXPECT_EQ(bench.run([&] { bench.thread->SalvageFiles({}); }), std::vector<Message>{kFinished});
    EXPECT_EQ(bench.run([&] { bench.thread->Start(42); }), std::vector<Message>{M(T::MessageEnd, "UNKNOWN OPERATION")});
}

// Each case gives the one answer returned to the worker's file error, the messages expected, and
// how many deleted copies of a.txt and clash.txt remain afterwards.
TEST(PurgeSalvageWorker, aFailingPurgeAsksAndFollowsTheAnswer) {
    struct Case {
        const char* name;
        int answer;
        std::vector<Message> expected;
        long long aLeft;
        long long clashLeft;
    };
    const Message purgingA = M(T::MessagePurging, "Purging DATA:docs\\a.txt");
    const Message purgedA = M(T::MessagePurged, "DATA:docs\\a.txt purged");
    const Message errorA = M(T::MessageFileError, "DATA:docs\\a.txt");
    const Message purgingC = M(T::MessagePurging, "Purging DATA:docs\\clash.txt");
    const Message purgedC = M(T::MessagePurged, "DATA:docs\\clash.txt purged");
    // Retry and rename both repeat the purge of a.txt, which succeeds because only one fault was
    // queued. Skip leaves a.txt deleted and goes on to clash.txt. Abort ends with kCanceled before
    // clash.txt is touched.
    const std::vector<Case> cases = {
        {"retry", T::AnswerRetry, {purgingA, errorA, purgingA, purgedA, purgingC, purgedC, kFinished}, 0, 0},
        {"rename acts as retry",
         T::AnswerRename,
         {purgingA, errorA, purgingA, purgedA, purgingC, purgedC, kFinished},
         0,
         0},
        {"skip", T::AnswerSkip, {purgingA, errorA, purgingC, purgedC, kFinished}, 1, 0},
        {"abort", T::AnswerAbort, {purgingA, errorA, kCanceled}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workbench bench;
        // The list is taken before the fault is queued, so the fault falls on the first purge and
        // not on the listing.
        const std::list<BFS::tvcDeletedInfo> files = bench.listed(false);
        // The server refuses the first purge for a reason the model has no state for.
        bench.net.store().addFault("PurgeDeletedFile", 0x8996);
        // The second argument of run answers each question the worker posts, here always with the
        // case's answer.
        EXPECT_EQ(bench.run([&] { bench.thread->PurgeFiles(files); }, [&](const Message&) { return Reply{c.answer}; }),
                  c.expected);
        EXPECT_EQ(bench.deletedCount("a.txt"), c.aLeft);
        EXPECT_EQ(bench.deletedCount("clash.txt"), c.clashLeft);
    }
}

TEST(PurgeSalvageWorker, aFileAlreadyGoneIsPassedOverInTheFileLoopButAskedAboutInTheTreeWalk) {
    Workbench bench;
    const std::list<BFS::tvcDeletedInfo> stale = bench.listed(false);
    // Purging a.txt through the engine makes the list stale. In the file loop, a.txt then gets a
    // purging message but neither an error nor a purged message, and the run goes on to clash.txt.
    bench.engine.purgeDeletedFile(stale.front()); // a.txt goes before the run reaches it
    EXPECT_EQ(bench.run([&] { bench.thread->PurgeFiles(stale); }),
              (std::vector<Message>{M(T::MessagePurging, "Purging DATA:docs\\a.txt"),
                                    M(T::MessagePurging, "Purging DATA:docs\\clash.txt"),
                                    M(T::MessagePurged, "DATA:docs\\clash.txt purged"), kFinished}));

    // A bench on the deepest folder, with the already-gone code queued on the purge call. In the
    // walk that code becomes a question naming only c.txt; after the skip, the walk lists the
    // folder's subfolders. The messages keep the path with '/', as the bench was given it.
    Workbench walk("DATA:docs/alpha/deep");
    walk.net.store().addFault("PurgeDeletedFile", 0x899C);
    const std::vector<Message> messages =
        walk.run([&] { walk.thread->PurgeSubdirectories(); }, [](const Message&) { return Reply{T::AnswerSkip}; });
    EXPECT_EQ(messages, (std::vector<Message>{M(T::MessageListing, "Getting list of DATA:docs/alpha/deep files"),
                                              M(T::MessagePurging, "Purging DATA:docs/alpha/deep\\c.txt"),
                                              M(T::MessageFileError, "c.txt"),
                                              M(T::MessageListing, "Getting list of folders in DATA:docs/alpha/deep"),
                                              kFinished}));
}

// The code that says a file is already gone says so of a directory that is gone too;
// a purge of chosen files then ends with the failure instead of as finished.
TEST(PurgeSalvageWorker, aDirectoryGoneBeforeThePurgeOfChosenFilesEndsTheRunWithTheFailure) {
    Workbench bench;
    const std::list<BFS::tvcDeletedInfo> chosen = bench.listed(false);
    // Removing the whole docs tree on the host makes the first purge fail with the already-gone
    // code. Here it ends the run with "Purge Exception" carrying that code, instead of passing the
    // file over.
    tvctest::removeTree(bench.volumeFile("docs"));
    const std::vector<Message> messages = bench.run([&] { bench.thread->PurgeFiles(chosen); });
    EXPECT_EQ(messages, (std::vector<Message>{M(T::MessagePurging, "Purging DATA:docs\\a.txt"),
                                              M(T::MessageEnd, "Purge Exception")}));
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.back().carriesException);
    EXPECT_EQ(messages.back().exceptionCode, 0x899C);
}

// Queues failures for the next calls of an operation: remarks let a call through, the last code fails it.
void failNthCall(Workbench& bench, const std::string& operation, int n, int code) {
    // With n of 5, four remarks are queued and then the failing code, so the fifth call of the
    // operation is the one that fails. With n of 1, only the failing code is queued.
    for (int i = 1; i < n; ++i)
        bench.net.store().addFault(operation, 0x8800);
    bench.net.store().addFault(operation, code);
}

TEST(PurgeSalvageWorker, abortDeepInTheTreeWalkEndsTheWholeRun) {
    Workbench bench;
    // a, empty and clash of docs and b of docs/alpha go; c of docs/alpha/deep fails.
    failNthCall(bench, "PurgeDeletedFile", 5, 0x8996);
    // The answer callback checks that the question names c.txt and then aborts. The abort, given
    // deep inside the nested walk, must end the whole run.
    const std::vector<Message> messages = bench.run([&] { bench.thread->PurgeSubdirectories(); },
                                                    [&](const Message& m) {
                                                        EXPECT_EQ(m.text, "c.txt");
                                                        return Reply{T::AnswerAbort};
                                                    });
    ASSERT_GE(messages.size(), 2u);
    // The file error must be the next-to-last message and kCanceled the last, so nothing runs
    // after the abort.
    EXPECT_EQ(messages[messages.size() - 2], M(T::MessageFileError, "c.txt"));
    EXPECT_EQ(messages.back(), kCanceled);
    // Exactly one end message is expected, so the unwinding levels of the walk must not each post
    // their own.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [](const Message& m) { return m.type == T::MessageEnd; }),
              1);
    // b.txt of docs/alpha went before the failure; c.txt, refused and then aborted, stays deleted.
    EXPECT_EQ(bench.deletedCount("b.txt"), 0);
    EXPECT_EQ(bench.deletedCount("c.txt"), 1);
}

TEST(PurgeSalvageWorker, aListingThatFailsEndsTheRunWithTheException) {
    struct Case {
        const char* name;
        std::function<void(krnPurgeSalvageThread&)> start;
        const char* endText;
    };
    const std::vector<Case> cases = {
        {"purge all", [](krnPurgeSalvageThread& t) { t.PurgeAllFiles(); }, "Purge Exception"},
        {"salvage all", [](krnPurgeSalvageThread& t) { t.SalvageAllFiles(); }, "SALVAGE Exception"},
        {"tree walk", [](krnPurgeSalvageThread& t) { t.PurgeSubdirectories(); }, "Purge subdirectory exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bench is chosen on docs/Beta and the folder is then removed on the host, so each
        // operation's first listing fails. Each run ends with its own operation's failure text,
        // carrying the already-gone code.
        Workbench bench("DATA:docs/Beta");
        // The directory goes away between choosing it and running the operation.
        tvctest::removeTree(bench.volumeFile("docs/Beta"));
        const std::vector<Message> messages = bench.run([&] { c.start(*bench.thread); });
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), M(T::MessageEnd, c.endText));
        EXPECT_TRUE(messages.back().carriesException);
        EXPECT_EQ(messages.back().exceptionCode, 0x899C);
    }
}

// Whatever another program left in the volume's salvage area, every operation ends with its
// end message: a leftover the listing cannot read is passed over, never the end of the worker.
TEST(PurgeSalvageWorker, aLeftoverInTheSalvageAreaEndsNoRunEarly) {
    struct Case {
        const char* name;
        std::function<void(krnPurgeSalvageThread&)> start;
    };
    const std::vector<Case> cases = {
        {"purge all", [](krnPurgeSalvageThread& t) { t.PurgeAllFiles(); }},
        {"salvage all", [](krnPurgeSalvageThread& t) { t.SalvageAllFiles(); }},
        {"tree walk", [](krnPurgeSalvageThread& t) { t.PurgeSubdirectories(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workbench bench;
        // Builds a file under a salvaging folder in the volume's salvage root, with a numeric name
        // and null-separated fields. The listing cannot read it and must pass it over.
        const std::string folder = bench.net.store().salvageRoot("FS1", "DATA") + "/salvaging";
        std::filesystem::create_directories(folder);
        tvctest::writeFile(folder + "/99999999999999999999",
                           std::string("docs/a.txt") + '\0' + "docs/a.txt" + '\0' + "1" + '\0' + "2" + '\0');
        const std::vector<Message> messages = bench.run([&] { c.start(*bench.thread); });
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), kFinished);
        // a.txt still goes, by purge or by salvage, so the real files were worked through despite
        // the leftover.
        EXPECT_EQ(bench.deletedCount("a.txt"), 0);
    }
}

// A failure that is none of the network's (a call that runs out of memory, or one that throws
// what is no exception of the standard library's) ends the run with the operation's failure
// message all the same, carrying what failed, so the dialog never waits for an end that does
// not come; the network stays as it was and the next run works.
TEST(PurgeSalvageWorker, aFailureOfAnyKindEndsTheRunWithItsEndMessage) {
    struct Case {
        const char* name;
        const char* failingCall;
        std::function<void(Workbench&)> start;
        std::vector<Message> expected;
    };
    const std::vector<Case> cases = {
        {"purge all",
         "getDeletedFiles",
         [](Workbench& b) { b.thread->PurgeAllFiles(); },
         {M(T::MessageListing, "Getting list of DATA:docs files"), M(T::MessageEnd, "Purge Exception")}},
        {"purge files",
         "PurgeDeletedFile",
         [](Workbench& b) { b.thread->PurgeFiles({record(b, "a.txt")}); },
         {M(T::MessagePurging, "Purging DATA:docs\\a.txt"), M(T::MessageEnd, "Purge Exception")}},
        {"tree walk",
         "getDeletedFiles",
         [](Workbench& b) { b.thread->PurgeSubdirectories(); },
         {M(T::MessageListing, "Getting list of DATA:docs files"), M(T::MessageEnd, "Purge subdirectory exception")}},
        {"salvage files",
         "RecoverDeletedFile",
         [](Workbench& b) { b.thread->SalvageFiles({record(b, "a.txt")}); },
         {M(T::MessageSalvaging, "Salvaging DATA:docs\\a.txt"), M(T::MessageEnd, "SALVAGE Exception")}},
        {"salvage all",
         "getDeletedFiles",
         [](Workbench& b) { b.thread->SalvageAllFiles(); },
         {M(T::MessageListing, "Getting list of DATA:docs files"), M(T::MessageEnd, "SALVAGE Exception")}},
    };
    struct Failure {
        int fault;
        std::string description;
    };
    // Two kinds of failure are injected through the store. The first is out of memory, whose
    // description must match what std::bad_alloc reports. The second is a foreign fault, whose
    // description is the fixed text "An unknown exception".
    const Failure failures[] = {{BCP::bcpNetwork::OutOfMemoryFault, std::bad_alloc().what()},
                                {BCP::bcpNetwork::ForeignFault, "An unknown exception"}};
    // Each failure kind is tried with each of the five operations, on a fresh bench every time.
    for (const Failure& failure : failures)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + failure.description);
            Workbench bench;
            const std::list<BFS::tvcDeletedInfo> before = bench.listed(false);
            bench.net.store().addFault(c.failingCall, failure.fault);
            const std::vector<Message> messages = bench.run([&] { c.start(bench); });
            EXPECT_EQ(messages, c.expected);
            ASSERT_FALSE(messages.empty());
            EXPECT_TRUE(messages.back().carriesException);
            EXPECT_EQ(messages.back().exceptionDescription, failure.description);
            // After each failure the listing is unchanged and a.txt is not on the volume, so
            // nothing was half purged or half salvaged.
            EXPECT_EQ(namesOf(bench.listed(false)), namesOf(before));
            EXPECT_FALSE(tvctest::pathExists(bench.volumeFile("docs/a.txt")));
            // A later purge of a.txt on the same worker must end with kFinished, which shows the
            // failed run left the worker able to run again.
            EXPECT_EQ(bench.run([&] { bench.thread->PurgeFiles({record(bench, "a.txt")}); }).back(), kFinished);
            EXPECT_EQ(bench.deletedCount("a.txt"), 0);
        }
}

// The server refuses a user without the right: File Scan to list the deleted files,
// Erase to purge and Create to salvage one. A refused listing ends the run with the
// failure; a refused file is asked about and stays deleted.
TEST(PurgeSalvageWorker, theServerRefusesWhatTheUserHasNoRightFor) {
    struct Case {
        const char* name;
        int rights; // alice's rights in docs
        std::function<void(Workbench&)> start;
        Message last;
        bool fileError;
    };
    // The test's own label, RWCEMF, names this full set of rights. Each case removes the single
    // right its name gives.
    const int all = 0xDB; // RWCEMF
    const std::vector<Case> cases = {
        {"purge all without File Scan", all & ~0x40, [](Workbench& b) { b.thread->PurgeAllFiles(); },
         M(T::MessageEnd, "Purge Exception"), false},
        {"salvage all without File Scan", all & ~0x40, [](Workbench& b) { b.thread->SalvageAllFiles(); },
         M(T::MessageEnd, "SALVAGE Exception"), false},
        {"tree walk without File Scan", all & ~0x40, [](Workbench& b) { b.thread->PurgeSubdirectories(); },
         M(T::MessageEnd, "Purge subdirectory exception"), false},
        {"purge without Erase", all & ~0x10, [](Workbench& b) { b.thread->PurgeFiles({record(b, "a.txt")}); },
         kFinished, true},
        {"salvage without Create", all & ~0x08, [](Workbench& b) { b.thread->SalvageFiles({record(b, "a.txt")}); },
         kFinished, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workbench bench;
        // Every trustee row gets the case's rights, so the user's rights in docs are exactly
        // these.
        bench.net.store().exec("UPDATE trustees SET rights = ?1", {static_cast<long long>(c.rights)});
        const std::vector<Message> messages = bench.run([&] { c.start(bench); });
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), c.last);
        // A refused listing ends the run with an exception carrying the no-right code. A refused
        // single file is asked about instead, and the run still ends with kFinished.
        if (!c.fileError) {
            EXPECT_TRUE(messages.back().carriesException);
            EXPECT_EQ(messages.back().exceptionCode, 0x89A8);
        }
        const bool asked = std::any_of(messages.begin(), messages.end(),
                                       [](const Message& m) { return m.type == T::MessageFileError; });
        EXPECT_EQ(asked, c.fileError);
        // In every case a.txt stays deleted and is not restored to the volume.
        EXPECT_EQ(bench.deletedCount("a.txt"), 1);
        EXPECT_FALSE(tvctest::pathExists(bench.volumeFile("docs/a.txt")));
    }
}

TEST(PurgeSalvageWorker, salvageAskedAboutAClashRenamesUntilTheNameIsFree) {
    Workbench bench;
    const BFS::tvcDeletedInfo clash = record(bench, "clash.txt");
    // The answer callback hands out the offered names in order. CLASH.TXT counts as taken, so the
    // worker asks again; restored.txt is free, and the salvage goes through under it.
    std::vector<std::string> offered = {"CLASH.TXT", "restored.txt"};
    const std::vector<Message> messages = bench.run([&] { bench.thread->SalvageFiles({clash}); },
                                                    [&](const Message&) {
                                                        Reply reply{T::AnswerRename, offered.front()};
                                                        offered.erase(offered.begin());
                                                        return reply;
                                                    });
    // The second clash still names the file itself, not the taken new name.
    EXPECT_EQ(messages, (std::vector<Message>{M(T::MessageSalvaging, "Salvaging DATA:docs\\clash.txt"),
                                              M(T::MessageNameClash, "clash.txt"), M(T::MessageNameClash, "clash.txt"),
                                              M(T::MessageSalvaged, "DATA:docs\\clash.txt salvaged"), kFinished}));
    // The deleted content lands under the new name, and the live clash.txt keeps its own content.
    EXPECT_EQ(tvctest::readFile(bench.volumeFile("docs/restored.txt")), "old clash");
    EXPECT_EQ(tvctest::readFile(bench.volumeFile("docs/clash.txt")), "live");
    EXPECT_EQ(bench.deletedCount("clash.txt"), 0);
}

TEST(PurgeSalvageWorker, theRenameMarkBelongsToOneFile) {
    Workbench bench;
    // clash.txt comes before a.txt. If the rename mark were not tied to one file, a rename chosen
    // for clash.txt would be carried over to a.txt.
    const std::list<BFS::tvcDeletedInfo> files = {record(bench, "clash.txt"), record(bench, "a.txt")};
    int asked = 0;
    // The first answer renames clash.txt to Beta, a folder that already exists in docs, which
    // gives a second clash. The skip then leaves clash.txt deleted, and a.txt is salvaged under
    // its own name with no question.
    const std::vector<Message> messages =
        bench.run([&] { bench.thread->SalvageFiles(files); },
                  [&](const Message&) {
                      // Rename to another taken name, then give up on the file.
                      return ++asked == 1 ? Reply{T::AnswerRename, "Beta"} : Reply{T::AnswerSkip};
                  });
    EXPECT_EQ(messages, (std::vector<Message>{M(T::MessageSalvaging, "Salvaging DATA:docs\\clash.txt"),
                                              M(T::MessageNameClash, "clash.txt"), M(T::MessageNameClash, "clash.txt"),
                                              M(T::MessageSalvaging, "Salvaging DATA:docs\\a.txt"),
                                              M(T::MessageSalvaged, "DATA:docs\\a.txt salvaged"), kFinished}));
    EXPECT_EQ(tvctest::readFile(bench.volumeFile("docs/a.txt")), "first bytes");
    EXPECT_EQ(bench.deletedCount("clash.txt"), 1);
}

TEST(PurgeSalvageWorker, aFailedSalvageIsAQuestionNotASuccess) {
    struct Case {
        const char* name;
        int code;
        int questionType;
        Reply reply;
        std::vector<Message> tail;
        const char* restoredAs; // nullptr: nothing restored
    };
    const Message salvaged = M(T::MessageSalvaged, "DATA:docs\\a.txt salvaged");
    // Each case queues one fault on the recover call. The clash case's code becomes a name-clash
    // question; the other code becomes a file error.
    const std::vector<Case> cases = {
        {"clash rename",
         0x89FE,
         T::MessageNameClash,
         {T::AnswerRename, "other.txt"},
         {salvaged, kFinished},
         "other.txt"},
        {"error retry", 0x8996, T::MessageFileError, {T::AnswerRetry}, {salvaged, kFinished}, "a.txt"},
        {"error skip", 0x8996, T::MessageFileError, {T::AnswerSkip}, {kFinished}, nullptr},
        {"error abort", 0x8996, T::MessageFileError, {T::AnswerAbort}, {kCanceled}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workbench bench;
        const BFS::tvcDeletedInfo file = record(bench, "a.txt");
        bench.net.store().addFault("RecoverDeletedFile", c.code);
        std::vector<Message> expected = {M(T::MessageSalvaging, "Salvaging DATA:docs\\a.txt"),
                                         M(c.questionType, "a.txt")};
        // Retry and rename make the worker try the salvage again, so it posts salvaging a second
        // time before the tail. Skip and abort post nothing more for a.txt.
        if (c.reply.answer == T::AnswerRetry || c.reply.answer == T::AnswerRename)
            expected.push_back(M(T::MessageSalvaging, "Salvaging DATA:docs\\a.txt"));
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(bench.run([&] { bench.thread->SalvageFiles({file}); }, [&](const Message&) { return c.reply; }),
                  expected);
        // A restored case must have the deleted content under the expected name. Otherwise a.txt
        // must still be deleted.
        if (c.restoredAs)
            EXPECT_EQ(tvctest::readFile(bench.volumeFile(std::string("docs/") + c.restoredAs)), "first bytes");
        else
            EXPECT_EQ(bench.deletedCount("a.txt"), 1);
    }
}

// With the zero-size option on, Salvage All does not list empty.txt, so it stays deleted and
// absent from the volume. clash.txt clashes with the live file, and the skip answer leaves it
// deleted.
TEST(PurgeSalvageWorker, salvageAllRestoresWhatItListsAndLeavesZeroSizeFilesWhileTheOptionIsOn) {
    Workbench bench;
    bench.engine.setDoNotShowZeroSize(true);
    const std::vector<Message> messages =
        bench.run([&] { bench.thread->SalvageAllFiles(); }, [](const Message&) { return Reply{T::AnswerSkip}; });
    EXPECT_EQ(messages, (std::vector<Message>{M(T::MessageListing, "Getting list of DATA:docs files"),
                                              M(T::MessageSalvaging, "Salvaging DATA:docs\\a.txt"),
                                              M(T::MessageSalvaged, "DATA:docs\\a.txt salvaged"),
                                              M(T::MessageSalvaging, "Salvaging DATA:docs\\clash.txt"),
                                              M(T::MessageNameClash, "clash.txt"), kFinished}));
    EXPECT_EQ(bench.deletedCount("empty.txt"), 1);
    EXPECT_FALSE(tvctest::pathExists(bench.volumeFile("docs/empty.txt")));
}

TEST(PurgeSalvageWorker, cancelTakesEffectAtTheNextTestAndARunClearsAnOldCancel) {
    // A cancel left over from before the run does not stop it.
    {
        Workbench bench;
        // The cancel is set before the run starts. The run clears it at its start, so Purge All
        // ends with kFinished and a.txt is purged.
        bench.thread->setCanceled(true);
        const std::vector<Message> messages = bench.run([&] { bench.thread->PurgeAllFiles(); });
        EXPECT_EQ(messages.back(), kFinished);
        EXPECT_EQ(bench.deletedCount("a.txt"), 0);
    }
    // A cancel while the worker waits acts only after the answer: the retry finds it first.
    {
        Workbench bench;
        const std::list<BFS::tvcDeletedInfo> files = bench.listed(false);
        bench.net.store().addFault("PurgeDeletedFile", 0x8996);
        // The callback sets the cancel and then answers retry. The worker checks the cancel before
        // trying again, so a.txt stays deleted, clash.txt is never reached, and the run ends with
        // kCanceled.
        const std::vector<Message> messages = bench.run([&] { bench.thread->PurgeFiles(files); },
                                                        [&](const Message&) {
                                                            bench.thread->setCanceled(true);
                                                            return Reply{T::AnswerRetry};
                                                        });
        EXPECT_EQ(messages, (std::vector<Message>{M(T::MessagePurging, "Purging DATA:docs\\a.txt"),
                                                  M(T::MessageFileError, "DATA:docs\\a.txt"), kCanceled}));
        EXPECT_EQ(bench.deletedCount("a.txt"), 1);
        EXPECT_EQ(bench.deletedCount("clash.txt"), 1);
    }
}

// Cancel pressed the moment a run starts, whether its thread has begun to work or not,
// stops the run: the run's own start must not wipe the cancel out. Many runs over many
// files, so that the cancel comes before the thread runs as well as after, and the run
// is far from its end either way.
TEST(PurgeSalvageWorker, aCancelRightAfterTheStartStopsTheRun) {
    // Three thousand files give each run enough work that the cancel falls well before the end,
    // whether the thread has started yet or not.
    constexpr int Files = 3000;
    Workbench bench("DATA:trash", pstest::kTrashNetwork);
    bench.deleteFilesFromTrash(Files);
    const std::list<BFS::tvcDeletedInfo> files = bench.listed();
    struct Case {
        const char* name;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"purge all", [&] { bench.thread->PurgeAllFiles(); }},
        {"purge files", [&] { bench.thread->PurgeFiles(files); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int run = 0; run < 20; ++run) {
            const std::vector<Message> messages = bench.run([&] {
                c.start();
                // The cancel is set on the test's thread right after the start, racing the worker
                // thread. Each of the twenty runs per operation must still end with kCanceled.
                bench.thread->setCanceled(true);
            });
            ASSERT_EQ(messages.back(), kCanceled) << "run " << run;
        }
    }
    // All forty runs share one bench. More than half of the files staying deleted shows that each
    // canceled run purged only a small share.
    EXPECT_GT(bench.deletedCount(), Files / 2);
}

TEST(PurgeSalvageWorker, anAnswerGivenBeforeTheWorkerWaitsIsNotLost) {
    // The drain answers the moment it sees the question, often before the worker
    // has begun to wait; a lost wake-up would hang the run (and fail the drain).
    Workbench bench;
    // Twenty-five rounds, each queuing a fault and answering skip, give the race many chances to
    // show. A lost wake-up would leave a run without its kFinished.
    for (int round = 0; round < 25; ++round) {
        // The list is taken again each round, since earlier rounds purged some of the files.
        const std::list<BFS::tvcDeletedInfo> files = bench.listed(false);
        bench.net.store().addFault("PurgeDeletedFile", 0x8996);
        const std::vector<Message> messages =
            bench.run([&] { bench.thread->PurgeFiles(files); }, [](const Message&) { return Reply{T::AnswerSkip}; });
        ASSERT_EQ(messages.back(), kFinished);
    }
}

TEST(PurgeSalvageWorker, destroyingTheWorkerDuringAQuestionStopsTheRun) {
    Workbench bench;
    const std::list<BFS::tvcDeletedInfo> files = bench.listed(false);
    bench.net.store().addFault("PurgeDeletedFile", 0x8996);
    // The operation is started directly rather than through bench.run. The loop below pops
    // messages itself until the worker stops at its file-error question, and never answers it.
    bench.thread->PurgeFiles(files);
    for (;;) {
        if (!bench.thread->hasMessages())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        else if (bench.thread->frontMessage()->getType() == T::MessageFileError)
            break;
        else
            bench.thread->popMessage();
    }
    bench.thread.reset(); // returns only once the worker has ended
    // Destroying the worker while it waits for an answer must end the run at once: a.txt is not
    // purged, and clash.txt is never reached.
    EXPECT_EQ(bench.deletedCount("a.txt"), 1);
    EXPECT_EQ(bench.deletedCount("clash.txt"), 1);
}

} // namespace
