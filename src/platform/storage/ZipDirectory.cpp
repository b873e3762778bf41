#include "ZipDirectory.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

constexpr uint32 kEndSignature = 0x06054b50;
constexpr uint32 kEnd64Signature = 0x06064b50;
constexpr uint32 kLocator64Signature = 0x07064b50;
constexpr uint32 kCentralSignature = 0x02014b50;
constexpr size_t kEndSize = 22;
constexpr size_t kLocator64Size = 20;
constexpr size_t kEnd64Size = 56;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;
constexpr size_t kMaxComment = 65535;
// A directory larger than this is left to the archive reader (it reads it in any case).
constexpr uint64 kMaxDirectory = 512ull << 20;

uint16 Get16(const uint8* p)
{
    return uint16(p[0] | (p[1] << 8));
}

uint32 Get32(const uint8* p)
{
    return uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16) | (uint32(p[3]) << 24);
}

uint64 Get64(const uint8* p)
{
    return uint64(Get32(p)) | (uint64(Get32(p + 4)) << 32);
}

bool ReadAll(const ZipDirectory::ReadFunction& reader, uint64 offset, std::vector<uint8>* bytes)
{
    size_t done = 0;
    while (done < bytes->size()) {
        ssize_t count = reader(offset + done, bytes->data() + done, bytes->size() - done);
        if (count <= 0)
            return false;
        done += size_t(count);
    }
    return true;
}

// A key for an entry's name that is the same for names a reader takes for the same path:
// backslashes as slashes, without trailing slashes (the same key for different names only
// costs the second thread).
uint64 NameKey(const uint8* name, size_t length)
{
    while (length > 0 && (name[length - 1] == '/' || name[length - 1] == '\\'))
        length--;
    uint64 key = 14695981039346656037ull;
    for (size_t i = 0; i < length; i++) {
        key ^= name[i] == '\\' ? uint8('/') : name[i];
        key *= 1099511628211ull;
    }
    return key;
}

bool AnyRepeated(std::vector<uint64>* keys)
{
    std::sort(keys->begin(), keys->end());
    return std::adjacent_find(keys->begin(), keys->end()) != keys->end();
}

struct Stored {
    uint64 offset;
    uint64 length; // at least the local header and the compressed data
};

} // namespace

namespace
{

// Where the central directory lies: its entry count, size and offset, and how far data
// written before the archive (as by a stub) moves every offset.
struct Place {
    uint64 count = 0;
    uint64 size = 0;
    uint64 at = 0;
    uint64 shift = 0;
};

// Finds the end record (the last signature within the largest comment's reach; most
// archives carry no comment, so the last bytes are read alone first) and, where its
// fields are full, the Zip64 one. False when the archive makes no sense that way.
bool FindDirectory(const ZipDirectory::ReadFunction& reader, uint64 size, Place* place)
{
    uint64 tailSize = kEndSize;
    std::vector<uint8> tail(kEndSize, 0);
    if (!ReadAll(reader, size - tailSize, &tail))
        return false;
    if (Get32(tail.data()) != kEndSignature || Get16(&tail[20]) != 0) {
        tailSize = std::min<uint64>(size, kEndSize + kMaxComment);
        tail.assign(size_t(tailSize), 0);
        if (!ReadAll(reader, size - tailSize, &tail))
            return false;
    }
    size_t end = std::string::npos;
    for (size_t at = tail.size() - kEndSize + 1; at-- > 0;) {
        if (Get32(&tail[at]) == kEndSignature) {
            end = at;
            break;
        }
    }
    if (end == std::string::npos)
        return false;
    const uint64 endAt = size - tailSize + end;
    uint64 count = Get16(&tail[end + 10]);
    uint64 directorySize = Get32(&tail[end + 12]);
    uint64 directoryOffset = Get32(&tail[end + 16]);
    uint64 recordAt = endAt; // where the directory ends
    if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
        if (endAt < kLocator64Size)
            return false;
        std::vector<uint8> locator(kLocator64Size);
        if (!ReadAll(reader, endAt - kLocator64Size, &locator) ||
            Get32(locator.data()) != kLocator64Signature)
            return false;
        uint64 end64 = Get64(&locator[8]);
        std::vector<uint8> record(kEnd64Size);
        if (end64 > size - kEnd64Size || !ReadAll(reader, end64, &record) ||
            Get32(record.data()) != kEnd64Signature)
            return false;
        count = Get64(&record[32]);
        directorySize = Get64(&record[40]);
        directoryOffset = Get64(&record[48]);
        recordAt = end64;
    }
    if (directorySize > kMaxDirectory || directorySize > recordAt ||
        count > directorySize / kCentralSize)
        return false;
    const uint64 directoryAt = recordAt - directorySize;
    if (directoryOffset > directoryAt)
        return false;
    *place = Place{count, directorySize, directoryAt, directoryAt - directoryOffset};
    return true;
}

// One central directory header at *at, its Zip64 sizes and offset applied.
struct Header {
    uint64 compressed = 0;
    uint64 uncompressed = 0;
    uint64 local = 0;
    const uint8* name = nullptr;
    size_t nameLength = 0;
};

bool ReadHeader(const std::vector<uint8>& directory, size_t* at, Header* parsed)
{
    if (directory.size() - *at < kCentralSize || Get32(&directory[*at]) != kCentralSignature)
        return false;
    const uint8* header = &directory[*at];
    parsed->compressed = Get32(header + 20);
    parsed->uncompressed = Get32(header + 24);
    parsed->nameLength = Get16(header + 28);
    const size_t extraLength = Get16(header + 30);
    const size_t commentLength = Get16(header + 32);
    parsed->local = Get32(header + 42);
    parsed->name = header + kCentralSize;
    if (directory.size() - *at - kCentralSize < parsed->nameLength + extraLength + commentLength)
        return false;
    // Sizes and offsets too large for their fields are in the Zip64 extra field, in this
    // order, each only when its field is full.
    const uint8* extra = header + kCentralSize + parsed->nameLength;
    for (size_t field = 0; field + 4 <= extraLength;) {
        uint16 id = Get16(extra + field);
        size_t length = Get16(extra + field + 2);
        if (field + 4 + length > extraLength)
            break;
        if (id == 0x0001) {
            const uint8* value = extra + field + 4;
            size_t left = length;
            for (uint64* wide : {&parsed->uncompressed, &parsed->compressed, &parsed->local}) {
                if (*wide != 0xFFFFFFFF)
                    continue;
                if (left < 8)
                    break;
                *wide = Get64(value);
                value += 8;
                left -= 8;
            }
        }
        field += 4 + length;
    }
    *at += kCentralSize + parsed->nameLength + extraLength + commentLength;
    return true;
}

bool Overlapping(std::vector<Stored>* stored)
{
    std::sort(stored->begin(), stored->end(),
              [](const Stored& a, const Stored& b) { return a.offset < b.offset; });
    for (size_t index = 1; index < stored->size(); index++) {
        const Stored& before = (*stored)[index - 1];
        uint64 beforeEnd = 0;
        if (__builtin_add_overflow(before.offset, before.length, &beforeEnd) ||
            beforeEnd > (*stored)[index].offset)
            return true;
    }
    return false;
}

uint64 AddCapped(uint64 total, uint64 more)
{
    return __builtin_add_overflow(total, more, &total) ? UINT64_MAX : total;
}

} // namespace

status_t ZipDirectory::Read(const ReadFunction& reader, uint64 size)
{
    *this = ZipDirectory();
    Place place;
    if (!reader || size < kEndSize || !FindDirectory(reader, size, &place))
        return B_OK;
    std::vector<uint8> directory(static_cast<size_t>(place.size));
    if (!ReadAll(reader, place.at, &directory))
        return B_OK;
    std::vector<Stored> stored;
    stored.reserve(size_t(place.count));
    std::vector<uint64> keys;
    keys.reserve(size_t(place.count));
    uint64 declared = 0, names = 0, allocated = 0;
    size_t at = 0;
    for (uint64 index = 0; index < place.count; index++) {
        Header header;
        if (!ReadHeader(directory, &at, &header))
            return B_OK;
        declared = AddCapped(declared, header.uncompressed);
        const bool folder = header.nameLength > 0 && header.name[header.nameLength - 1] == '/';
        uint64 blocks = folder ? 1
                               : header.uncompressed / kBlockSize +
                                     (header.uncompressed % kBlockSize != 0);
        allocated = blocks > UINT64_MAX / kBlockSize ? UINT64_MAX
                                                     : AddCapped(allocated, blocks * kBlockSize);
        names += header.nameLength;
        keys.push_back(NameKey(header.name, header.nameLength));
        stored.push_back({header.local + place.shift, kLocalSize + header.compressed});
    }
    if (Overlapping(&stored)) {
        fError = "is damaged: entries of its directory share stored data";
        return B_BAD_DATA;
    }
    fKnown = true;
    fRepeatedNames = AnyRepeated(&keys);
    fEntries = place.count;
    fDeclared = declared;
    fNameBytes = names;
    fAllocated = allocated;
    return B_OK;
}
