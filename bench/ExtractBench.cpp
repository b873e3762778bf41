// Extracting a 200 MB item from an installer executable: time, peak resident memory of
// the extracting process (which reads the archive itself) and the number of entries left
// in the temporary folder afterwards (must be 0).
#include "Configuration.h"
#include "LibAppResource.h"
#include "LibArchive.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// 200 MiB, 209,715,200 bytes: exactly 200 of the 1 MB pieces that WriteNoise and the installer
// builder use.
constexpr size_t kItemSize = 200u * 1024 * 1024;
constexpr int32 kItemId = config::kItemResourceBase;

// Names directly inside temp. With the error_code overload, a missing or unreadable folder gives
// an empty set instead of throwing.
std::set<std::string> TempListing(const fs::path& temp)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(temp, error))
        names.insert(entry.path().filename().string());
    return names;
}

// On Linux ru_maxrss counts kilobytes, so 204,800 reads as 200.0.
double PeakResidentMegabytes()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Forgets the peak so far, so that the setup does not count; false when not possible.
bool ResetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // good() is false when the file could not be opened or the write failed; flushing first makes
    // the write happen before that check.
    clear.flush();
    return clear.good();
}

// Writes size bytes of incompressible noise to path in 1 MB pieces.
void WriteNoise(const fs::path& path, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    // A fixed seed, so every run writes the same bytes.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (size_t done = 0; done < size; done += buffer.size()) {
        for (char& byte : buffer) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // Only the low byte of each 64-bit state is kept.
            byte = char(state);
        }
        // The last piece is cut to what remains; for kItemSize it is never cut, since the size is
        // a whole number of pieces.
        out.write(buffer.data(), std::streamsize(std::min(buffer.size(), size - done)));
    }
}

// An executable copy carrying the item, stored (zip level 0) and added in 1 MB pieces.
struct Installer {
    fs::path work;
    fs::path executable;
    bool ready = false;

    Installer()
    {
        const char* tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp.
        fs::path temp = tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
        // The process id keeps concurrent runs from sharing a folder.
        work = temp / ("extract-bench-" + std::to_string(getpid()));
        fs::create_directories(work / "item");
        WriteNoise(work / "item/Payload", kItemSize);
        const fs::path archive = work / "item.zip";
        // On an early return, ready stays false and the destructor still removes work.
        if (!LibZip(archive.c_str(), (work / "item/Payload").c_str(), 0))
            return;
        // Only the archive goes into the installer, so the loose payload is deleted to save disk
        // space.
        fs::remove(work / "item/Payload");
        executable = work / "installer";
        fs::copy_file("/proc/self/exe", executable);

        LibAppResource resources(executable.c_str(), B_READ_WRITE);
        std::ifstream in(archive, std::ios::binary);
        std::vector<char> buffer(1 << 20);
        off_t offset = 0;
        // read() fails on the final short piece, but gcount() still holds its bytes, so that piece
        // is stored too. The loop ends when a read brings nothing.
        while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0) {
            size_t count = size_t(in.gcount());
            // The first piece creates the named resource. Later pieces are written at the running
            // offset, so the second lands at 1,048,576.
            status_t status =
                offset == 0
                    ? resources.AddResource(B_RAW_TYPE, kItemId, buffer.data(), count, "Payload")
                    : resources.WriteResource(B_RAW_TYPE, kItemId, buffer.data(), offset, count);
            if (status != B_OK)
                return;
            offset += off_t(count);
        }
        // The installer counts as built only when the resources were written out.
        ready = resources.Sync() == B_OK;
        fs::remove(archive);
    }
    ~Installer()
    {
        // A cleanup failure is ignored instead of throwing from the destructor.
        std::error_code ignored;
        fs::remove_all(work, ignored);
    }
};

void BM_Extract200MBItem(benchmark::State& state)
{
    Installer installer;
    if (!installer.ready) {
        state.SkipWithError("could not build the installer copy");
        return;
    }
    // The folder that holds work; its listing shows what the extraction leaves behind.
    const fs::path temp = installer.work.parent_path();
    const fs::path destination = installer.work / "dest";
    fs::create_directories(destination);
    // Taken after setup, so the work folder itself is not counted as left over.
    const std::set<std::string> before = TempListing(temp);
    // Reset after the installer is built, so building it does not count; peak_reset records
    // whether the reset worked.
    const bool reset = ResetPeakResident();
    bool extracted = true;
    for (auto _ : state) {
        LibAppResource resources(installer.executable.c_str(), B_READ_ONLY);
        // The call comes first, so every iteration still extracts after a failure. Once false,
        // extracted stays false.
        extracted =
            resources.ExtractEntry(kItemId, (destination / "Payload").c_str(), true) && extracted;
        // Deleting the output is kept out of the timed region.
        state.PauseTiming();
        fs::remove(destination / "Payload");
        state.ResumeTiming();
    }
    if (!extracted)
        state.SkipWithError("extraction failed");
    std::set<std::string> after = TempListing(temp);
    double left = 0;
    // Counts only names that appear now but were absent before.
    for (const std::string& name : after)
        left += before.count(name) == 0 ? 1 : 0;
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
    state.counters["peak_reset"] = reset ? 1 : 0;
    state.counters["temp_entries_left"] = left;
    // Three iterations of 200 MiB report 629,145,600 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kItemSize));
}

BENCHMARK(BM_Extract200MBItem)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
