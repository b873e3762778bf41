// What the installation journal costs: 20,000 small files (1 KB) written, tagged and
// placed, with and without the journal. "FolderItem" is one item holding them all (a
// handful of journal records), "FileItems" 20,000 items of one file each (two flushed
// records per item, the worst case). The files are written where VELQUOR_BENCH_DIR
// points (default /var/tmp), so that flushing means a real disk; the platform's own
// data goes there too. Run by hand; the ratio of the pairs is the journal's cost.
#include "InstallConfig.h"
#include "InstallJournal.h"
#include "LibFile.h"
#include "TreeOps.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

constexpr int kFiles = 20000;
constexpr const char* kTag = "Bench;1.0;1/1/2026;Bench Co;bench@example.invalid;";

fs::path BenchFolder()
{
    const char* base = getenv("VELQUOR_BENCH_DIR");
    fs::path folder = fs::path(base != nullptr ? base : "/var/tmp") /
                      ("velquor-journal-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    return folder;
}

void WriteFiles(const fs::path& folder, int count)
{
    fs::create_directories(folder);
    std::string contents(1024, 'x');
    for (int index = 0; index < count; index++) {
        std::ofstream out(folder / ("file" + std::to_string(index)), std::ios::binary);
        out << contents;
    }
}

// One run: the files are written into the installation folder (as unpacking does),
// tagged and moved to the destination, journalled or not.
void Install(const fs::path& root, bool journalled, bool oneItem)
{
    fs::path installFolder = root / "Install";
    fs::path destination = root / "Destination";
    fs::create_directories(installFolder);
    fs::create_directories(destination);
    InstallConfig engine;
    InstallJournal journal;
    if (journalled)
        journal.Begin(installFolder, "Bench", "1.0", kTag, "id");
    if (oneItem) {
        WriteFiles(installFolder / "Item", kFiles);
        engine.AddDeinstallTag((installFolder / "Item").c_str(), kTag);
        std::string target = destination / "Item";
        int32 record = journalled ? journal.NotePlaced(target) : -1;
        LibMove((installFolder / "Item").c_str(), destination.c_str());
        if (journalled)
            journal.ConfirmPlaced(record, target);
    } else {
        WriteFiles(installFolder / "Items", kFiles);
        for (int index = 0; index < kFiles; index++) {
            std::string leaf = "file" + std::to_string(index);
            std::string placed = installFolder / "Items" / leaf;
            std::string target = destination / leaf;
            engine.AddDeinstallTag(placed.c_str(), kTag);
            int32 record = journalled ? journal.NotePlaced(target) : -1;
            LibMove(placed.c_str(), destination.c_str());
            if (journalled)
                journal.ConfirmPlaced(record, target);
        }
    }
    if (journalled)
        journal.Finish();
    sync();
}

void Run(benchmark::State& state, bool journalled, bool oneItem)
{
    fs::path folder = BenchFolder();
    for (auto _ : state) {
        state.PauseTiming();
        TreeOps::Remove(folder / "run");
        sync();
        state.ResumeTiming();
        Install(folder / "run", journalled, oneItem);
    }
    TreeOps::Remove(folder);
    state.counters["files"] = kFiles;
}

void BM_FolderItem(benchmark::State& state)
{
    Run(state, state.range(0) != 0, true);
}

void BM_FileItems(benchmark::State& state)
{
    Run(state, state.range(0) != 0, false);
}

} // namespace

BENCHMARK(BM_FolderItem)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"journal"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_FileItems)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"journal"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
