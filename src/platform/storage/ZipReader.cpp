#include "ZipReader.h"
#include "SystemCalls.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>

namespace
{

// The pieces in which the archive is read: large enough that reading costs few calls,
// small enough to stay out of the way of the memory budget.
constexpr size_t kReadBlock = 256 * 1024;
// Empty pieces of data in a row after which an entry counts as damaged rather than slow.
constexpr int32 kMaxEmptyBlocks = 1024;

uint16 Get16(const uint8* bytes)
{
    return uint16(bytes[0] | (bytes[1] << 8));
}

uint32 Get32(const uint8* bytes)
{
    return uint32(Get16(bytes)) | (uint32(Get16(bytes + 2)) << 16);
}

uint64 Get64(const uint8* bytes)
{
    return uint64(Get32(bytes)) | (uint64(Get32(bytes + 4)) << 32);
}

// Hosts of the "made by" field whose file systems separate names with a backslash:
// MS-DOS and OS/2 FAT, OS/2 HPFS, Windows NTFS, VFAT.
bool SeparatesWithBackslash(uint8 host)
{
    return host == 0 || host == 6 || host == 10 || host == 14;
}

ZipEntryInfo::Kind KindOf(unsigned int fileType)
{
    switch (fileType) {
    case AE_IFREG:
        return ZipEntryInfo::kFile;
    case AE_IFDIR:
        return ZipEntryInfo::kFolder;
    case AE_IFLNK:
        return ZipEntryInfo::kLink;
    default:
        return ZipEntryInfo::kOther;
    }
}

constexpr uint32 kEndSignature = 0x06054b50;
constexpr uint32 kEnd64LocatorSignature = 0x07064b50;
constexpr uint32 kEnd64Signature = 0x06064b50;
constexpr uint32 kCentralSignature = 0x02014b50;
constexpr size_t kEndSize = 22;
constexpr size_t kEnd64LocatorSize = 20;
constexpr size_t kEnd64Size = 56;
constexpr size_t kCentralSize = 46;
constexpr size_t kMaxComment = 0xFFFF;
constexpr uint64 kMaxDirectorySize = 64 * 1024 * 1024;

// The local header offset of a central header whose 32-bit field overflowed: the Zip64
// field holds, in order, only the sizes and offset that overflowed.
uint64 Zip64LocalOffset(const uint8* header, const uint8* extra, size_t extraLength,
                        uint64 localOffset)
{
    for (size_t field = 0; field + 4 <= extraLength;) {
        const uint16 tag = Get16(extra + field);
        const size_t length = Get16(extra + field + 2);
        if (tag == 0x0001 && field + 4 + length <= extraLength) {
            size_t skip = (Get32(header + 24) == 0xFFFFFFFF ? 8 : 0) +
                          (Get32(header + 20) == 0xFFFFFFFF ? 8 : 0);
            if (skip + 8 <= length)
                localOffset = Get64(extra + field + 4 + skip);
        }
        field += 4 + length;
    }
    return localOffset;
}

// Reads the central header at *position into names (its local offset, and its raw name
// when a backslash in it is part of the name, else ""), moving past it; false when the
// header does not read plainly.
bool ReadCentralName(const std::vector<uint8>& directory, size_t* position,
                     std::vector<std::pair<uint64, std::string>>* names)
{
    if (directory.size() - *position < kCentralSize)
        return false;
    const uint8* header = &directory[*position];
    if (Get32(header) != kCentralSignature)
        return false;
    const uint8 host = uint8(Get16(header + 4) >> 8);
    const size_t nameLength = Get16(header + 28);
    const size_t extraLength = Get16(header + 30);
    const size_t commentLength = Get16(header + 32);
    if (directory.size() - *position - kCentralSize < nameLength + extraLength + commentLength)
        return false;
    uint64 localOffset = Get32(header + 42);
    std::string name(reinterpret_cast<const char*>(header + kCentralSize), nameLength);
    if (localOffset == 0xFFFFFFFF)
        localOffset =
            Zip64LocalOffset(header, header + kCentralSize + nameLength, extraLength, localOffset);
    *position += kCentralSize + nameLength + extraLength + commentLength;
    if (name.find('\\') == std::string::npos || SeparatesWithBackslash(host))
        name.clear();
    names->emplace_back(localOffset, std::move(name));
    return true;
}

} // namespace

ZipReader::ZipReader() = default;

ZipReader::~ZipReader()
{
    _Close();
}

void ZipReader::_Close()
{
    if (fArchive != nullptr)
        archive_read_free(fArchive);
    fArchive = nullptr;
    fFile.Close();
    fReadFunction = nullptr;
    fSize = fPosition = fProgress = 0;
    fEntered = false;
    fError.clear();
    fDirectory = ZipDirectory();
    fStoredNames.clear();
    fEntryIndex = 0;
}

status_t ZipReader::SetTo(const char* path)
{
    _Close();
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    FileDescriptor file;
    status_t status = SystemCalls::Open(path, O_RDONLY | O_CLOEXEC, &file);
    if (status != B_OK) {
        fError = "cannot be opened";
        return status;
    }
    struct stat facts;
    if (SystemCalls::GetFileStat(file.Get(), &facts) != B_OK || !S_ISREG(facts.st_mode)) {
        fError = "is not a file";
        return B_BAD_VALUE;
    }
    fFile = std::move(file);
    fSize = uint64(facts.st_size);
    fReadFunction = [fd = fFile.Get()](uint64 offset, void* buffer, size_t size) -> ssize_t {
        size_t count = 0;
        status_t status = SystemCalls::ReadAt(fd, buffer, size, off_t(offset), &count);
        return status == B_OK ? ssize_t(count) : status;
    };
    return _Open();
}

status_t ZipReader::SetTo(ReadFunction read, uint64 size)
{
    _Close();
    if (!read)
        return B_BAD_VALUE;
    fReadFunction = std::move(read);
    fSize = size;
    return _Open();
}

status_t ZipReader::_Open()
{
    if (fBuffer == nullptr)
        fBuffer.reset(new uint8[kReadBlock]);
    status_t checked = fDirectory.Read(fReadFunction, fSize);
    if (checked != B_OK) {
        fError = fDirectory.ErrorText();
        return checked;
    }
    fArchive = archive_read_new();
    if (fArchive == nullptr)
        return B_NO_MEMORY;
    // Only zip, read through its central directory: nothing else the library knows is
    // taken for an archive.
    if (archive_read_support_format_zip_seekable(fArchive) != ARCHIVE_OK ||
        archive_read_set_read_callback(fArchive, _Read) != ARCHIVE_OK ||
        archive_read_set_seek_callback(fArchive, _Seek) != ARCHIVE_OK ||
        archive_read_set_skip_callback(fArchive, _Skip) != ARCHIVE_OK ||
        archive_read_set_callback_data(fArchive, this) != ARCHIVE_OK ||
        archive_read_open1(fArchive) != ARCHIVE_OK) {
        status_t status = _Fail("is not a readable zip archive");
        archive_read_free(fArchive);
        fArchive = nullptr;
        return status;
    }
    _ReadStoredNames();
    return B_OK;
}

bool ZipReader::_ReadFully(uint64 offset, void* buffer, size_t size) const
{
    if (offset > fSize || size > fSize - offset)
        return false;
    uint8* bytes = static_cast<uint8*>(buffer);
    while (size > 0) {
        ssize_t count = fReadFunction(offset, bytes, size);
        if (count <= 0)
            return false;
        bytes += count;
        offset += uint64(count);
        size -= size_t(count);
    }
    return true;
}

bool ZipReader::_LocateDirectory(DirectoryPlace* place) const
{
    const size_t tail = size_t(std::min<uint64>(fSize, kEndSize + kMaxComment));
    if (tail < kEndSize)
        return false;
    std::vector<uint8> end(tail);
    if (!_ReadFully(fSize - tail, end.data(), tail))
        return false;
    size_t at = tail - kEndSize + 1;
    do {
        at--;
        if (Get32(&end[at]) == kEndSignature && at + kEndSize + Get16(&end[at + 20]) == tail)
            break;
    } while (at > 0);
    if (Get32(&end[at]) != kEndSignature)
        return false;
    place->count = Get16(&end[at + 10]);
    place->size = Get32(&end[at + 12]);
    place->offset = Get32(&end[at + 16]);
    const uint64 endOffset = fSize - tail + at;
    if (endOffset >= kEnd64LocatorSize) {
        uint8 locator[kEnd64LocatorSize];
        uint8 end64[kEnd64Size];
        if (_ReadFully(endOffset - kEnd64LocatorSize, locator, sizeof locator) &&
            Get32(locator) == kEnd64LocatorSignature &&
            _ReadFully(Get64(locator + 8), end64, sizeof end64) &&
            Get32(end64) == kEnd64Signature) {
            place->count = Get64(end64 + 32);
            place->size = Get64(end64 + 40);
            place->offset = Get64(end64 + 48);
        }
    }
    return place->offset <= fSize && place->size <= fSize - place->offset &&
           place->count <= place->size / kCentralSize;
}

void ZipReader::_ReadStoredNames()
{
    // The parser turns every backslash into a slash; the raw names say which ones are part
    // of a name. Whatever does not read plainly here leaves the parser's names as they are.
    fStoredNames.clear();
    DirectoryPlace place;
    // The directory is read in one piece (the parser holds it too); one too large to be
    // read that way keeps the parser's names.
    if (!_LocateDirectory(&place) || place.size > kMaxDirectorySize)
        return;
    std::vector<uint8> directory(static_cast<size_t>(place.size));
    if (!_ReadFully(place.offset, directory.data(), directory.size()))
        return;
    std::vector<std::pair<uint64, std::string>> names;
    names.reserve(size_t(place.count));
    bool anyKept = false;
    size_t position = 0;
    for (uint64 index = 0; index < place.count; index++) {
        if (!ReadCentralName(directory, &position, &names))
            return;
        anyKept = anyKept || !names.back().second.empty();
    }
    if (!anyKept)
        return;
    // The parser walks the entries in the order of their data.
    std::stable_sort(names.begin(), names.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    fStoredNames.reserve(names.size());
    for (auto& [offset, name] : names)
        fStoredNames.push_back(std::move(name));
}

status_t ZipReader::_Fail(const char* what)
{
    fError = what;
    const char* detail = fArchive != nullptr ? archive_error_string(fArchive) : nullptr;
    if (detail != nullptr && detail[0] != '\0')
        fError += std::string(" (") + detail + ")";
    return B_BAD_DATA;
}

ssize_t ZipReader::_Read(struct archive* archive, void* self, const void** buffer)
{
    ZipReader* reader = static_cast<ZipReader*>(self);
    *buffer = reader->fBuffer.get();
    if (reader->fPosition >= reader->fSize)
        return 0;
    size_t wanted = size_t(std::min<uint64>(kReadBlock, reader->fSize - reader->fPosition));
    ssize_t count = reader->fReadFunction(reader->fPosition, reader->fBuffer.get(), wanted);
    if (count < 0) {
        archive_set_error(archive, EIO, "the archive could not be read");
        return ARCHIVE_FATAL;
    }
    reader->fPosition += uint64(count);
    // Before the first entry the parser jumps to the directory at the archive's end; from
    // then on it reads the entries in the order they are stored.
    if (reader->fEntered && reader->fPosition > reader->fProgress)
        reader->fProgress = reader->fPosition;
    return count;
}

int64 ZipReader::_Seek(struct archive* archive, void* self, int64 offset, int whence)
{
    ZipReader* reader = static_cast<ZipReader*>(self);
    int64 base = 0;
    if (whence == SEEK_CUR)
        base = int64(reader->fPosition);
    else if (whence == SEEK_END)
        base = int64(reader->fSize);
    else if (whence != SEEK_SET)
        return ARCHIVE_FATAL;
    int64 target = 0;
    if (__builtin_add_overflow(base, offset, &target) || target < 0) {
        archive_set_error(archive, EINVAL, "a position outside the archive");
        return ARCHIVE_FATAL;
    }
    reader->fPosition = uint64(target);
    return target;
}

int64 ZipReader::_Skip(struct archive*, void* self, int64 request)
{
    ZipReader* reader = static_cast<ZipReader*>(self);
    if (request <= 0)
        return 0;
    uint64 left = reader->fPosition < reader->fSize ? reader->fSize - reader->fPosition : 0;
    uint64 skipped = std::min<uint64>(uint64(request), left);
    reader->fPosition += skipped;
    return int64(skipped);
}

status_t ZipReader::NextEntry(ZipEntryInfo* info)
{
    if (fArchive == nullptr || info == nullptr)
        return B_NO_INIT;
    struct archive_entry* entry = nullptr;
    int result = archive_read_next_header(fArchive, &entry);
    if (result == ARCHIVE_EOF)
        return B_ENTRY_NOT_FOUND;
    if (result != ARCHIVE_OK && result != ARCHIVE_WARN)
        return _Fail("is damaged");
    fEntered = true;

    *info = ZipEntryInfo();
    const char* name = archive_entry_pathname(entry);
    info->name = name != nullptr ? name : "";
    const size_t index = fEntryIndex++;
    if (index < fStoredNames.size() && !fStoredNames[index].empty()) {
        // Only the very entry the parser read: its name with backslashes as slashes.
        std::string stored = fStoredNames[index];
        std::string converted = stored;
        std::replace(converted.begin(), converted.end(), '\\', '/');
        if (converted == info->name)
            info->name = std::move(stored);
    }
    info->kind = KindOf(archive_entry_filetype(entry));
    while (info->kind == ZipEntryInfo::kFolder && info->name.size() > 1 && info->name.back() == '/')
        info->name.pop_back();
    info->mode = uint32(archive_entry_perm(entry)) & 07777;
    info->sizeKnown = archive_entry_size_is_set(entry) != 0;
    info->size = info->sizeKnown ? int64(archive_entry_size(entry)) : 0;
    if (info->kind == ZipEntryInfo::kLink) {
        const char* target = archive_entry_symlink(entry);
        info->linkTarget = target != nullptr ? target : "";
    }
    info->encrypted = archive_entry_is_encrypted(entry) != 0;
    if (archive_entry_mtime_is_set(entry)) {
        info->modifiedKnown = true;
        info->modifiedSeconds = int64(archive_entry_mtime(entry));
        info->modifiedNanoseconds = int32(archive_entry_mtime_nsec(entry));
    }
    // The parser reports an access time of 0 for entries whose time field holds only the
    // modification time: that is no recorded time.
    if (archive_entry_atime_is_set(entry) &&
        (archive_entry_atime(entry) != 0 || archive_entry_atime_nsec(entry) != 0)) {
        info->accessedKnown = true;
        info->accessedSeconds = int64(archive_entry_atime(entry));
        info->accessedNanoseconds = int32(archive_entry_atime_nsec(entry));
    }
    return B_OK;
}

status_t ZipReader::ReadData(const void** data, size_t* size)
{
    if (fArchive == nullptr || data == nullptr || size == nullptr)
        return B_NO_INIT;
    int64 offset = 0;
    int result = archive_read_data_block(fArchive, data, size, &offset);
    // Data that ends exactly where a piece of the archive ends comes back as an empty
    // block before the rest; only the end of the entry says it is done.
    for (int32 empty = 0; result == ARCHIVE_OK && *size == 0; empty++) {
        if (empty == kMaxEmptyBlocks)
            return _Fail("holds an entry whose data does not advance");
        result = archive_read_data_block(fArchive, data, size, &offset);
    }
    if (result == ARCHIVE_EOF) {
        *size = 0;
        return B_OK;
    }
    if (result != ARCHIVE_OK) {
        *size = 0;
        return _Fail("holds a damaged entry");
    }
    return B_OK;
}
