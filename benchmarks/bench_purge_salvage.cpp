// How fast the purge/salvage worker goes through a directory of 10,000 deleted
// files: purge all and salvage all, drained as the dialog drains them. Next to
// each, in the same run and on the same folders, the file system's own rate for
// the one file operation each file needs at least (purge: unlinking the kept
// bytes; salvage: renaming them into the directory), as the floor.
//
//   build/benchmarks/bench_purge_salvage
#include "BCP.h"
#include "krnPurgeSalvageEngine.h"
#include "krnPurgeSalvageThread.h"
#include "queuePurgeSalvageExceptionItem.h"
#include "queuePurgeSalvageItem.h"
#include "simnetFixture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// The number of deleted files each iteration creates, and the number of plain files each floor
// step handles. report divides by it, so every counter is per file.
constexpr int Files = 10000;

// One user who is a trustee of the directory trash on volume DATA of server FS1. Bench logs in as
// that user and points the engine at DATA:trash.
const char* const kNetwork = R"JSON({
  "crypt_cost": 1,
  "trees": [ { "name": "ACME", "objects": [
      { "name": "Acme", "class": "Organization" },
      { "name": "alice.Acme", "class": "User", "password": "alice-pw" } ] } ],
  "servers": [ { "name": "FS1", "tree": "ACME", "volumes": [
      { "name": "DATA", "number": 0, "files": [ { "path": "trash", "directory": true } ],
        "trustees": [ { "path": "trash", "object": "alice.Acme", "rights": "RWCEMF" } ] } ] } ]
})JSON";

using Clock = std::chrono::steady_clock;

// Holds one simulated network, a logged-in connection, the engine and its worker for a whole
// benchmark function. The engine is configured before the thread is made from its address.
class Bench {
public:
    // The connection is a member, so the login lasts for every iteration. The salvage area is
    // created here so that writeFile can open files in it.
    Bench() : net(kNetwork) {
        login.OpenConnByName("FS1", 0x8000, 8, 0x8000);
        login.LoginToFileServer("alice.Acme", "alice-pw");
        engine.setPath("DATA:trash");
        engine.setServerName("FS1");
        engine.setDoNotShowZeroSize(false);
        thread = std::make_unique<krnPurgeSalvageThread>(&engine);
        std::filesystem::create_directories(salvageRoot());
    }
    ~Bench() {
        // The worker's thread object must go before the engine it works on.
        thread.reset();
    }

    std::string salvageRoot() { return net.store().salvageRoot("FS1", "DATA"); }
    std::string directory() { return net.volumeRoot("FS1", "DATA") + "/trash"; }

    // Files deleted from DATA:trash, their bytes kept in the salvage area.
    void deleteFiles() {
        simnet::Store& store = net.store();
        store.transaction([&] {
            // The volume's id is looked up once and shared by all the rows.
            const std::int64_t volume = store.scalar("SELECT id FROM volumes WHERE name = 'DATA'").integer();
            for (int i = 0; i < Files; ++i) {
                // Each file is "fileN.txt" with size 5, matching the 5 bytes written below. Every
                // row gets its own deleted value, increasing with i.
                store.exec("INSERT INTO deleted_files(volume_id, directory, name, size, deleted) VALUES(?1, 'trash', "
                           "?2, 5, ?3)",
                           {volume, "file" + std::to_string(i) + ".txt", 1700000000 + i});
                // The salvage path is keyed by the row just inserted, so each write must follow
                // its own insert before the next one.
                writeFile(store.salvagePath("FS1", "DATA", store.lastInsertId()), "bytes");
            }
        });
    }
    // Clears both the host directory and the store's entries below trash. A salvage then starts
    // without the files an earlier step left there. The pattern matches entries below trash, not
    // trash itself.
    void emptyDirectory() {
        for (const auto& entry : std::filesystem::directory_iterator(directory()))
            std::filesystem::remove(entry.path());
        net.store().exec("DELETE FROM entries WHERE path LIKE 'trash/%'");
    }

    // Runs the operation and takes the messages off the queue as the dialog does.
    void run(void (krnPurgeSalvageThread::*start)()) {
        (thread.get()->*start)();
        // Leaves only on the end message or by throwing.
        for (;;) {
            std::unique_ptr<queuePurgeSalvageItem> item = thread->popMessage();
            if (!item) {
                // The dialog looks at its queue on a timer; it never spins beside the worker.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if (item->getType() == krnPurgeSalvageThread::MessageEnd) {
                // Joined before the text is checked, so the worker has stopped even when run
                // throws.
                thread->Join();
                if (item->getText() != "Operation finished") {
                    std::string why;
                    if (const auto* failure = dynamic_cast<const queuePurgeSalvageExceptionItem*>(item.get()))
                        why = ": " + failure->getException().getDescription();
                    throw std::runtime_error("the worker ended with " + item->getText() + why);
                }
                return;
            }
            // Any other message type is reported as something the worker asked. Nothing answers it
            // here, so the benchmark stops.
            if (item->getType() != krnPurgeSalvageThread::MessagePurging &&
                item->getType() != krnPurgeSalvageThread::MessagePurged &&
                item->getType() != krnPurgeSalvageThread::MessageSalvaging &&
                item->getType() != krnPurgeSalvageThread::MessageSalvaged &&
                item->getType() != krnPurgeSalvageThread::MessageListing)
                throw std::runtime_error("the worker asked: " + item->getText());
        }
    }

    static void writeFile(const std::string& path, const std::string& bytes) {
        FILE* file = std::fopen(path.c_str(), "wb");
        // fwrite and fclose run only when fopen succeeded. An open, write or close failure throws.
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
            throw std::runtime_error("cannot write " + path);
    }
    // The same number of files in the salvage area, for the floor.
    std::vector<std::string> plainFiles() {
        // Plain files "plainN" next to the kept bytes, 5 bytes each like deleteFiles, so the floor
        // works on the same folder and sizes.
        std::vector<std::string> paths;
        for (int i = 0; i < Files; ++i) {
            paths.push_back(salvageRoot() + "/plain" + std::to_string(i));
            writeFile(paths.back(), "bytes");
        }
        return paths;
    }

    tvctest::SimNet net;
    BCP::bcpConnection2 login{0, 0};
    krnPurgeSalvageEngine engine;
    std::unique_ptr<krnPurgeSalvageThread> thread;
};

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Example: 3 iterations give 30000 files. A worker total of 6 s gives 5000 files/s, a floor total
// of 0.3 s gives 100000 floor files/s, and "of floor" is then 0.05.
void report(benchmark::State& state, double workerSeconds, double floorSeconds) {
    const double files = static_cast<double>(Files) * static_cast<double>(state.iterations());
    state.counters["files/s"] = files / workerSeconds;
    state.counters["floor files/s"] = files / floorSeconds;
    state.counters["of floor"] = floorSeconds / workerSeconds;
}

// Both totals come from Clock, not from the library's timer. The floor is measured while library
// timing is paused, so the reported time covers the worker runs.
void BM_PurgeAll(benchmark::State& state) {
    Bench bench;
    double worker = 0, floor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.deleteFiles();
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        bench.run(&krnPurgeSalvageThread::PurgeAllFiles);
        worker += seconds(Clock::now() - start);

        state.PauseTiming();
        const std::vector<std::string> paths = bench.plainFiles();
        const Clock::time_point floorStart = Clock::now();
        for (const std::string& path : paths)
            ::unlink(path.c_str());
        floor += seconds(Clock::now() - floorStart);
        state.ResumeTiming();
    }
    report(state, worker, floor);
}
// The iteration count is fixed because each one rebuilds 10000 files. Real time is used because
// the work runs on the worker's thread.
BENCHMARK(BM_PurgeAll)
    ->Name("purge all/10000 deleted files (floor: unlink)")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SalvageAll(benchmark::State& state) {
    Bench bench;
    double worker = 0, floor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Removes the fileN.txt files that the previous floor step renamed into the directory, so
        // the salvage does not meet them.
        bench.emptyDirectory();
        bench.deleteFiles();
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        bench.run(&krnPurgeSalvageThread::SalvageAllFiles);
        worker += seconds(Clock::now() - start);

        state.PauseTiming();
        // Removes what the worker salvaged, so the renames below land on free names.
        bench.emptyDirectory();
        const std::vector<std::string> paths = bench.plainFiles();
        const std::string target = bench.directory() + "/";
        const Clock::time_point floorStart = Clock::now();
        int i = 0;
        for (const std::string& path : paths)
            ::rename(path.c_str(), (target + "file" + std::to_string(i++) + ".txt").c_str());
        floor += seconds(Clock::now() - floorStart);
        state.ResumeTiming();
    }
    report(state, worker, floor);
}
BENCHMARK(BM_SalvageAll)
    ->Name("salvage all/10000 deleted files (floor: rename)")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
