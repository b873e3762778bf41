/*
 * Every typed reader goes through one helper. It opens the executable's resources when none were
 * given, checks the stored length against the expected size, and reads the bytes. The wrappers
 * then decode those bytes as little-endian whatever the host order. Texts are read into a scratch
 * buffer, so the caller's buffer is written only on success.
 */
#include "LibFindResource.h"

#include "ProcessFacts.h"
#include "Resources.h"
#include "TypeConstants.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace
{

// Reads exactly size bytes of a resource of that type and id; for texts (exact false)
// up to size bytes, answering the count read.
bool ReadValue(const BResources* given, type_code type, int32 id, void* buffer, size_t size,
               bool exact, size_t* count = nullptr)
{
    // Holds the executable's resources when the caller gave none, and closes them when the helper
    // returns.
    std::unique_ptr<BResources> own;
    const BResources* resources = given;
    if (resources == nullptr) {
        std::string executable;
        if (GetExecutablePath(&executable) != B_OK)
            return false;
        own = std::make_unique<BResources>(executable.c_str());
        resources = own.get();
    }
    if (resources->InitCheck() != B_OK)
        return false;
    size_t length = 0;
    if (!resources->GetResourceInfo(type, id, nullptr, &length))
        return false;
    // Numeric types must match exactly: a 2-byte resource asked for as 'LONG' is refused, not
    // padded.
    if (exact && length != size)
        return false;
    // For texts, a 100-byte resource read with a size of 64 yields 64 bytes. A zero-length
    // resource reads nothing and still succeeds.
    size_t wanted = exact ? size : std::min(length, size);
    ssize_t read = wanted == 0 ? 0 : resources->ReadResource(type, id, buffer, 0, wanted);
    if (read < 0 || size_t(read) != wanted)
        return false;
    if (count != nullptr)
        *count = wanted;
    return true;
}

uint32 LE32(const uint8* bytes)
{
    return uint32(bytes[0]) | uint32(bytes[1]) << 8 | uint32(bytes[2]) << 16 |
           uint32(bytes[3]) << 24;
}

float LEFloat(const uint8* bytes)
{
    uint32 bits = LE32(bytes);
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

} // namespace

bool LibFindStringResource(int32 id, char* buffer, size_t size, const BResources* resources)
{
    if (buffer == nullptr || size == 0)
        return false;
    std::unique_ptr<char[]> text(new char[size]);
    size_t count = 0;
    // One byte of size is held back for the terminator.
    if (!ReadValue(resources, B_STRING_TYPE, id, text.get(), size - 1, false, &count))
        return false;
    // strnlen stops at an embedded NUL, so a text holding a NUL in the middle is cut there.
    size_t length = strnlen(text.get(), count);
    memcpy(buffer, text.get(), length);
    buffer[length] = '\0';
    return true;
}

bool LibFindLongResource(int32 id, int32& value, const BResources* resources)
{
    uint8 bytes[4];
    if (!ReadValue(resources, B_INT32_TYPE, id, bytes, sizeof(bytes), true))
        return false;
    // The bytes 01 00 00 00 give 1 on any host.
    value = int32(LE32(bytes));
    return true;
}

bool LibFindShortResource(int32 id, int16& value, const BResources* resources)
{
    uint8 bytes[2];
    if (!ReadValue(resources, B_INT16_TYPE, id, bytes, sizeof(bytes), true))
        return false;
    value = int16(uint16(bytes[0]) | uint16(bytes[1]) << 8);
    return true;
}

bool LibFindBoolResource(int32 id, bool& value, const BResources* resources)
{
    uint8 byte = 0;
    if (!ReadValue(resources, B_BOOL_TYPE, id, &byte, 1, true))
        return false;
    value = byte != 0;
    return true;
}

bool LibFindRGBResource(int32 id, rgb_color& value, const BResources* resources)
{
    uint8 bytes[4];
    if (!ReadValue(resources, B_RGB_COLOR_TYPE, id, bytes, sizeof(bytes), true))
        return false;
    value = rgb_color{bytes[0], bytes[1], bytes[2], bytes[3]};
    return true;
}

bool LibFindRectResource(int32 id, BRect& value, const BResources* resources)
{
    uint8 bytes[16];
    if (!ReadValue(resources, B_RECT_TYPE, id, bytes, sizeof(bytes), true))
        return false;
    // Each float is assembled as a little-endian 32-bit pattern and copied bit for bit, with no
    // numeric conversion.
    value = BRect(LEFloat(bytes), LEFloat(bytes + 4), LEFloat(bytes + 8), LEFloat(bytes + 12));
    return true;
}
