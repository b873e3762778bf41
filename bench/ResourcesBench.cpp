// Resource access costs: finding one resource in an executable that holds 100, and
// writing a 50 MB resource in 1024-byte chunks the way archives are stored.
#include "Resources.h"
#include "TypeConstants.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// TMPDIR when it is set and non-empty, else /tmp.
std::string TempFolder()
{
    const char* folder = getenv("TMPDIR");
    return folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
}

// A copy of this benchmark's own executable, removed when done.
struct ExecutableCopy {
    ExecutableCopy()
    {
        // The process id keeps parallel runs from overwriting one copy.
        path = TempFolder() + "/resources-bench-" + std::to_string(getpid());
        FILE* in = fopen("/proc/self/exe", "rb");
        FILE* out = fopen(path.c_str(), "wb");
        std::vector<char> buffer(1 << 16);
        size_t done;
        // Copies in 64 KB blocks; if either file fails to open, nothing is copied.
        while (in != nullptr && out != nullptr &&
               (done = fread(buffer.data(), 1, buffer.size(), in)) > 0)
            fwrite(buffer.data(), 1, done, out);
        if (in != nullptr)
            fclose(in);
        if (out != nullptr)
            fclose(out);
    }
    // Removes the copy even when a benchmark stops with an error.
    ~ExecutableCopy() { unlink(path.c_str()); }
    std::string path;
};

void BM_OpenAndFindOneOf100(benchmark::State& state)
{
    ExecutableCopy copy;
    {
        // Written in its own scope, so this writer is closed before timing starts.
        BResources resources(copy.path.c_str());
        // 4096 bytes each, the size the timed loop checks for.
        std::vector<uint8> data(4096, 0x5A);
        for (int32 i = 0; i < 100; i++) {
            std::string name = "item-" + std::to_string(i);
            resources.AddResource(B_RAW_TYPE, 2100 + i, data.data(), data.size(), name.c_str());
        }
        if (resources.Sync() != B_OK)
            state.SkipWithError("could not write the resources");
    }
    for (auto _ : state) {
        // Each iteration times opening the file as well as the lookup.
        BResources resources(copy.path.c_str());
        size_t size = 0;
        // 2177 is the 78th of the ids 2100 to 2199.
        std::vector<uint8> found = resources.FindResource(B_RAW_TYPE, 2177, &size);
        benchmark::DoNotOptimize(found.data());
        if (size != 4096)
            state.SkipWithError("resource not found");
    }
}
BENCHMARK(BM_OpenAndFindOneOf100)->Unit(benchmark::kMicrosecond);

void BM_FindOneOf100InOpenFile(benchmark::State& state)
{
    ExecutableCopy copy;
    // Opened once, so only the lookup is timed.
    BResources resources(copy.path.c_str());
    std::vector<uint8> data(4096, 0x5A);
    for (int32 i = 0; i < 100; i++)
        resources.AddResource(B_RAW_TYPE, 2100 + i, data.data(), data.size(), "item");
    resources.Sync();
    int32 id = 0;
    for (auto _ : state) {
        bool found = resources.GetResourceInfo(B_RAW_TYPE, 2100 + id, nullptr, nullptr);
        benchmark::DoNotOptimize(found);
        // Steps of 37, which shares no factor with 100, so id visits all 100 values before
        // repeating: 0, 37, 74, 11, and so on.
        id = (id + 37) % 100;
    }
}
BENCHMARK(BM_FindOneOf100InOpenFile);

void BM_WriteResourceInChunks(benchmark::State& state)
{
    // Arg 50 gives 52,428,800 bytes.
    const size_t total = size_t(state.range(0)) * 1024 * 1024;
    std::vector<uint8> chunk(1024, 0xA5);
    ExecutableCopy copy;
    for (auto _ : state) {
        BResources resources(copy.path.c_str());
        resources.AddResource(B_RAW_TYPE, 2100, chunk.data(), chunk.size(), "archive");
        // With 50 MB, the chunk at 0 plus 51,199 writes at 1024, 2048 and so on make 51,200
        // chunks.
        for (size_t at = 1024; at < total; at += 1024)
            resources.WriteResource(B_RAW_TYPE, 2100, chunk.data(), off_t(at), 1024);
        if (resources.Sync() != B_OK)
            state.SkipWithError("could not write the resource");
    }
    // Three iterations of 50 MB report 157,286,400 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total));
}
BENCHMARK(BM_WriteResourceInChunks)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
