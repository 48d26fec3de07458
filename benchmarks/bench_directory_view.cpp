// How long the server view takes to open a folder of 10,000 subdirectories:
// from the open marker's click (the item expanded) to the filled, laid-out rows.
//
//   build/benchmarks/bench_directory_view
#include "BRDirectoryView.h"
#include "absLoginObject.h"
#include "guiFileSystemEngine.h"
#include "krnLoginEngine.h"
#include "simnetFixture.h"

#include <QApplication>
#include <QTreeWidgetItem>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace {

// The row count each opening must produce; the network description gets exactly this many
// subdirectories of big.
constexpr int Subdirectories = 10000;

// Builds the simulated network as JSON: one tree, one server with volume DATA holding folder big
// and its Subdirectories children, numbered from 0.
std::string network() {
    std::ostringstream json;
    json << R"({ "crypt_cost": 1, "workstation": { "address": "10.1.0.15" },
  "discovery": { "slp": false },
  "trees": [ { "name": "ACME", "default_context": "Acme", "objects": [
      { "name": "Acme", "class": "Organization" },
      { "name": "alice.Acme", "class": "User", "password": "alice-pw" } ] } ],
  "servers": [ { "name": "FS1", "tree": "ACME", "context": "Acme", "address": "10.1.0.1", "volumes": [
      { "name": "DATA", "number": 0, "files": [ { "path": "big", "directory": true })";
    for (int i = 0; i < Subdirectories; ++i)
        json << R"(, { "path": "big/folder)" << i << R"(", "directory": true })";
    json << "] } ] } ] }";
    return json.str();
}

// Finds a direct child by first-column text, or a top-level item when parent is null; throws when
// none matches, so a setup step that did not fill the level fails at once.
QTreeWidgetItem* childNamed(QTreeWidget& view, QTreeWidgetItem* parent, const QString& text) {
    const int count = parent ? parent->childCount() : view.topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* child = parent ? parent->child(i) : view.topLevelItem(i);
        if (child->text(0) == text)
            return child;
    }
    throw std::runtime_error("no item " + text.toStdString());
}

void BM_OpenFolder(benchmark::State& state, QTreeWidgetItem* folder) {
    // Each round times expanding the folder and processing events until its rows are filled and
    // laid out.
    for (auto _ : state) {
        folder->setExpanded(true);
        QCoreApplication::processEvents();
        // A partly filled folder would make the time meaningless, so the row count is checked
        // every round.
        if (folder->childCount() != Subdirectories)
            throw std::runtime_error("the folder shows " + std::to_string(folder->childCount()) + " rows");
        // Collapsing and deleting the rows runs untimed, so the next expansion starts from an
        // empty folder again.
        state.PauseTiming();
        folder->setExpanded(false);
        qDeleteAll(folder->takeChildren());
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets the view run without a display; the 0 keeps a platform already
    // set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    // A temporary HOME whose history file sets RunScripts=no under [login script] keeps the run
    // away from the real home.
    tvctest::TempDir home;
    tvctest::ScopedEnv homeEnv("HOME", home.path().c_str());
    tvctest::writeFile(home.path() + "/.tarvex/tvc/history.ini", "[login script]\nRunScripts=no\n");
    tvctest::SimNet net(network());
    {
        absLoginObject login;
        login.setUserName("alice");
        login.setContext("Acme");
        login.setPassword("alice-pw");
        login.setTree("ACME");
        krnLoginEngine engine;
        engine.doLoginOperation(&login);
    }

    guiFileSystemEngine engine;
    BRDirectoryView view;
    view.setguiFileSystemEngine(&engine);
    view.resize(400, 600);
    view.show();
    view.ReinitServerList();
    // The server and volume are expanded in turn; childNamed throws if an expansion left the next
    // level empty.
    QTreeWidgetItem* server = childNamed(view, nullptr, "FS1");
    server->setExpanded(true);
    QTreeWidgetItem* volume = childNamed(view, server, "DATA");
    volume->setExpanded(true);
    QTreeWidgetItem* folder = childNamed(view, volume, "big");
    // Pending events settle before timing starts.
    QCoreApplication::processEvents();

    // Real time is measured, since opening the folder includes event processing and layout, not
    // only this thread's CPU time.
    benchmark::RegisterBenchmark("open a folder of 10000 subdirectories", BM_OpenFolder, folder)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
