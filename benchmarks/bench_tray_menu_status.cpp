// How long the tray's menu-status check takes on a busy workstation: 200
// connections in 20 trees and 50 mappings, and the connection list it starts
// with. The check runs while the menu waits to show, so it has to fit well
// into one frame (16 ms).
//
//   build/benchmarks/bench_tray_menu_status [--benchmark_repetitions=N]
#include "krnConnectionEngine.h"
#include "krnLoginEngine.h"
#include "simnetFixture.h"
#include "tvcTrayEngine.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

// 20 trees with 10 servers each make 200 servers, and makeBusy gives each one local connection.
constexpr int Trees = 20;
constexpr int ServersPerTree = 10; // one connection to each: 200
constexpr int Mappings = 50;

std::string treeName(int t) {
    return "TREE" + std::to_string(t);
}
// For example, t = 3 and s = 7 give "T3S7" in "TREE3".
std::string serverName(int t, int s) {
    return "T" + std::to_string(t) + "S" + std::to_string(s);
}

// Every tree holds Org and user.Org with the password "pw". Server T3S7 gets the address 10.3.7.1.
// The comma is left out only before the first element, where t and s are both 0.
std::string busyNetwork() {
    std::ostringstream json;
    json << R"({ "crypt_cost": 1, "workstation": { "address": "10.1.0.15" }, "trees": [)";
    for (int t = 0; t < Trees; ++t)
        json << (t ? "," : "") << R"({ "name": ")" << treeName(t) << R"(", "default_context": "Org", "objects": [)"
             << R"({ "name": "Org", "class": "Organization" },)"
             << R"({ "name": "user.Org", "class": "User", "password": "pw" } ] })";
    json << R"(], "servers": [)";
    for (int t = 0; t < Trees; ++t)
        for (int s = 0; s < ServersPerTree; ++s)
            json << (t || s ? "," : "") << R"({ "name": ")" << serverName(t, s) << R"(", "tree": ")" << treeName(t)
                 << R"(", "address": "10.)" << t << "." << s << R"(.1", "default_context": "Org",)"
                 << R"( "volumes": [ { "name": "SYS", "number": 0 } ] })";
    json << "] }";
    return json.str();
}

// Logs in to every tree, then gives the workstation the rest of its connections, all
// authenticated through their tree, and its mappings, the way the network keeps them.
void makeBusy(tvctest::SimNet& net) {
    // Logs in once to each tree through the login engine, as user.Org with the password "pw". main
    // reports the number of rows in tree_logins afterwards.
    for (int t = 0; t < Trees; ++t) {
        absLoginObject login;
        login.setUserName("user");
        login.setContext("Org");
        login.setPassword("pw");
        login.setTree(treeName(t));
        krnLoginEngine engine;
        engine.doLoginOperation(&login);
    }
    simnet::Store& store = net.store();
    store.transaction([&] {
        // Gives each server the next free connection number. NOT EXISTS skips any server that
        // already has a local connection, so each server ends with exactly one.
        for (int t = 0; t < Trees; ++t)
            for (int s = 0; s < ServersPerTree; ++s)
                store.exec("INSERT INTO connections (server_id, number, auth_state, user_id, licensed, local, "
                           "station_address) SELECT s.id, (SELECT COALESCE(MAX(number), 0) + 1 FROM connections "
                           "WHERE server_id = s.id), 2, o.id, 1, 1, '10.1.0.15' FROM servers s JOIN objects o "
                           "ON o.tree_id = s.tree_id AND o.full_name = 'user.Org' WHERE s.name = ?1 AND NOT "
                           "EXISTS (SELECT 1 FROM connections c WHERE c.server_id = s.id AND c.local = 1)",
                           {serverName(t, s)});
        // Mapping m goes to server T(m % 20)S(m % 10). Since 10 divides 20, the 50 mappings fall
        // on only 20 servers: m = 3, 23 and 43 all go to T3S3.
        for (int m = 0; m < Mappings; ++m)
            store.exec("INSERT INTO mappings (local_path, server_id, volume_id, remote_path, owner_uid) SELECT ?1, "
                       "v.server_id, v.id, '', 0 FROM volumes v JOIN servers s ON s.id = v.server_id WHERE s.name = ?2",
                       {"/tmp/map" + std::to_string(m), serverName(m % Trees, m % ServersPerTree)});
        return 0;
    });
}

// The tray engine comes in as the extra registration argument, so every iteration checks the same
// prepared state.
void BM_check_menu_status(benchmark::State& state, tvcTrayEngine* tray) {
    for (auto _ : state)
        tray->check_menu_status();
}

// The connection list the check starts with, every field filled.
void BM_getConnectionList(benchmark::State& state) {
    // The engine is built inside the loop, so its construction is timed too. The count kept is the
    // one from the last iteration.
    std::size_t listed = 0;
    for (auto _ : state) {
        krnConnectionEngine engine;
        const std::list<absConnection> connections = engine.getConnectionList();
        listed = connections.size();
        benchmark::DoNotOptimize(connections.back().getAddress());
    }
    state.counters["connections"] = static_cast<double>(listed);
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is made, so the benchmark needs no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    // HOME points at a temporary directory for the whole run.
    tvctest::TempDir home;
    tvctest::ScopedEnv homeEnv("HOME", home.path().c_str());
    tvctest::SimNet net(busyNetwork());
    std::filesystem::create_directories(net.path("/proc/tvxfs"));
    tvctest::writeFile(net.path("/proc/tvxfs/Version"), "Tvxfs Version=1.2.0-11\n");
    makeBusy(net);
    // Prints the counts the setup reached, so a run shows whether it really had 200 connections,
    // 20 trees and 50 mappings.
    std::printf(
        "connections: %lld, trees logged in: %lld, mappings: %lld\n",
        static_cast<long long>(net.store().scalar("SELECT count(*) FROM connections WHERE local = 1").integer()),
        static_cast<long long>(net.store().scalar("SELECT count(*) FROM tree_logins").integer()),
        static_cast<long long>(net.store().scalar("SELECT count(*) FROM mappings").integer()));

    // Built after the setup, then registered with the benchmark library before Initialize parses
    // the arguments.
    tvcTrayEngine tray;
    benchmark::RegisterBenchmark("check_menu_status/200 connections, 20 trees, 50 mappings", BM_check_menu_status,
                                 &tray)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("getConnectionList/200 connections", BM_getConnectionList)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
