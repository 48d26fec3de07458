#pragma once

#include "simnetStore.h"
#include "tvcBusyWait.h"
#include "tvcTestSupport.h"

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tvctest {

// A fresh simulated workstation for one test: a temporary TVC_SYSROOT with a network made
// from a description, removed again with everything in it. While the object lives,
// TVC_SYSROOT names its root (for this process and the programs it starts) and password
// hashes use the cheapest cost (TVC_SIMNET_CRYPT_COST=1), so logins stay fast.
//
// The default network (defaultDescription()):
//   tree ACME, default context Sales.Acme; workstation address 10.1.0.15
//     Acme (Organization, login script "WRITE \"Welcome to Acme\"")
//       Sales (Organizational Unit)
//         alice   "alice-pw"   Alice Smith; login script WRITE + MAP, which she may write
//         bob     "bob-pw"     password expired, 2 of 6 grace logins left
//         carol   "carol-pw"   disabled
//         dave    "dave-pw"    may log in only from 10.9.9.9
//         erin    "erin-pw"    at most 1 connection
//         frank   "frank-pw"   minimum length 6, unique passwords, used "frank-old" before
//         Team    (Group: alice, bob)
//       admin   "admin-pw"   Supervisor over all attributes of every object
//   server FS1 (tree ACME, object FS1.Acme, 10.1.0.1), volumes SYS (0) and DATA (1):
//     DATA: public/readme.txt "Read me", sales/report.txt "Q1", home/alice/
//           deleted sales/old.txt "old bytes" (deleted by alice)
//           trustees: Team RF on public, alice RWCEMF on home/alice and RWCEF on sales,
//           admin S on the root
//   server FS2 (tree ACME, 10.1.0.2, no directory object) with volume SYS (0); unreachable
//   service location on; the scan finds FS1, FS2 and ACME
class SimNet {
public:
    // What a program run by runTool did.
    struct ToolResult {
        int status = -1; // exit status, or -1 when it did not exit normally
        std::string out;
        std::string err;
    };

    SimNet();
    explicit SimNet(const std::string& descriptionJson);
    ~SimNet();
    SimNet(const SimNet&) = delete;
    SimNet& operator=(const SimNet&) = delete;

    static const char* defaultDescription();
    // The project's sample network (data/sample-network.json).
    static std::string sampleDescription();
    // The simnet tool of this build.
    static std::string toolPath();

    // The simulated workstation's root (the value of TVC_SYSROOT).
    const std::string& root() const { return m_root.path(); }
    // An installation path under the root ("/etc/opt/tarvex/tvc" -> <root>/etc/opt/tarvex/tvc).
    std::string path(const std::string& absolutePath) const;
    std::string networkDirectory() const;
    std::string databasePath() const;
    std::string volumeRoot(const std::string& server, const std::string& volume) const;

    // A store on this network, opened on first use (for tests that look at or set up state).
    simnet::Store& store();

    // Turns the network into what the first schema made of the same description: no table
    // of attribute rights, no database id, schema version 1, and a database file readable by
    // everybody (0644, as SQLite made it then). No store of this object may be open yet.
    void makeFirstSchema();

    // Runs the simnet tool on this network with the arguments (an argument vector, no shell)
    // and waits for it.
    ToolResult runTool(const std::vector<std::string>& args) const;
    // Runs any program the same way.
    static ToolResult run(const std::string& program, const std::vector<std::string>& args);

private:
    TempDir m_root;
    ScopedEnv m_sysroot;
    ScopedEnv m_cost;
    std::unique_ptr<simnet::Store> m_store;
};

// Another process (the sqlite3 shell) holding a lock of a network's database, as a program
// stuck in the middle of a change would, until release() or the end of the object.
class LockHolder {
public:
    // The write lock: others may read, nobody else may write.
    static constexpr const char* WriteLock = "BEGIN IMMEDIATE;\nINSERT INTO settings(key, value) VALUES('held', '1');";
    // The whole file: nobody else may even read.
    static constexpr const char* ExclusiveLock =
        "PRAGMA locking_mode=EXCLUSIVE;\nBEGIN EXCLUSIVE;\nSELECT count(*) FROM settings;";

    // Returns once the lock is held; statements is one of the two above.
    LockHolder(const std::string& databasePath, const char* statements);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Ends the holder's transaction and the holder: the lock is free when it returns.
    void release();

private:
    pid_t m_pid = -1;
    int m_input = -1;
};

// Installed for its life as the process's busy hook: a call that would wait for the network's
// lock gives up at once (failing busy), and the wait is counted, so a test sees whether a call
// that should only read waited for another process's write.
struct GiveUpAtOnce : tvcBusyHook {
    GiveUpAtOnce() { tvcSetBusyHook(this); }
    ~GiveUpAtOnce() override { tvcSetBusyHook(nullptr); }
    bool waiting(std::chrono::milliseconds) override { return ++told, false; }
    void waited() override {}
    int told = 0;
};

} // namespace tvctest
