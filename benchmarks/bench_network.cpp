// How long the workstation's everyday questions take against the simulated
// network: a tree login, a server login through the tree's identity, and the
// connection list of a busy workstation (200 connections), read the way the
// connection engine reads it.

#include "BCP.h"
#include "BRSdk.h"
#include "QDS.h"
#include "simnetCreateNetwork.h"
#include "simnetDescription.h"
#include "simnetPassword.h"
#include "simnetStore.h"

#include <benchmark/benchmark.h>
#include <crypt.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

const char* const kNetwork = R"JSON({
  "crypt_cost": 1,
  "workstation": { "address": "10.1.0.15" },
  "trees": [ { "name": "ACME", "default_context": "Sales.Acme", "objects": [
      { "name": "Acme", "class": "Organization" },
      { "name": "Sales.Acme", "class": "Organizational Unit" },
      { "name": "alice.Sales.Acme", "class": "User", "password": "alice-pw" } ] } ],
  "servers": [ { "name": "FS1", "tree": "ACME", "address": "10.1.0.1", "max_connections": 250,
                 "volumes": [ { "name": "DATA", "number": 0 } ] } ]
})JSON";

// A throw-away workstation root for the whole run.
class Workstation {
public:
    Workstation() {
        char pattern[] = "/tmp/tvc-bench-XXXXXX";
        if (!::mkdtemp(pattern))
            throw std::runtime_error("cannot make a temporary folder");
        m_root = pattern;
        ::setenv("TVC_SYSROOT", m_root.c_str(), 1);
        simnet::createNetwork(simnet::loadDescription(kNetwork), simnet::Store::networkDirectory(), false);
        // The password check dominates a login; the benchmark uses the cheapest
        // salted hash the library offers so the store's own work shows.
        char salt[CRYPT_GENSALT_OUTPUT_SIZE];
        crypt_gensalt_rn("$5$", 1000, nullptr, 0, salt, sizeof salt);
        crypt_data data{};
        const std::string hash = crypt_r("alice-pw", salt, &data);
        store().exec("UPDATE passwords SET hash = ?1", {hash});
    }
    ~Workstation() {
        std::error_code error;
        std::filesystem::remove_all(m_root, error);
        if (error)
            std::fprintf(stderr, "cannot remove %s: %s\n", m_root.c_str(), error.message().c_str());
    }
    simnet::Store& store() { return simnet::Store::current(); }
    void clearConnections() {
        store().exec("DELETE FROM tree_logins");
        store().exec("DELETE FROM connections");
    }

private:
    std::string m_root;
};

Workstation& workstation() {
    static Workstation instance;
    return instance;
}

void BM_PasswordCheckAlone(benchmark::State& state) {
    const std::string hash = workstation().store().scalar("SELECT hash FROM passwords").text();
    for (auto _ : state)
        benchmark::DoNotOptimize(simnet::verifyPassword("alice-pw", hash));
}
BENCHMARK(BM_PasswordCheckAlone)->Unit(benchmark::kMicrosecond);

void BM_TreeLogin(benchmark::State& state) {
    workstation().clearConnections();
    for (auto _ : state) {
        QDS::qdsContext context(0);
        context.setTree("ACME");
        context.Login("alice.Sales.Acme", "alice-pw");
    }
}
BENCHMARK(BM_TreeLogin)->Unit(benchmark::kMicrosecond);

void BM_ServerLoginThroughTheTree(benchmark::State& state) {
    workstation().clearConnections();
    QDS::qdsContext context(0);
    context.setTree("ACME");
    context.Login("alice.Sales.Acme", "alice-pw");
    for (auto _ : state) {
        BCP::bcpConnection2 connection(0, 0);
        connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
        connection.LoginToFileServer("alice.Sales.Acme", "");
    }
}
BENCHMARK(BM_ServerLoginThroughTheTree)->Unit(benchmark::kMicrosecond);

// 200 connections, every second one authenticated through the tree.
void prepareBusyWorkstation() {
    Workstation& ws = workstation();
    ws.clearConnections();
    QDS::qdsContext login(0);
    login.setTree("ACME");
    login.Login("alice.Sales.Acme", "alice-pw");
    ws.store().transaction([&] {
        for (int number = 2; number <= 200; ++number)
            ws.store().exec("INSERT INTO connections (server_id, number, auth_state, user_id, licensed, local) "
                            "SELECT s.id, ?1, ?2, o.id, 1, 1 FROM servers s, objects o WHERE o.full_name = "
                            "'alice.Sales.Acme'",
                            {number, number % 2 == 0 ? 2 : 1});
    });
}

// The references come with their tree's identity and their server's address,
// so those authenticated through the tree cost no further look-up.
void BM_ConnectionList200(benchmark::State& state) {
    prepareBusyWorkstation();
    std::size_t listed = 0;
    for (auto _ : state) {
        listed = 0;
        for (const BCP::bcpConnectionRef& ref : BCP::getConnectedReferences()) {
            benchmark::DoNotOptimize(ref.getServerName());
            benchmark::DoNotOptimize(ref.getConnectionNumber());
            if (ref.getAuthenticationState() == BCP::NOT_AUTHENTICATED)
                continue;
            if (ref.getAuthenticationState() == BCP::AUTHENTICATED_BY_TREE) {
                const BCP::bcpConnectionInfo info = ref.getAllInfo();
                benchmark::DoNotOptimize(info.getTreeLoggedName());
                benchmark::DoNotOptimize(info.getAddress());
            }
            ++listed;
        }
    }
    state.counters["connections"] = static_cast<double>(listed);
}
BENCHMARK(BM_ConnectionList200)->Unit(benchmark::kMicrosecond);

// The list alone, as the tray's menu check needs it (no per-connection directory questions).
void BM_ReferenceList200(benchmark::State& state) {
    prepareBusyWorkstation();
    for (auto _ : state) {
        std::size_t authenticated = 0;
        for (const BCP::bcpConnectionRef& ref : BCP::getConnectedReferences())
            authenticated += ref.getAuthenticationState() != BCP::NOT_AUTHENTICATED;
        benchmark::DoNotOptimize(authenticated);
    }
}
BENCHMARK(BM_ReferenceList200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
