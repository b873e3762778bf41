// Feeds arbitrary bytes to BMessage::Unflatten; whatever it accepts must flatten and read
// back as the same message, and the canonical bytes must be stable.
#include "Message.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BMessage message;
    if (message.Unflatten(reinterpret_cast<const char*>(data), ssize_t(size)) != B_OK)
        return 0;
    std::vector<uint8> flat;
    if (message.Flatten(&flat) != B_OK || ssize_t(flat.size()) != message.FlattenedSize())
        abort();
    BMessage again;
    if (again.Unflatten(flat) != B_OK || !(again == message) || again.Flatten() != flat)
        abort();
    static FILE* sink = fopen("/dev/null", "w");
    if (sink != nullptr)
        message.PrintToStream(sink);
    return 0;
}
