// What the installation journal costs: 20,000 small files (1 KB) written, tagged and
// placed, with and without the journal. "FolderItem" is one item holding them all (a
// handful of journal records), "FileItems" 20,000 items of one file each, journalled as
// the installer does (an unpacking and a placing record per item, each confirmed: the
// worst case). The files are written where VELQUOR_BENCH_DIR
// points (default /var/tmp), so that flushing means a real disk; the platform's own
// data goes there too. Run by hand; the ratio of the pairs is the journal's cost.
#include "InstallConfig.h"
#include "InstallJournal.h"
#include "LibFile.h"
#include "TreeOps.h"

#include <benchmark/benchmark.h>

#include <chrono>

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
// tagged and moved to the destination, journalled or not. Answers the time spent in
// the journal's own calls, in seconds.
double Install(const fs::path& root, bool journalled, bool oneItem)
{
    double inJournal = 0;
    auto timed = [&inJournal](auto&& call) {
        auto start = std::chrono::steady_clock::now();
        call();
        inJournal +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    fs::path installFolder = root / "Install";
    fs::path destination = root / "Destination";
    fs::create_directories(installFolder);
    fs::create_directories(destination);
    InstallConfig engine;
    InstallJournal journal;
    if (journalled)
        timed([&] { journal.Begin(installFolder, "Bench", "1.0", kTag, "id"); });
    if (oneItem) {
        WriteFiles(installFolder / "Item", kFiles);
        engine.AddDeinstallTag((installFolder / "Item").c_str(), kTag);
        std::string target = destination / "Item";
        int32 record = -1;
        if (journalled)
            timed([&] { record = journal.NotePlaced(target); });
        LibMove((installFolder / "Item").c_str(), destination.c_str());
        if (journalled)
            timed([&] { journal.ConfirmPlaced(record, target); });
    } else {
        WriteFiles(installFolder / "Items", kFiles);
        for (int index = 0; index < kFiles; index++) {
            std::string leaf = "file" + std::to_string(index);
            std::string placed = installFolder / "Items" / leaf;
            std::string target = destination / leaf;
            int32 record = -1;
            if (journalled)
                timed([&] {
                    journal.Confirm(journal.Note({"unpack", placed + ".unpacking", placed}));
                });
            engine.AddDeinstallTag(placed.c_str(), kTag);
            if (journalled)
                timed([&] { record = journal.NotePlaced(target, placed); });
            LibMove(placed.c_str(), destination.c_str());
            if (journalled)
                timed([&] { journal.ConfirmPlaced(record, target); });
        }
    }
    if (journalled)
        timed([&] { journal.Finish(); });
    sync();
    return inJournal;
}

void Run(benchmark::State& state, bool journalled, bool oneItem)
{
    fs::path folder = BenchFolder();
    double inJournal = 0;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TreeOps::Remove(folder / "run");
        sync();
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        inJournal += Install(folder / "run", journalled, oneItem);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    TreeOps::Remove(folder);
    state.counters["files"] = kFiles;
    // The share of the run spent in the journal's own calls.
    state.counters["journal_ms"] = inJournal * 1000 / double(state.iterations());
    state.counters["journal_share_pct"] = total > 0 ? 100 * inJournal / total : 0;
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
    ->Iterations(1);
BENCHMARK(BM_FileItems)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"journal"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
