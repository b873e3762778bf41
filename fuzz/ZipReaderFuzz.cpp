// Feeds arbitrary bytes to the zip reader as an archive stored inside a file: it must
// refuse or read them without crashing, over-reading or allocating without bound. Inputs
// that open are listed and read whole through the reader, then unpacked into a private
// folder, which must hold everything written: nothing may land beside it.
#include "ZipReader.h"
#include "ZipUnpacker.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

std::string WorkFolder()
{
    const char* folder = getenv("TMPDIR");
    return std::string(folder != nullptr && folder[0] != '\0' ? folder : "/tmp") +
           "/zipreader-fuzz-" + std::to_string(getpid());
}

// The reader sees the input as a range of a larger file: every read must stay inside it.
ZipReader::ReadFunction ReadFrom(const uint8_t* data, size_t size)
{
    return [data, size](uint64 offset, void* buffer, size_t count) -> ssize_t {
        if (offset > size || count > size - offset)
            abort();
        std::memcpy(buffer, data + offset, count);
        return ssize_t(count);
    };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string work = WorkFolder();
    static const std::string into = work + "/into";

    ZipReader reader;
    if (reader.SetTo(ReadFrom(data, size), size) != B_OK)
        return 0;
    ZipEntryInfo entry;
    for (int32 entries = 0; reader.NextEntry(&entry) == B_OK; entries++) {
        if (reader.Position() > reader.Size())
            abort();
        const void* piece = nullptr;
        size_t length = 0;
        uint64 total = 0;
        while (reader.ReadData(&piece, &length) == B_OK && length > 0)
            total += length;
        (void)total;
    }

    std::error_code error;
    fs::remove_all(work, error);
    fs::create_directories(into, error);
    if (reader.SetTo(ReadFrom(data, size), size) == B_OK) {
        ZipUnpacker unpacker(into.c_str());
        unpacker.Unpack(reader);
    }
    for (const auto& child : fs::directory_iterator(work, error)) {
        if (child.path().filename() != "into")
            abort();
    }
    fs::remove_all(work, error);
    return 0;
}
