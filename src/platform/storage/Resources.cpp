#include "Resources.h"

#include "Environment.h"
#include "SystemCalls.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

// Layout constants of the resource section; offsets are relative to its start.
constexpr uint32 kMagic = 0x444F1000;
constexpr uint32 kSwappedMagic = 0x00104F44;
constexpr uint32 kHeaderSize = 0x44;
constexpr uint32 kIndexHeaderSize = 132;
constexpr uint32 kIndexEntrySize = 12;
constexpr uint32 kIndexAlignment = 0x600;
constexpr uint32 kUnknownSize = 0x168;
constexpr uint32 kInfoOffsetField = 0xBC;
constexpr uint32 kInfoSizeField = 0xC0;
constexpr uint32 kFirstEntry = 0xC8;
constexpr uint32 kTableEndSize = 8;
constexpr uint32 kPattern[3] = {0xFFFFFFFF, 0x000003E9, 0x00000000};
constexpr uint64 kMaxElfAlignment = 10 * 1024 * 1024;
constexpr size_t kCopyChunk = 1024 * 1024;

uint32 IndexSectionSize(uint32 count)
{
    uint32 size = kIndexHeaderSize + kIndexEntrySize * count;
    return (size + kIndexAlignment - 1) / kIndexAlignment * kIndexAlignment;
}

uint32 PatternAt(uint64 offset)
{
    return kPattern[(offset / 4) % 3];
}

uint16 Load16(const uint8* p)
{
    return uint16(p[0] | (p[1] << 8));
}

uint32 Load32(const uint8* p)
{
    return uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16) | (uint32(p[3]) << 24);
}

uint64 Load64(const uint8* p)
{
    return uint64(Load32(p)) | (uint64(Load32(p + 4)) << 32);
}

void Store16(uint8* p, uint16 value)
{
    p[0] = uint8(value);
    p[1] = uint8(value >> 8);
}

void Store32(uint8* p, uint32 value)
{
    for (int i = 0; i < 4; i++)
        p[i] = uint8(value >> (8 * i));
}

void Append32(std::vector<uint8>& out, uint32 value)
{
    uint8 bytes[4];
    Store32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

// Sum of the bytes read as big-endian 32-bit groups; a short last group is read as a
// number of its own length.
uint32 InfoChecksum(const uint8* data, size_t size)
{
    uint32 sum = 0;
    size_t i = 0;
    for (; i + 4 <= size; i += 4)
        sum += (uint32(data[i]) << 24) | (uint32(data[i + 1]) << 16) | (uint32(data[i + 2]) << 8) |
               uint32(data[i + 3]);
    uint32 rest = 0;
    for (; i < size; i++)
        rest = (rest << 8) | data[i];
    return sum + rest;
}

status_t ReadAt(int fd, void* buffer, size_t size, uint64 offset)
{
    size_t done = 0;
    status_t status = SystemCalls::ReadFullAt(fd, buffer, size, off_t(offset), &done);
    if (status == B_OK && done < size)
        return B_IO_ERROR; // the file shrank under us
    return status;
}

status_t WriteAt(int fd, const void* buffer, size_t size, uint64 offset)
{
    return SystemCalls::WriteFullAt(fd, buffer, size, off_t(offset));
}

// Sequential writer with a large buffer, so that small pieces cost no system call each.
class FileWriter
{
public:
    explicit FileWriter(int fd, uint64 position = 0) : fFd(fd), fPosition(position)
    {
        fBuffer.reserve(kCopyChunk);
    }

    status_t Write(const void* data, size_t size)
    {
        const uint8* in = static_cast<const uint8*>(data);
        while (size > 0 && fStatus == B_OK) {
            if (fBuffer.empty() && size >= kCopyChunk) {
                // Whole blocks go to the file without a copy into the buffer.
                const size_t part = size / kCopyChunk * kCopyChunk;
                fStatus = WriteAt(fFd, in, part, fPosition);
                fPosition += part;
                in += part;
                size -= part;
                continue;
            }
            size_t room = kCopyChunk - fBuffer.size();
            size_t part = std::min(room, size);
            fBuffer.insert(fBuffer.end(), in, in + part);
            in += part;
            size -= part;
            if (fBuffer.size() == kCopyChunk)
                Flush();
        }
        return fStatus;
    }

    status_t Zeros(uint64 count)
    {
        static const uint8 kZeros[4096] = {};
        while (count > 0 && fStatus == B_OK) {
            size_t part = size_t(std::min<uint64>(count, sizeof(kZeros)));
            Write(kZeros, part);
            count -= part;
        }
        return fStatus;
    }

    // Copies size bytes of another file from offset.
    status_t Copy(int fromFd, uint64 offset, uint64 size)
    {
        std::vector<uint8> chunk(size_t(std::min<uint64>(size, kCopyChunk)));
        while (size > 0 && fStatus == B_OK) {
            size_t part = size_t(std::min<uint64>(size, chunk.size()));
            status_t status = ReadAt(fromFd, chunk.data(), part, offset);
            if (status != B_OK)
                return fStatus = status;
            Write(chunk.data(), part);
            offset += part;
            size -= part;
        }
        return fStatus;
    }

    status_t Flush()
    {
        if (fStatus == B_OK && !fBuffer.empty()) {
            fStatus = WriteAt(fFd, fBuffer.data(), fBuffer.size(), fPosition);
            fPosition += fBuffer.size();
        }
        fBuffer.clear();
        return fStatus;
    }

    // Reads bytes written before (position + size at most Position()).
    status_t ReadBack(uint64 position, void* data, size_t size)
    {
        if (position + size > Position())
            return B_BAD_VALUE;
        if (Flush() != B_OK)
            return fStatus;
        return ReadAt(fFd, static_cast<uint8*>(data), size, position);
    }

    // Offset in the file of the next byte written (meaningful while Status() is B_OK).
    uint64 Position() const { return fPosition + fBuffer.size(); }
    status_t Status() const { return fStatus; }

    // Overwrites bytes written before (position + size at most Position()): the part
    // still in the buffer is changed there, the rest on disk.
    status_t Patch(uint64 position, const void* data, size_t size)
    {
        if (fStatus != B_OK)
            return fStatus;
        if (position + size > Position())
            return B_BAD_VALUE;
        const uint8* in = static_cast<const uint8*>(data);
        if (position < fPosition) {
            const size_t onDisk = size_t(std::min<uint64>(size, fPosition - position));
            status_t status = WriteAt(fFd, in, onDisk, position);
            if (status != B_OK)
                return fStatus = status;
            in += onDisk;
            size -= onDisk;
            position += onDisk;
        }
        if (size > 0)
            std::memcpy(fBuffer.data() + (position - fPosition), in, size);
        return B_OK;
    }

private:
    int fFd;
    uint64 fPosition = 0;
    std::vector<uint8> fBuffer;
    status_t fStatus = B_OK;
};

// The sink a streamed resource is written through: the file writer, with offsets counted
// from the resource's start and a limit where the section's 32-bit offsets end.
class SectionSink : public BResourceSink
{
public:
    SectionSink(FileWriter& writer, uint64 limit)
        : fWriter(writer), fStart(writer.Position()), fLimit(limit)
    {
    }

    status_t Write(const void* data, size_t size) override
    {
        if (size > fLimit - std::min(fLimit, Position()))
            return B_BAD_VALUE;
        return fWriter.Write(data, size);
    }

    status_t WriteAt(uint64 offset, const void* data, size_t size) override
    {
        if (offset > Position() || size > Position() - offset)
            return B_BAD_VALUE;
        return fWriter.Patch(fStart + offset, data, size);
    }

    uint64 Position() const override { return fWriter.Position() - fStart; }

    status_t ReadAt(uint64 offset, void* data, size_t size) override
    {
        if (offset > Position() || size > Position() - offset)
            return B_BAD_VALUE;
        return fWriter.ReadBack(fStart + offset, data, size);
    }

private:
    FileWriter& fWriter;
    uint64 fStart;
    uint64 fLimit; // bytes this resource may hold
};

// Copies the extended attributes of one file to another; attributes outside the user
// namespace are copied when permitted, user attributes must arrive.
status_t CopyAttributes(int fromFd, int toFd)
{
    std::vector<std::string> names;
    if (SystemCalls::ListAttributes(fromFd, &names) != B_OK)
        return B_OK; // no attribute support on this file system
    std::vector<uint8> value;
    for (const std::string& name : names) {
        bool required = name.compare(0, 5, "user.") == 0;
        status_t status = SystemCalls::GetAttribute(fromFd, name.c_str(), &value);
        if (status == B_OK)
            status = SystemCalls::SetAttribute(toFd, name.c_str(), value.data(), value.size());
        if (status != B_OK && required)
            return SystemCalls::PlainStatus(status);
    }
    return B_OK;
}

// A resource's data as the index section places it, relative to the section start.
struct IndexEntry {
    uint64 offset;
    uint64 size;
};

// A resource's type, id and name as the info table gives them.
struct InfoEntry {
    bool seen = false;
    type_code type = 0;
    int32 id = 0;
    std::string name;
};

// The index section's entries, which run until a group that equals the filler pattern at
// its position; false when one lies beyond the available bytes.
bool ReadIndexEntries(const std::vector<uint8>& index, uint32 indexSize, uint64 available,
                      std::vector<IndexEntry>* entries)
{
    auto word = [&](uint32 sectionOffset) { return Load32(&index[sectionOffset - kHeaderSize]); };
    for (uint32 at = kFirstEntry; at + kIndexEntrySize <= kHeaderSize + indexSize;
         at += kIndexEntrySize) {
        uint32 offset = word(at), size = word(at + 4), pad = word(at + 8);
        if (offset == PatternAt(at) && size == PatternAt(at + 4) && pad == PatternAt(at + 8))
            break;
        if (uint64(offset) + size > available)
            return false;
        entries->push_back({offset, size});
    }
    return true;
}

// The section header's magic, count and layout; *indexSize is the index section's size.
status_t CheckSectionHeader(const uint8* header, uint32* indexSize)
{
    uint32 magic = Load32(header);
    if (magic == kSwappedMagic)
        return B_UNSUPPORTED;
    if (magic != kMagic)
        return B_BAD_DATA;
    uint32 count = Load32(header + 4);
    if (count > uint32(BResources::kMaxResourceCount))
        return B_BAD_DATA;
    *indexSize = IndexSectionSize(count);
    if (Load32(header + 8) != kHeaderSize || Load32(header + 12) != kHeaderSize + *indexSize)
        return B_BAD_DATA;
    return B_OK;
}

// An info table may end in a checksum and a zero word: *length is cut before them, and
// false when the checksum does not match.
bool CheckTableEnd(const std::vector<uint8>& table, size_t* length)
{
    if (*length < kTableEndSize || Load32(&table[*length - 4]) != 0)
        return true;
    *length -= kTableEndSize;
    return Load32(&table[*length]) == InfoChecksum(table.data(), *length);
}

// The index section's fixed words, and where its info table is and how large; false when
// they are not the format's.
bool ReadIndexWords(const std::vector<uint8>& index, uint32 indexSize, uint64* infoOffset,
                    uint64* infoSize)
{
    auto word = [&](uint32 sectionOffset) { return Load32(&index[sectionOffset - kHeaderSize]); };
    if (word(0x44) != kHeaderSize || word(0x48) != indexSize ||
        word(0x50) != kHeaderSize + indexSize || word(0x54) != kUnknownSize)
        return false;
    *infoOffset = word(kInfoOffsetField);
    *infoSize = word(kInfoSizeField);
    return *infoSize <= BResources::kMaxInfoTableSize;
}

// Whether eight 0xFF bytes, the end of a type block, start at pos.
bool SeparatorAt(const std::vector<uint8>& table, size_t length, size_t pos)
{
    if (length - pos < 8)
        return false;
    for (size_t i = 0; i < 8; i++) {
        if (table[pos + i] != 0xFF)
            return false;
    }
    return true;
}

// Reads one type block's entries (id, 1-based index, name size, name) up to and past its
// separator; pos moves past it.
status_t ParseTypeBlock(const std::vector<uint8>& table, size_t length, size_t* pos,
                        std::vector<InfoEntry>* infos)
{
    if (length - *pos < 4)
        return B_BAD_DATA;
    type_code type = Load32(&table[*pos]);
    *pos += 4;
    while (true) {
        if (*pos == length)
            return B_BAD_DATA; // a block without its separator
        if (SeparatorAt(table, length, *pos)) {
            *pos += 8;
            return B_OK;
        }
        if (length - *pos < 10)
            return B_BAD_DATA;
        int32 id = int32(Load32(&table[*pos]));
        int32 number = int32(Load32(&table[*pos + 4]));
        uint16 nameSize = Load16(&table[*pos + 8]);
        *pos += 10;
        if (length - *pos < nameSize)
            return B_BAD_DATA;
        const char* name = reinterpret_cast<const char*>(&table[*pos]);
        *pos += nameSize;
        if (number < 1 || size_t(number) > infos->size())
            continue; // entries naming no resource are ignored
        InfoEntry& info = (*infos)[size_t(number) - 1];
        if (info.seen)
            return B_BAD_DATA;
        info.seen = true;
        info.type = type;
        info.id = id;
        info.name.assign(name, strnlen(name, nameSize));
    }
}

// The info table's type blocks, each a type, its entries and a separator.
status_t ParseInfoTable(const std::vector<uint8>& table, size_t length,
                        std::vector<InfoEntry>* infos)
{
    size_t pos = 0;
    while (pos < length) {
        if (SeparatorAt(table, length, pos)) {
            pos += 8;
            continue;
        }
        status_t status = ParseTypeBlock(table, length, &pos, infos);
        if (status != B_OK)
            return status;
    }
    return B_OK;
}

// The extent of an ELF image in an open file: the largest end of its headers, tables,
// program segments and sections (each checked to lie inside the file), and where
// resources start after it. One use per object.
class ElfExtent
{
public:
    ElfExtent(int fd, uint64 fileSize) : fFd(fd), fFileSize(fileSize) {}

    status_t Read(uint64* elfEnd, uint64* start)
    {
        status_t status = ReadHeader();
        if (status == B_OK)
            status = ReadExtendedCounts();
        if (status == B_OK)
            status = AddSegments();
        if (status == B_OK)
            status = AddSections();
        if (status != B_OK)
            return status;
        // 64-bit files use a fixed small alignment to avoid huge padding.
        uint64 alignment = fIs64 ? 8 : std::max<uint64>(32, fLargestAlign);
        if (alignment > kMaxElfAlignment)
            return B_BAD_DATA;
        *elfEnd = fEnd;
        *start = (fEnd + alignment - 1) / alignment * alignment;
        return B_OK;
    }

private:
    status_t ReadHeader()
    {
        uint8 header[64] = {};
        if (fFileSize < 52)
            return B_BAD_DATA;
        status_t status = ReadAt(fFd, header, size_t(std::min<uint64>(fFileSize, 64)), 0);
        if (status != B_OK)
            return status;
        if (header[5] == 2)
            return B_UNSUPPORTED; // big-endian
        if (header[5] != 1 || (header[4] != 1 && header[4] != 2))
            return B_BAD_DATA;
        fIs64 = header[4] == 2;
        if (fIs64 && fFileSize < 64)
            return B_BAD_DATA;
        const uint8* at = header + (fIs64 ? 0x20 : 0x1C);
        fPhOffset = fIs64 ? Load64(at) : Load32(at);
        fShOffset = fIs64 ? Load64(at + 8) : Load32(at + 4);
        at = header + (fIs64 ? 0x34 : 0x28);
        fEhSize = Load16(at);
        fPhEntrySize = Load16(at + 2);
        fPhCount = Load16(at + 4);
        fShEntrySize = Load16(at + 6);
        fShCount = Load16(at + 8);
        // A header that claims to be shorter than its own fields would lose them when the
        // image is copied on a rewrite.
        if (fEhSize < (fIs64 ? 64u : 52u) || fEhSize > fFileSize)
            return B_BAD_DATA;
        fEnd = fEhSize;
        fPhMinimum = fIs64 ? 56 : 32;
        fShMinimum = fIs64 ? 64 : 40;
        return B_OK;
    }

    // Extended counts live in the first section header.
    status_t ReadExtendedCounts()
    {
        if (fShOffset == 0 || (fShCount != 0 && fPhCount != 0xFFFF))
            return B_OK;
        uint8 first[64];
        if (fShEntrySize < fShMinimum || fShOffset > fFileSize ||
            fFileSize - fShOffset < fShMinimum)
            return B_BAD_DATA;
        status_t status = ReadAt(fFd, first, fShMinimum, fShOffset);
        if (status != B_OK)
            return status;
        if (fShCount == 0)
            fShCount = fIs64 ? uint32(std::min<uint64>(Load64(first + 32), UINT32_MAX))
                             : Load32(first + 20);
        if (fPhCount == 0xFFFF)
            fPhCount = Load32(first + (fIs64 ? 44 : 28));
        return B_OK;
    }

    // Adds an [offset, offset + size) range that must lie inside the file.
    status_t Extend(uint64 offset, uint64 size)
    {
        if (offset > fFileSize || size > fFileSize - offset)
            return B_BAD_DATA;
        fEnd = std::max(fEnd, offset + size);
        return B_OK;
    }

    // Bounds-checks a table (which must lie inside the file) and reads its entries in
    // large blocks.
    template <typename Visit>
    status_t ForEachEntry(uint64 offset, uint64 count, uint32 entrySize, uint32 minimum,
                          Visit&& visit)
    {
        if (count > 0 && entrySize < minimum)
            return B_BAD_DATA;
        status_t status = Extend(offset, count * entrySize);
        if (status != B_OK || count == 0)
            return status;
        if (count > (fFileSize - offset) / entrySize)
            return B_BAD_DATA;
        const uint64 perBlock = std::max<uint64>(1, 65536 / entrySize);
        std::vector<uint8> block;
        for (uint64 first = 0; first < count; first += perBlock) {
            uint64 inBlock = std::min(perBlock, count - first);
            block.resize(size_t(inBlock * entrySize));
            status = ReadAt(fFd, block.data(), block.size(), offset + first * entrySize);
            for (uint64 i = 0; status == B_OK && i < inBlock; i++)
                status = visit(block.data() + i * entrySize);
            if (status != B_OK)
                return status;
        }
        return B_OK;
    }

    status_t AddSegments()
    {
        if (fPhOffset == 0)
            return B_OK;
        return ForEachEntry(
            fPhOffset, fPhCount, fPhEntrySize, fPhMinimum, [&](const uint8* p) -> status_t {
                uint32 type = Load32(p);
                uint64 offset = fIs64 ? Load64(p + 8) : Load32(p + 4);
                uint64 size = fIs64 ? Load64(p + 32) : Load32(p + 16);
                uint64 align = fIs64 ? Load64(p + 48) : Load32(p + 28);
                fLargestAlign = std::max(fLargestAlign, align);
                return type == 0 /* PT_NULL */ ? status_t(B_OK) : Extend(offset, size);
            });
    }

    status_t AddSections()
    {
        if (fShOffset == 0)
            return B_OK;
        return ForEachEntry(fShOffset, fShCount, fShEntrySize, fShMinimum,
                            [&](const uint8* p) -> status_t {
                                uint32 type = Load32(p + 4);
                                uint64 offset = fIs64 ? Load64(p + 24) : Load32(p + 16);
                                uint64 size = fIs64 ? Load64(p + 32) : Load32(p + 20);
                                if (type == 0 /* SHT_NULL */ || type == 8 /* SHT_NOBITS */)
                                    return B_OK;
                                return Extend(offset, size);
                            });
    }

    int fFd;
    uint64 fFileSize;
    bool fIs64 = false;
    uint64 fPhOffset = 0, fShOffset = 0;
    uint32 fEhSize = 0, fPhEntrySize = 0, fPhCount = 0, fShEntrySize = 0, fShCount = 0;
    uint32 fPhMinimum = 0, fShMinimum = 0;
    uint64 fEnd = 0;
    uint64 fLargestAlign = 0;
};

// Fills the section's header and index (admin, filler included) for resources at the
// given offsets and sizes and an info table at infoOffset.
void FillAdmin(std::vector<uint8>* adminBytes, uint32 indexSize, uint64 infoOffset, uint64 infoSize,
               const std::vector<uint64>& offsets, const std::vector<uint64>& sizes)
{
    std::vector<uint8>& admin = *adminBytes;
    const uint32 count = uint32(offsets.size());
    for (uint32 offset = kHeaderSize; offset < admin.size(); offset += 4)
        Store32(&admin[offset], PatternAt(offset));
    std::fill(admin.begin(), admin.begin() + kHeaderSize, 0);
    Store32(&admin[0], kMagic);
    Store32(&admin[4], count);
    Store32(&admin[8], kHeaderSize);
    Store32(&admin[12], kHeaderSize + indexSize);
    Store32(&admin[0x44], kHeaderSize);
    Store32(&admin[0x48], indexSize);
    Store32(&admin[0x50], kHeaderSize + indexSize);
    Store32(&admin[0x54], kUnknownSize);
    Store32(&admin[kInfoOffsetField], uint32(infoOffset));
    Store32(&admin[kInfoSizeField], uint32(infoSize));
    for (uint32 i = 0; i < count; i++) {
        uint8* entry = &admin[kFirstEntry + i * kIndexEntrySize];
        Store32(entry, uint32(offsets[i]));
        Store32(entry + 4, uint32(sizes[i]));
        Store32(entry + 8, 0);
    }
}

// Copies the first imageSize bytes of the ELF file from (none when 0) and pads to where
// the resources start.
void WriteElfImage(FileWriter& writer, int from, uint64 imageSize, uint64 padding)
{
    if (imageSize > 0)
        writer.Copy(from, 0, imageSize);
    if (padding > 0)
        writer.Zeros(padding);
}

// Writes one resource's data where the writer is, its section offset (from start) and
// size into offsets and sizes: what its producer writes, or its stored bytes copied from
// the file from. Nothing may end beyond dataLimit, what the format's 32-bit offsets
// address with the info table after it.
template <typename Resource>
status_t WriteResourceData(FileWriter& writer, const Resource& item, bool produced, int from,
                           uint64 start, uint64 dataLimit, std::vector<uint64>* offsets,
                           std::vector<uint64>* sizes)
{
    if (writer.Status() != B_OK)
        return writer.Status();
    const uint64 at = writer.Position() - start;
    if (at > dataLimit)
        return B_BAD_VALUE;
    offsets->push_back(at);
    if (produced) {
        SectionSink sink(writer, dataLimit - at);
        status_t status = item.producer(sink);
        if (status == B_OK)
            status = writer.Status();
        if (status == B_OK)
            sizes->push_back(sink.Position());
        return status;
    }
    if (item.size > dataLimit - at)
        return B_BAD_VALUE;
    writer.Copy(from, item.offset, item.size);
    sizes->push_back(item.size);
    return B_OK;
}

// A resource stored in the file at offset, as the info table names it.
template <typename Resource> Resource FileItem(InfoEntry& info, uint64 offset, uint64 size)
{
    Resource item;
    item.type = info.type;
    item.id = info.id;
    item.name = std::move(info.name);
    item.size = size;
    item.source = decltype(item.source)::kFile;
    item.offset = offset;
    return item;
}

} // namespace

BResources::BResources()
    : fInitStatus(B_NO_INIT), fSpoolEnd(0), fContainer(Container::kNone), fElfEnd(0), fStart(0),
      fDirty(false), fLastFound(-1)
{
}

BResources::BResources(const char* path, bool clobber) : BResources()
{
    SetTo(path, clobber);
}

BResources::~BResources()
{
    Unset();
}

status_t BResources::SetTo(const char* path, bool clobber)
{
    Unset();
    fInitStatus = _Open(path, clobber);
    if (fInitStatus != B_OK) {
        // What a cut-off file lacks outlives the failed attachment.
        const uint64 expected = fExpectedSize;
        const uint64 have = fFileSize;
        _Close();
        fExpectedSize = expected;
        fFileSize = have;
    }
    return fInitStatus;
}

void BResources::Unset()
{
    if (fInitStatus == B_OK && fDirty) {
        status_t status = Sync();
        if (status != B_OK)
            fprintf(stderr, "BResources: could not write the resources of %s: %s\n", fPath.c_str(),
                    StatusText(status).c_str());
    }
    _Close();
    fInitStatus = B_NO_INIT;
}

void BResources::DiscardChanges()
{
    _Close();
    fInitStatus = B_NO_INIT;
}

void BResources::_Close()
{
    fFile.Close();
    fSpool.Close();
    fSpoolEnd = 0;
    fPath.clear();
    fContainer = Container::kNone;
    fElfEnd = 0;
    fStart = 0;
    fDirty = false;
    fItems.clear();
    fLastFound = -1;
    fExpectedSize = 0;
    fFileSize = 0;
}

bool BResources::IsIncomplete(uint64* have, uint64* expected) const
{
    if (fExpectedSize == 0)
        return false;
    if (have != nullptr)
        *have = fFileSize;
    if (expected != nullptr)
        *expected = fExpectedSize;
    return true;
}

status_t BResources::_Open(const char* path, bool clobber)
{
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    // Reading a file's resources (its version, for one) leaves its access time alone where
    // that is permitted.
    FileDescriptor file;
    status_t status = SystemCalls::Open(path, O_RDONLY | O_CLOEXEC | O_NOATIME, &file);
    if (status == B_PERMISSION_DENIED)
        status = SystemCalls::Open(path, O_RDONLY | O_CLOEXEC, &file);
    if (status != B_OK)
        return status;
    fFile = std::move(file);
    // Sync replaces the file at its resolved path; a file that is gone (such as the image
    // of a running program that was replaced) stays readable but cannot be written.
    std::string resolved;
    if (SystemCalls::RealPath(path, &resolved) == B_OK)
        fPath = resolved;
    struct stat st;
    status = SystemCalls::GetFileStat(fFile.Get(), &st);
    if (status != B_OK)
        return status;
    if (!S_ISREG(st.st_mode))
        return B_BAD_VALUE;
    return _ReadContainer(uint64(st.st_size), clobber);
}

status_t BResources::_ReadContainer(uint64 fileSize, bool clobber)
{
    uint8 magic[4] = {};
    if (fileSize >= 4) {
        status_t status = ReadAt(fFile.Get(), magic, 4, 0);
        if (status != B_OK)
            return status;
    }
    if (fileSize >= 4 && memcmp(magic,
                                "\x7F"
                                "ELF",
                                4) == 0) {
        status_t status = _ReadElf(fileSize, &fElfEnd, &fStart);
        if (status != B_OK)
            return status;
        fContainer = Container::kElf;
        if (clobber) {
            fDirty = fileSize > fElfEnd;
            return B_OK;
        }
        return fStart < fileSize ? _ReadElfSection(fileSize) : B_OK;
    }
    if (fileSize == 0 || (fileSize >= 4 && memcmp(magic, "RS\0\0", 4) == 0)) {
        fContainer = Container::kStandalone;
        fStart = 4;
        if (clobber) {
            fDirty = fileSize > 4;
            return B_OK;
        }
        return fileSize > 4 ? _ReadSection(fileSize) : B_OK;
    }
    if (!clobber)
        return B_BAD_DATA;
    fContainer = Container::kStandalone;
    fStart = 4;
    fDirty = true;
    return B_OK;
}

// Finds where the ELF data ends and where resources begin (R): the largest end of the
// headers, tables, program segments and sections, rounded up to the alignment.
status_t BResources::_ReadElf(uint64 fileSize, uint64* elfEnd, uint64* start) const
{
    ElfExtent extent(fFile.Get(), fileSize);
    return extent.Read(elfEnd, start);
}

status_t BResources::_ReadElfSection(uint64 fileSize)
{
    status_t status = _ReadSection(fileSize);
    if (status != B_BAD_DATA)
        return status;
    // Writers that aligned the section differently (the 32-bit rule, or a segment's page
    // alignment) are found at the next power-of-two boundary that holds a valid section.
    const uint64 standard = fStart;
    const uint64 expected = fExpectedSize;
    for (uint64 alignment = 16; alignment <= kMaxElfAlignment; alignment *= 2) {
        uint64 candidate = (fElfEnd + alignment - 1) / alignment * alignment;
        if (candidate <= standard || candidate >= fileSize)
            continue;
        fStart = candidate;
        fItems.clear();
        fExpectedSize = 0;
        if (_ReadSection(fileSize) == B_OK)
            return B_OK;
    }
    // Only the standard place says whether the file was cut off.
    fExpectedSize = expected;
    fStart = standard;
    fItems.clear();
    return status;
}

status_t BResources::_ReadSection(uint64 fileSize)
{
    const uint64 available = fileSize - fStart;
    uint8 header[kHeaderSize];
    if (available < kHeaderSize)
        return B_BAD_DATA;
    status_t status = ReadAt(fFile.Get(), header, kHeaderSize, fStart);
    if (status != B_OK)
        return status;
    uint32 indexSize = 0;
    status = CheckSectionHeader(header, &indexSize);
    if (status != B_OK)
        return status;
    // A valid header in a file too short for what follows: the file was cut off.
    auto cutOff = [&](uint64 needed) {
        fFileSize = fileSize;
        fExpectedSize = std::max(fExpectedSize, fStart + needed);
        return B_BAD_DATA;
    };
    if (available < uint64(kHeaderSize) + indexSize)
        return cutOff(uint64(kHeaderSize) + indexSize);

    // The index section, addressed with offsets relative to the section start.
    std::vector<uint8> index(indexSize);
    status = ReadAt(fFile.Get(), index.data(), indexSize, fStart + kHeaderSize);
    if (status != B_OK)
        return status;
    uint64 infoOffset = 0, infoSize = 0;
    if (!ReadIndexWords(index, indexSize, &infoOffset, &infoSize))
        return B_BAD_DATA;
    if (infoOffset > available || infoSize > available - infoOffset)
        return cutOff(infoOffset + infoSize);

    std::vector<IndexEntry> entries;
    if (!ReadIndexEntries(index, indexSize, available, &entries))
        return B_BAD_DATA;

    std::vector<uint8> table(static_cast<size_t>(infoSize));
    status = ReadAt(fFile.Get(), table.data(), table.size(), fStart + infoOffset);
    if (status != B_OK)
        return status;
    size_t length = table.size();
    if (!CheckTableEnd(table, &length))
        return B_BAD_DATA;

    std::vector<InfoEntry> infos(entries.size());
    status = ParseInfoTable(table, length, &infos);
    if (status != B_OK)
        return status;

    // A resource without an info entry does not exist.
    for (size_t i = 0; i < entries.size(); i++) {
        if (infos[i].seen)
            fItems.push_back(FileItem<Item>(infos[i], fStart + entries[i].offset, entries[i].size));
    }
    return B_OK;
}

int32 BResources::CountResources() const
{
    return int32(fItems.size());
}

int32 BResources::_Find(type_code type, int32 id) const
{
    // The cache holds the first match of a scan; removals reset it, additions append.
    if (fLastFound >= 0 && size_t(fLastFound) < fItems.size() &&
        fItems[size_t(fLastFound)].type == type && fItems[size_t(fLastFound)].id == id)
        return fLastFound;
    for (size_t i = 0; i < fItems.size(); i++) {
        if (fItems[i].type == type && fItems[i].id == id) {
            fLastFound = int32(i);
            return fLastFound;
        }
    }
    return -1;
}

int32 BResources::_Find(type_code type, const char* name) const
{
    if (name == nullptr || name[0] == '\0')
        return -1;
    for (size_t i = 0; i < fItems.size(); i++) {
        if (fItems[i].type == type && fItems[i].name == name)
            return int32(i);
    }
    return -1;
}

bool BResources::HasResource(type_code type, int32 id) const
{
    return _Find(type, id) >= 0;
}

bool BResources::HasResource(type_code type, const char* name) const
{
    return _Find(type, name) >= 0;
}

bool BResources::GetResourceInfo(type_code type, int32 id, const char** name, size_t* size) const
{
    int32 index = _Find(type, id);
    if (index < 0)
        return false;
    return GetResourceInfo(index, nullptr, nullptr, name, size);
}

bool BResources::GetResourceInfo(type_code type, const char* name, int32* id, size_t* size) const
{
    int32 index = _Find(type, name);
    if (index < 0)
        return false;
    return GetResourceInfo(index, nullptr, id, nullptr, size);
}

bool BResources::GetResourceInfo(int32 byIndex, type_code* type, int32* id, const char** name,
                                 size_t* size) const
{
    if (byIndex < 0 || size_t(byIndex) >= fItems.size())
        return false;
    const Item& item = fItems[size_t(byIndex)];
    if (type != nullptr)
        *type = item.type;
    if (id != nullptr)
        *id = item.id;
    if (name != nullptr)
        *name = item.name.c_str();
    if (size != nullptr)
        *size = size_t(item.size);
    return true;
}

ssize_t BResources::_ReadItem(const Item& item, void* buffer, uint64 offset, size_t size) const
{
    if (offset >= item.size)
        return 0;
    size_t count = size_t(std::min<uint64>(size, item.size - offset));
    int fd = item.source == Source::kFile ? fFile.Get() : fSpool.Get();
    status_t status = ReadAt(fd, buffer, count, item.offset + offset);
    return status == B_OK ? ssize_t(count) : status;
}

std::vector<uint8> BResources::FindResource(type_code type, int32 id, size_t* size,
                                            status_t* status) const
{
    int32 index = _Find(type, id);
    std::vector<uint8> data;
    status_t result = B_ENTRY_NOT_FOUND;
    if (index >= 0) {
        const Item& item = fItems[size_t(index)];
        try {
            data.resize(size_t(item.size));
            ssize_t read = _ReadItem(item, data.data(), 0, data.size());
            result = read < 0 ? status_t(read) : B_OK;
        } catch (const std::bad_alloc&) {
            result = B_NO_MEMORY;
        }
        if (result != B_OK)
            std::vector<uint8>().swap(data);
    }
    if (size != nullptr)
        *size = data.size();
    if (status != nullptr)
        *status = result;
    return data;
}

std::vector<uint8> BResources::FindResource(type_code type, const char* name, size_t* size,
                                            status_t* status) const
{
    int32 index = _Find(type, name);
    if (index < 0) {
        if (size != nullptr)
            *size = 0;
        if (status != nullptr)
            *status = B_ENTRY_NOT_FOUND;
        return {};
    }
    return FindResource(type, fItems[size_t(index)].id, size, status);
}

ssize_t BResources::ReadResource(type_code type, int32 id, void* buffer, off_t offset,
                                 size_t size) const
{
    if (offset < 0 || (buffer == nullptr && size > 0))
        return B_BAD_VALUE;
    int32 index = _Find(type, id);
    if (index < 0)
        return B_ENTRY_NOT_FOUND;
    return _ReadItem(fItems[size_t(index)], buffer, uint64(offset),
                     std::min<size_t>(size, SSIZE_MAX));
}

namespace
{

// An unlinked temporary file in folder, for a spool.
status_t OpenSpoolIn(const std::string& folder, FileDescriptor* spool)
{
    if (SystemCalls::Open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, spool, 0600) == B_OK)
        return B_OK;
    std::string pattern = folder + "/.resources-spool-XXXXXX";
    status_t status = SystemCalls::MakeTemporaryFile(&pattern, O_CLOEXEC, spool);
    if (status != B_OK)
        return status;
    SystemCalls::Unlink(pattern.c_str());
    return B_OK;
}

} // namespace

std::string BResources::_FileFolder() const
{
    size_t slash = fPath.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? "/" : fPath.substr(0, slash);
}

status_t BResources::_EnsureSpool()
{
    if (fSpool.IsValid())
        return B_OK;
    std::string temp = Environment::Value("TMPDIR");
    FileDescriptor spool;
    status_t status = OpenSpoolIn(temp.empty() ? "/tmp" : temp, &spool);
    fSpoolInTemp = status == B_OK;
    // A temporary folder that is missing, no folder or read-only: the spool lies beside
    // the file, on its volume, where Sync needs room anyway.
    if (status != B_OK && !_FileFolder().empty())
        status = OpenSpoolIn(_FileFolder(), &spool);
    if (status != B_OK)
        return status;
    fSpool = std::move(spool);
    fSpoolEnd = 0;
    return B_OK;
}

status_t BResources::_SpoolWrite(uint64 offset, const void* data, size_t size)
{
    status_t status = WriteAt(fSpool.Get(), data, size, offset);
    if (status == B_OK || !fSpoolInTemp || _FileFolder().empty())
        return status;
    // A full temporary folder: the spool so far moves beside the file, and the write is
    // tried there.
    FileDescriptor beside;
    if (OpenSpoolIn(_FileFolder(), &beside) != B_OK)
        return status;
    // What the spool holds so far (regions reserved but not yet written are not there).
    struct stat facts;
    if (SystemCalls::GetFileStat(fSpool.Get(), &facts) != B_OK)
        return status;
    const uint64 held = std::min<uint64>(uint64(facts.st_size), fSpoolEnd);
    std::vector<uint8> chunk(size_t(std::min<uint64>(std::max<uint64>(held, 1), kCopyChunk)));
    for (uint64 done = 0; done < held;) {
        size_t part = size_t(std::min<uint64>(held - done, chunk.size()));
        if (ReadAt(fSpool.Get(), chunk.data(), part, done) != B_OK ||
            WriteAt(beside.Get(), chunk.data(), part, done) != B_OK)
            return status;
        done += part;
    }
    fSpool = std::move(beside);
    fSpoolInTemp = false;
    return WriteAt(fSpool.Get(), data, size, offset);
}

// Copies a resource's data to a fresh region at the end of the spool with room for
// capacity bytes; the item is changed only when the copy succeeded.
status_t BResources::_MoveToSpool(Item& item, uint64 capacity)
{
    status_t status = _EnsureSpool();
    if (status != B_OK)
        return status;
    const uint64 region = fSpoolEnd;
    fSpoolEnd += capacity; // reserved even on failure, so stale bytes are never reused
    std::vector<uint8> chunk(size_t(std::min<uint64>(item.size, kCopyChunk)));
    for (uint64 done = 0; done < item.size;) {
        size_t part = size_t(std::min<uint64>(item.size - done, chunk.size()));
        // Asked each time: a write may have moved the spool.
        const int fromFd = item.source == Source::kFile ? fFile.Get() : fSpool.Get();
        status = ReadAt(fromFd, chunk.data(), part, item.offset + done);
        if (status == B_OK)
            status = _SpoolWrite(region + done, chunk.data(), part);
        if (status != B_OK)
            return status;
        done += part;
    }
    item.source = Source::kSpool;
    item.offset = region;
    item.capacity = capacity;
    return B_OK;
}

status_t BResources::AddResource(type_code type, int32 id, const void* data, size_t size,
                                 const char* name)
{
    if (fInitStatus != B_OK)
        return fInitStatus;
    if ((data == nullptr && size > 0) || size > kMaxResourceSize)
        return B_BAD_VALUE;
    if (name != nullptr && strlen(name) > kMaxResourceNameLength)
        return B_BAD_VALUE;
    int32 index = _Find(type, id);
    if (index < 0 && fItems.size() >= size_t(kMaxResourceCount))
        return B_BAD_VALUE;

    Item item;
    item.type = type;
    item.id = id;
    item.name = name != nullptr ? name : "";
    item.size = size;
    item.source = Source::kSpool;
    item.capacity = size;
    if (size > 0) {
        status_t status = _EnsureSpool();
        if (status != B_OK)
            return status;
        item.offset = fSpoolEnd;
        fSpoolEnd += size;
        status = _SpoolWrite(item.offset, data, size);
        if (status != B_OK)
            return status;
    }
    if (index >= 0)
        fItems[size_t(index)] = std::move(item);
    else
        fItems.push_back(std::move(item));
    fDirty = true;
    return B_OK;
}

status_t BResources::AddStreamedResource(type_code type, int32 id, const char* name,
                                         BResourceProducer producer)
{
    if (fInitStatus != B_OK)
        return fInitStatus;
    if (!producer || (name != nullptr && strlen(name) > kMaxResourceNameLength))
        return B_BAD_VALUE;
    int32 index = _Find(type, id);
    if (index < 0 && fItems.size() >= size_t(kMaxResourceCount))
        return B_BAD_VALUE;
    Item item;
    item.type = type;
    item.id = id;
    item.name = name != nullptr ? name : "";
    item.source = Source::kProducer;
    item.producer = std::move(producer);
    if (index >= 0)
        fItems[size_t(index)] = std::move(item);
    else
        fItems.push_back(std::move(item));
    fDirty = true;
    return B_OK;
}

status_t BResources::WriteResource(type_code type, int32 id, const void* data, off_t offset,
                                   size_t size)
{
    if (fInitStatus != B_OK)
        return fInitStatus;
    if (offset < 0 || (data == nullptr && size > 0) || uint64(offset) > kMaxResourceSize ||
        size > kMaxResourceSize - uint64(offset))
        return B_BAD_VALUE;
    int32 index = _Find(type, id);
    if (index < 0)
        return B_ENTRY_NOT_FOUND;
    Item& item = fItems[size_t(index)];
    if (item.source == Source::kProducer)
        return B_NOT_ALLOWED; // its data exists only while Sync writes it
    const uint64 end = uint64(offset) + size;

    status_t status = _EnsureSpool();
    if (status != B_OK)
        return status;
    if (item.source == Source::kFile) {
        status = _MoveToSpool(item, std::max(end, item.size));
    } else if (end > item.capacity) {
        if (item.offset + item.capacity == fSpoolEnd) {
            // The last region of the spool grows in place.
            fSpoolEnd = item.offset + end;
            item.capacity = end;
        } else {
            // Doubling keeps repeated growth linear in the final size.
            status = _MoveToSpool(item, std::max(end, 2 * item.capacity));
        }
    }
    if (status != B_OK)
        return status;

    if (uint64(offset) > item.size) {
        static const uint8 kZeros[4096] = {};
        for (uint64 at = item.size; at < uint64(offset);) {
            size_t part = size_t(std::min<uint64>(uint64(offset) - at, sizeof(kZeros)));
            status = _SpoolWrite(item.offset + at, kZeros, part);
            if (status != B_OK)
                return status;
            at += part;
        }
    }
    status = _SpoolWrite(item.offset + uint64(offset), data, size);
    if (status != B_OK)
        return status;
    item.size = std::max(item.size, end);
    fDirty = true;
    return B_OK;
}

status_t BResources::RemoveResource(type_code type, int32 id)
{
    if (fInitStatus != B_OK)
        return fInitStatus;
    int32 index = _Find(type, id);
    if (index < 0)
        return B_ENTRY_NOT_FOUND;
    fItems.erase(fItems.begin() + index);
    fLastFound = -1;
    fDirty = true;
    return B_OK;
}

// Writes the whole new file: the kept ELF image (or the standalone signature), the
// section header, index and unknown sections, the data and the info table. The header
// and index are written last, over a placeholder, since streamed data learns its size
// only while it is written.
std::vector<uint8> BResources::_InfoTable() const
{
    std::vector<uint8> info;
    for (size_t i = 0; i < fItems.size(); i++) {
        const Item& item = fItems[i];
        if (i == 0 || fItems[i - 1].type != item.type)
            Append32(info, item.type);
        Append32(info, uint32(item.id));
        Append32(info, uint32(i + 1));
        uint16 nameSize = item.name.empty() ? 0 : uint16(item.name.size() + 1);
        uint8 sizeBytes[2];
        Store16(sizeBytes, nameSize);
        info.insert(info.end(), sizeBytes, sizeBytes + 2);
        if (nameSize > 0)
            info.insert(info.end(), item.name.c_str(), item.name.c_str() + nameSize);
        if (i + 1 == fItems.size() || fItems[i + 1].type != item.type)
            info.insert(info.end(), 8, 0xFF);
    }
    Append32(info, InfoChecksum(info.data(), info.size()));
    Append32(info, 0);
    return info;
}

status_t BResources::_WriteNewFile(int fd, std::vector<uint64>* dataOffsets,
                                   std::vector<uint64>* dataSizes, bool overImage,
                                   uint64* fileEnd) const
{
    // Over the file itself, its image (or signature) is already where it belongs.
    FileWriter writer(fd, overImage ? (fContainer == Container::kElf ? fElfEnd : 4) : 0);
    const uint64 start = fContainer == Container::kElf ? fStart : 4;
    if (fContainer == Container::kElf)
        WriteElfImage(writer, fFile.Get(), overImage ? 0 : fElfEnd,
                      fItems.empty() ? 0 : fStart - fElfEnd);
    else if (!overImage)
        writer.Write("RS\0\0", 4);
    dataOffsets->clear();
    dataSizes->clear();
    if (fileEnd != nullptr)
        *fileEnd = writer.Position();
    if (fItems.empty())
        return writer.Flush();

    const uint32 indexSize = IndexSectionSize(uint32(fItems.size()));
    const uint64 dataStart = kHeaderSize + indexSize + kUnknownSize;

    const std::vector<uint8> info = _InfoTable();
    if (info.size() > kMaxInfoTableSize || dataStart + info.size() > kMaxSectionSize)
        return B_BAD_VALUE;
    // Where the data must end so that the info table still fits the 32-bit offsets.
    const uint64 dataLimit = kMaxSectionSize - info.size();

    std::vector<uint8> admin(static_cast<size_t>(dataStart));
    const uint64 adminPosition = writer.Position();
    writer.Write(admin.data(), admin.size());
    for (const Item& item : fItems) {
        status_t status =
            WriteResourceData(writer, item, item.source == Source::kProducer,
                              item.source == Source::kFile ? fFile.Get() : fSpool.Get(), start,
                              dataLimit, dataOffsets, dataSizes);
        if (status != B_OK)
            return status;
    }
    if (writer.Status() != B_OK)
        return writer.Status();
    const uint64 infoOffset = writer.Position() - start;
    if (infoOffset > dataLimit)
        return B_BAD_VALUE;
    writer.Write(info.data(), info.size());

    FillAdmin(&admin, indexSize, infoOffset, info.size(), *dataOffsets, *dataSizes);
    writer.Patch(adminPosition, admin.data(), admin.size());
    for (uint64& offset : *dataOffsets)
        offset += start;
    if (fileEnd != nullptr)
        *fileEnd = writer.Position();
    return writer.Flush();
}

status_t BResources::SyncInPlace()
{
    if (fInitStatus != B_OK)
        return fInitStatus;
    if (!fDirty)
        return B_OK;
    if (fPath.empty() || (fContainer != Container::kElf && fContainer != Container::kStandalone))
        return Sync();
    // Every resource still read from the file moves to the spool first: the section it
    // lies in is about to be written over.
    for (Item& item : fItems) {
        if (item.source != Source::kFile)
            continue;
        status_t status = _MoveToSpool(item, item.size);
        if (status != B_OK)
            return status;
    }
    FileDescriptor file;
    status_t status = SystemCalls::Open(fPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW, &file);
    if (status != B_OK)
        return status;
    std::vector<uint64> offsets;
    std::vector<uint64> sizes;
    uint64 end = 0;
    status = _WriteNewFile(file.Get(), &offsets, &sizes, true, &end);
    if (status == B_OK)
        status = SystemCalls::Truncate(file.Get(), off_t(end));
    if (status == B_OK)
        status = SystemCalls::Sync(file.Get());
    status_t closed = file.Close();
    if (status == B_OK)
        status = closed;
    if (status != B_OK) {
        // What the file holds now is unknown: it is read no more.
        _Close();
        fInitStatus = status;
        return status;
    }
    fSpool.Close();
    fSpoolEnd = 0;
    _TakeWritten(offsets, sizes);
    return B_OK;
}

status_t BResources::Sync()
{
    if (fInitStatus != B_OK)
        return fInitStatus;
    if (!fDirty)
        return B_OK;
    if (fPath.empty())
        return B_ENTRY_NOT_FOUND;
    std::vector<uint64> offsets;
    std::vector<uint64> sizes;
    status_t status = _WriteBeside(&offsets, &sizes);
    if (status != B_OK)
        return status;
    // The new file is in place: read from it from now on.
    FileDescriptor newFile;
    status = SystemCalls::Open(fPath.c_str(), O_RDONLY | O_CLOEXEC, &newFile);
    if (status != B_OK) {
        _Close();
        fInitStatus = status;
        return status;
    }
    fFile = std::move(newFile);
    fSpool.Close();
    fSpoolEnd = 0;
    if (fContainer != Container::kElf) {
        fContainer = Container::kStandalone;
        fStart = 4;
    }
    _TakeWritten(offsets, sizes);
    return B_OK;
}

status_t BResources::_WriteBeside(std::vector<uint64>* offsets, std::vector<uint64>* sizes)
{
    struct stat original;
    status_t status = SystemCalls::GetFileStat(fFile.Get(), &original);
    if (status != B_OK)
        return status;
    size_t slash = fPath.rfind('/');
    std::string folder = fPath.substr(0, slash);
    std::string temporary = folder + "/." + fPath.substr(slash + 1) + ".XXXXXX";
    FileDescriptor file;
    status = SystemCalls::MakeTemporaryFile(&temporary, O_CLOEXEC, &file);
    if (status != B_OK)
        return status;
    const int fd = file.Get();
    status = _WriteNewFile(fd, offsets, sizes);
    if (status == B_OK)
        status = CopyAttributes(fFile.Get(), fd);
    if (status == B_OK) {
        // Only a privileged process can give the file away; else it keeps our ownership.
        SystemCalls::ChangeOwner(fd, original.st_uid, original.st_gid);
        status = SystemCalls::ChangeMode(fd, original.st_mode & 07777);
        if (status == B_OK)
            status = SystemCalls::Sync(fd);
    }
    status_t closed = file.Close();
    if (status == B_OK)
        status = closed;
    if (status == B_OK)
        status = SystemCalls::Rename(temporary.c_str(), fPath.c_str());
    if (status != B_OK) {
        SystemCalls::Unlink(temporary.c_str());
        return status;
    }
    FileDescriptor folderFile;
    if (SystemCalls::Open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC,
                          &folderFile) == B_OK)
        SystemCalls::Sync(folderFile.Get());
    return B_OK;
}

void BResources::_TakeWritten(const std::vector<uint64>& offsets, const std::vector<uint64>& sizes)
{
    for (size_t i = 0; i < fItems.size(); i++) {
        fItems[i].source = Source::kFile;
        fItems[i].offset = offsets[i];
        fItems[i].size = sizes[i];
        fItems[i].capacity = 0;
        fItems[i].producer = nullptr;
    }
    fDirty = false;
}
