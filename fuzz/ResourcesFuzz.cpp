// Feeds arbitrary bytes to the resource reader as a file: it must refuse or read them
// without crashing, over-reading or allocating without bound. Inputs that open are
// enumerated and read whole, and now and then rewritten and read again.
#include "Resources.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

std::string TemporaryPath()
{
    const char* folder = getenv("TMPDIR");
    return std::string(folder != nullptr && folder[0] != '\0' ? folder : "/tmp") +
           "/resources-fuzz-" + std::to_string(getpid());
}

bool WriteInput(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = fwrite(data, 1, size, file) == size;
    return fclose(file) == 0 && ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = TemporaryPath();
    if (!WriteInput(path, data, size))
        return 0;
    bool rewrite = false;
    {
        BResources resources;
        if (resources.SetTo(path.c_str()) == B_OK) {
            std::vector<uint8> chunk(4096);
            for (int32 i = 0;; i++) {
                type_code type;
                int32 id;
                const char* name;
                size_t length;
                if (!resources.GetResourceInfo(i, &type, &id, &name, &length))
                    break;
                if (!resources.HasResource(type, id) ||
                    (name[0] != '\0' && !resources.HasResource(type, name)))
                    abort();
                if (length <= 65536) {
                    size_t found = 0;
                    status_t status = B_ERROR;
                    std::vector<uint8> whole = resources.FindResource(type, id, &found, &status);
                    if (status == B_OK && found != whole.size())
                        abort();
                }
                for (off_t offset = 0;; offset += off_t(chunk.size())) {
                    ssize_t done =
                        resources.ReadResource(type, id, chunk.data(), offset, chunk.size());
                    if (done <= 0)
                        break;
                }
            }
            // Rewriting costs a file replacement: do it for a share of the inputs only.
            rewrite = size > 0 && data[size - 1] % 8 == 0 && resources.CountResources() < 50;
            if (rewrite) {
                if (resources.AddResource(FourCC("RAWT"), 77, "fuzz", 4, "fuzz") != B_OK ||
                    resources.Sync() != B_OK)
                    abort();
            }
        }
    }
    if (rewrite) {
        BResources again(path.c_str());
        if (again.InitCheck() != B_OK || !again.HasResource(FourCC("RAWT"), 77))
            abort();
    }
    unlink(path.c_str());
    return 0;
}
