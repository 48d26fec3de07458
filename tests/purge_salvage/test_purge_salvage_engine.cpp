// The purge/salvage engine on the simulated network: its path rules, its own
// connection and the list, purge, salvage and exists operations.
#include "BCP.h"
#include "purgeSalvageTestSupport.h"
#include "simnetStore.h"
#include "tvcTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

namespace {

// Each case runs setPath on a fresh engine, then checks the stored text and the trace lines it
// wrote; a path with no colon throws code 1, yet getPath still returns the exact text it was
// given, because the check after the branch runs for every case.
TEST(PurgeSalvageEngine, setPathSplitsVolumeAndPathAndKeepsTheTextItWasGiven) {
    struct Case {
        const char* path;
        const char* volumeTrace; // nullptr: no VOLUME line
        const char* pathTrace;   // nullptr: no PATH line
        bool throws;
    };
    // Traced examples: "DATA:docs/alpha" gives VOLUME [DATA] and PATH [docs\alpha\], so forward
    // slashes become backslashes and a trailing one is added, while "DATA:" and "DATA:/" write no
    // PATH line at all.
    const std::vector<Case> cases = {
        {"DATA:", "VOLUME [DATA]", nullptr, false},
        {"DATA:/", "VOLUME [DATA]", nullptr, false},
        {"DATA:docs/alpha", "VOLUME [DATA]", "PATH [docs\\alpha\\]", false},
        {"DATA:docs\\alpha\\", "VOLUME [DATA]", "PATH [docs\\alpha\\]", false},
        {"nocolon", nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        krnPurgeSalvageEngine engine;
        // The capture is made inside the loop for each case, so the line counts below see only
        // this case's setPath call.
        tvctest::TraceCapture trace;
        if (c.throws) {
            try {
                engine.setPath(c.path);
                ADD_FAILURE() << "no exception";
            } catch (const krnPurgeSalvageEngine::Exception& e) {
                EXPECT_EQ(e.getCode(), 1);
                EXPECT_EQ(e.getDescription(), "INVALID DIRECTORY PATH");
            }
        } else {
            engine.setPath(c.path);
        }
        EXPECT_EQ(engine.getPath(), c.path);
        // Counting the bare prefix first makes sure exactly one VOLUME line is written, not merely
        // that the expected one is among several.
        EXPECT_EQ(trace.matching("VOLUME [").size(), c.volumeTrace ? 1u : 0u);
        if (c.volumeTrace) {
            EXPECT_EQ(trace.matching(c.volumeTrace).size(), 1u);
        }
        EXPECT_EQ(trace.matching("PATH [").size(), c.pathTrace ? 1u : 0u);
        if (c.pathTrace) {
            EXPECT_EQ(trace.matching(c.pathTrace).size(), 1u);
        }
    }
}

TEST(PurgeSalvageEngine, setServerNameReopensItsOwnConnection) {
    pstest::Workbench bench;
    // The pointer is kept so the same connection object can be checked as closed after the failed
    // switch.
    BCP::bcpConnection2* connection = bench.engine.getConnection();
    ASSERT_TRUE(connection->IsConnected());
    EXPECT_EQ(connection->getServerName(), "FS1");
    // It uses the workstation's authenticated connection to the server.
    EXPECT_EQ(connection->getReference(), bench.login.getReference());

    try {
        bench.engine.setServerName("FS2"); // does not answer
        ADD_FAILURE() << "no exception";
    } catch (const bcpException& e) {
        // Only the low 16 bits of the code are compared.
        EXPECT_EQ(e.getCode() & 0xFFFF, 0x8847);
    }
    // The new name is kept even though opening its connection fails, and the old connection is
    // closed rather than left open.
    EXPECT_EQ(bench.engine.getServerName(), "FS2");
    EXPECT_FALSE(connection->IsConnected());
    // A new Workbench still reports FS1, so the change stays with this engine.
    EXPECT_EQ(pstest::Workbench().engine.getServerName(), "FS1");
}

TEST(PurgeSalvageEngine, listsPurgesAndSalvagesInItsDirectory) {
    pstest::Workbench bench;
    std::vector<std::string> names;
    // With zero-size files hidden, only a.txt and clash.txt are listed; showing them adds a third
    // entry.
    for (const auto& file : bench.engine.getDeletedFileList())
        names.push_back(file.getFileName());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "clash.txt"}));
    bench.engine.setDoNotShowZeroSize(false);
    EXPECT_EQ(bench.engine.getDeletedFileList().size(), 3u);

    // The list is held by value and taken before any change, so its entries describe all three
    // deleted files while the first is salvaged and the last purged.
    const std::list<BFS::tvcDeletedInfo> files = bench.engine.getDeletedFileList();
    bench.engine.salvageDeletedFile(files.front(), "");
    EXPECT_EQ(tvctest::readFile(bench.volumeFile("docs/a.txt")), "first bytes");
    bench.engine.purgeDeletedFile(files.back());
    EXPECT_EQ(bench.deletedCount("clash.txt"), 0);
    // Of three entries, one salvaged and one purged leave one.
    EXPECT_EQ(bench.engine.getDeletedFileList().size(), 1u);
}

// Each call reads the network as it is when the call starts, whatever the calls before it
// read: a right taken or given back by another connection between two files of one run
// decides the next file.
TEST(PurgeSalvageEngine, eachCallSeesWhatAnotherConnectionChangedBeforeIt) {
    pstest::Workbench bench;
    simnet::Store other(bench.net.networkDirectory());
    // The full rights mask is read straight from the store, so each change below clears one bit of
    // it and the last restores it.
    const long long all = other.scalar("SELECT rights FROM trustees WHERE path = 'docs'").integer();
    // Gives the low 16 bits of a bcpException's code, or 0 when the call succeeds; other exception
    // types are not caught.
    const auto refusal = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const bcpException& e) {
            return e.getCode() & 0xFFFF;
        }
        return 0;
    };
    bench.engine.setDoNotShowZeroSize(false);
    const std::list<BFS::tvcDeletedInfo> files = bench.engine.getDeletedFileList();
    ASSERT_EQ(files.size(), 3u);
    const BFS::tvcDeletedInfo& first = files.front();
    const BFS::tvcDeletedInfo& second = *std::next(files.begin());
    const BFS::tvcDeletedInfo& third = files.back();
    const std::string salvaged = "DATA:docs\\third.txt";
    // Before each change the engine has just read the network, as the worker does before each file.
    const auto change = [&](const std::string& sql, long long value) {
        // The lookup makes the engine read the network just before the other connection writes, so
        // a call that reused that read would act on stale rights.
        EXPECT_TRUE(bench.engine.isFileExists("DATA:docs"));
        other.exec(sql, {value});
    };
    const std::string setRights = "UPDATE trustees SET rights = ?1 WHERE path = 'docs'";

    EXPECT_EQ(refusal([&] { bench.engine.purgeDeletedFile(first); }), 0);
    change(setRights, all & ~0x10); // no Erase
    // The refused purge leaves the file still deleted.
    EXPECT_EQ(refusal([&] { bench.engine.purgeDeletedFile(second); }), 0x89A8);
    EXPECT_EQ(bench.deletedCount(second.getFileName()), 1);
    change(setRights, all & ~0x08); // Erase again, no Create
    // Salvage is refused without Create even though Erase is back, while the purge just after it
    // now succeeds on the same entry.
    EXPECT_EQ(refusal([&] { bench.engine.salvageDeletedFile(third, "third.txt"); }), 0x89A8);
    EXPECT_EQ(refusal([&] { bench.engine.purgeDeletedFile(second); }), 0);
    EXPECT_EQ(bench.deletedCount(second.getFileName()), 0);
    change(setRights, all);
    EXPECT_FALSE(bench.engine.isFileExists(salvaged));
    EXPECT_EQ(refusal([&] { bench.engine.salvageDeletedFile(third, "third.txt"); }), 0);
    EXPECT_TRUE(bench.engine.isFileExists(salvaged));
    // Once the server is unreachable, the lookup answers false instead of throwing.
    change("UPDATE servers SET reachable = ?1 WHERE name = 'FS1'", 0);
    EXPECT_FALSE(bench.engine.isFileExists(salvaged));
}

TEST(PurgeSalvageEngine, isFileExistsReadsEveryRefusalAsNo) {
    pstest::Workbench bench;
    struct Case {
        const char* path;
        bool exists;
    };
    // A different case or slash form still finds clash.txt; a.txt exists only as a deleted file,
    // and an unknown volume, a ".." step or a missing colon all give false.
    for (const Case& c :
         {Case{"DATA:docs\\clash.txt", true}, Case{"DATA:docs/CLASH.TXT", true}, Case{"DATA:docs\\a.txt", false},
          Case{"NOVOL:docs", false}, Case{"DATA:..\\x", false}, Case{"docs", false}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(bench.engine.isFileExists(c.path), c.exists);
    }
}

// A fresh engine has neither a confirm object nor a login, and each getter throws code -777 with a
// description starting "Assertion: this->m_".
TEST(PurgeSalvageEngine, confirmAndLoginAssertWhenNotAttached) {
    krnPurgeSalvageEngine engine;
    EXPECT_FALSE(engine.isConfirmAttached());
    for (auto call :
         {+[](krnPurgeSalvageEngine& e) { e.getConfirm(); }, +[](krnPurgeSalvageEngine& e) { e.getLogin(); }}) {
        try {
            call(engine);
            ADD_FAILURE() << "no exception";
        } catch (const krnPurgeSalvageEngine::Exception& e) {
            EXPECT_EQ(e.getCode(), -777);
            EXPECT_EQ(e.getDescription().rfind("Assertion: this->m_", 0), 0u);
        }
    }
}

} // namespace
