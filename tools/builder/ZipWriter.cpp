/*
 * Writes a zip archive entry by entry into a resource sink. Each Add walks a path (a folder
 * recursively, its children in sorted order), writes a local header and the data, and records an
 * Entry. Finish then writes one central header per recorded entry, followed by the end records.
 * Links and folders are stored uncompressed, with a link's target as its data. Regular files are
 * raw-deflated through one reused zlib stream; because their checksum and sizes are only known
 * afterwards, the local header is written first and patched in place through WriteAt. Whether an
 * entry uses Zip64 is fixed before its local header is written, since that decides the header's
 * length.
 */
#include "ZipWriter.h"

#include "SystemCalls.h"
#include "SystemFailure.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>

namespace
{

// Signatures that open each zip record kind: local header, central header, end of central
// directory, Zip64 end record and Zip64 locator, as the zip format defines them.
constexpr uint32 kLocalSignature = 0x04034b50;
constexpr uint32 kCentralSignature = 0x02014b50;
constexpr uint32 kEndSignature = 0x06054b50;
constexpr uint32 kZip64EndSignature = 0x06064b50;
constexpr uint32 kZip64LocatorSignature = 0x07064b50;
// Version made by: the high byte names the host system (3 is Unix in the zip format, which tells
// readers the external attributes hold a Unix mode), and the low byte is the version times ten.
constexpr uint16 kMadeByUnix = (3 << 8) | 30; // Unix, version 3.0
// Version needed to extract: 1.0 for stored, 2.0 for deflated and 4.5 for Zip64 entries, the
// lowest each feature requires.
constexpr uint16 kVersionStored = 10;
constexpr uint16 kVersionDeflated = 20;
constexpr uint16 kVersionZip64 = 45;
constexpr uint16 kMethodStored = 0;
constexpr uint16 kMethodDeflated = 8;
// General purpose flag bit 11 marks the entry's name as UTF-8; it is set only for names that are
// not plain ASCII.
constexpr uint16 kFlagUtf8 = 1 << 11;
constexpr uint16 kTimestampTag = 0x5455;
constexpr uint16 kZip64Tag = 0x0001;
// Sentinels written in the 32- and 16-bit fields when the real value lives in a Zip64 record.
constexpr uint32 kMax32 = 0xFFFFFFFF;
constexpr uint16 kMax16 = 0xFFFF;
// MS-DOS directory attribute, in the low byte of the external attributes, for readers that ignore
// the Unix mode.
constexpr uint32 kDosFolderBit = 0x10;
// Size of each read and deflate buffer, and the point at which Finish writes out its pending
// central headers: 1 MiB.
constexpr size_t kBlock = 1024 * 1024;

// Grows a byte buffer with little-endian integers, the byte order every zip field uses; for
// example U16(0x1234) appends 0x34 then 0x12.
class Bytes
{
public:
    void U8(uint8 value) { fData.push_back(value); }
    void U16(uint16 value)
    {
        fData.push_back(uint8(value));
        fData.push_back(uint8(value >> 8));
    }
    void U32(uint32 value)
    {
        for (int i = 0; i < 4; i++)
            fData.push_back(uint8(value >> (8 * i)));
    }
    // Low half first, so a 64-bit field is also little-endian as a whole.
    void U64(uint64 value)
    {
        U32(uint32(value));
        U32(uint32(value >> 32));
    }
    void Text(const std::string& text) { fData.insert(fData.end(), text.begin(), text.end()); }
    const uint8* Data() const { return fData.data(); }
    size_t Size() const { return fData.size(); }

private:
    std::vector<uint8> fData;
};

// MS-DOS date and time of a UTC time; times before 1980 are stored as its first second.
void DosTime(uint32 seconds, uint16* time, uint16* date)
{
    time_t value = time_t(seconds);
    struct tm parts = {};
    gmtime_r(&value, &parts);
    // tm_year counts from 1900 and the DOS year from 1980, so 80 is the first year the format can
    // hold; earlier times get the date (1 << 5) | 1, month 1 and day 1 of that year, and time 0.
    if (parts.tm_year < 80) {
        *time = 0;
        *date = (1 << 5) | 1;
        return;
    }
    // The year field has seven bits, so 127 years after 1980 is the latest it can hold; only the
    // year is capped.
    if (parts.tm_year > 80 + 127)
        parts.tm_year = 80 + 127;
    *time = uint16((parts.tm_hour << 11) | (parts.tm_min << 5) | (parts.tm_sec / 2));
    *date = uint16(((parts.tm_year - 80) << 9) | ((parts.tm_mon + 1) << 5) | parts.tm_mday);
}

// Whether text splits into sequences of a lead byte, whose high bits give a length of one to four,
// each followed by that many minus one continuation bytes of the form 10xxxxxx. A lead byte of
// another form, or a sequence cut off at the end, fails; an empty string passes.
bool IsValidUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // For example 0xC3 (high bits 110) starts a two-byte sequence and 0xE2 (1110) a three-byte
        // one.
        size_t length = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; k++) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2)
                return false;
        }
        i += length;
    }
    return true;
}

// The records that end an archive whose central directory of count entries starts at
// directoryStart: the Zip64 ones first when count needs them.
Bytes EndRecords(uint64 directoryStart, uint64 directorySize, uint64 count)
{
    // Zip64 records are added only for a count the 16-bit fields cannot hold; 0xFFFF itself is the
    // sentinel, so 65,535 entries already need them.
    const bool zip64 = count >= kMax16;
    Bytes end;
    if (zip64) {
        // The locator must point to the Zip64 end record, which starts right after the central
        // directory.
        const uint64 recordStart = directoryStart + directorySize;
        end.U32(kZip64EndSignature);
        // The Zip64 end record's size counts the bytes after this field: the 44 fixed bytes that
        // follow, with no extensible data.
        end.U64(44);
        end.U16(kMadeByUnix);
        end.U16(kVersionZip64);
        // This disk and the disk holding the directory are both 0, because the archive is one
        // part.
        end.U32(0);
        end.U32(0);
        end.U64(count);
        end.U64(count);
        end.U64(directorySize);
        end.U64(directoryStart);
        // Locator: disk 0 holds the Zip64 end record at recordStart, and there is 1 disk in all.
        end.U32(kZip64LocatorSignature);
        end.U32(0);
        end.U64(recordStart);
        end.U32(1);
    }
    end.U32(kEndSignature);
    // Disk numbers 0 again, then the entry counts on this disk and in all, which are equal.
    end.U16(0);
    end.U16(0);
    end.U16(zip64 ? kMax16 : uint16(count));
    end.U16(zip64 ? kMax16 : uint16(count));
    // Each 32-bit field holds its value or, from 0xFFFFFFFF up, the sentinel.
    end.U32(directorySize >= kMax32 ? kMax32 : uint32(directorySize));
    end.U32(directoryStart >= kMax32 ? kMax32 : uint32(directoryStart));
    // No archive comment.
    end.U16(0);
    return end;
}

// Names of plain ASCII need no UTF-8 flag; together with IsValidUtf8, this sets the flag only
// where it says something.
bool IsAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The fields a local and a central header share, from the version needed to the extra
// field's length, in that order.
template <class Entry> void PutSharedFields(const Entry& entry, Bytes& header)
{
    // Both headers take these fields from the same Entry, so a local and a central header agree on
    // them.
    uint16 time = 0, date = 0;
    DosTime(entry.mtime, &time, &date);
    header.U16(entry.zip64                       ? kVersionZip64
               : entry.method == kMethodDeflated ? kVersionDeflated
                                                 : kVersionStored);
    header.U16(entry.flags);
    header.U16(entry.method);
    header.U16(time);
    header.U16(date);
    header.U32(entry.crc);
    // A Zip64 entry's 32-bit sizes are the sentinel; the real ones follow in the Zip64 extra
    // field.
    header.U32(entry.zip64 ? kMax32 : uint32(entry.compressed));
    header.U32(entry.zip64 ? kMax32 : uint32(entry.size));
    header.U16(uint16(entry.name.size()));
    // Extra field length: 9 for the timestamp field (4 bytes of tag and size, 5 of data) plus 20
    // for the Zip64 field (4 bytes plus two 8-byte sizes); PutNameAndExtraFields must write
    // exactly these.
    header.U16(uint16(9 + (entry.zip64 ? 20 : 0)));
}

// The name and the extra fields both headers end with: the extended timestamp (the
// modification time only) and, for a large entry, the Zip64 sizes.
template <class Entry> void PutNameAndExtraFields(const Entry& entry, Bytes& header)
{
    header.Text(entry.name);
    header.U16(kTimestampTag);
    // Data size 5 is one flags byte and one 32-bit time; flag bit 0 says only the modification
    // time follows.
    header.U16(5);
    header.U8(1);
    header.U32(entry.mtime);
    if (entry.zip64) {
        header.U16(kZip64Tag);
        header.U16(16);
        // Uncompressed size comes before compressed, the order the Zip64 field requires;
        // _PatchLocalHeader writes the same two at the same place.
        header.U64(entry.size);
        header.U64(entry.compressed);
    }
}

} // namespace

// Owns the zlib stream across entries; ready is set only after deflateInit2 succeeds, so
// deflateEnd runs only on a stream that was set up.
struct ZipWriter::Deflater {
    z_stream stream = {};
    bool ready = false;
    ~Deflater()
    {
        if (ready)
            deflateEnd(&stream);
    }
};

// The deflater shell is made here, but its stream and buffers are only set up by the first
// deflated file.
ZipWriter::ZipWriter(BResourceSink& sink, int64 clampTime)
    : fSink(sink), fClampTime(clampTime), fDeflater(std::make_unique<Deflater>())
{
}

ZipWriter::~ZipWriter() = default;

uint32 ZipWriter::_StoredTime(int64 mtime) const
{
    // For example, with clampTime 1000 an mtime of 1500 is stored as 1000 and one of 900 as 900; a
    // negative clampTime turns clamping off, and negative times become 0.
    if (fClampTime >= 0 && mtime > fClampTime)
        mtime = fClampTime;
    // The timestamp field holds a signed 32-bit count.
    return uint32(std::clamp<int64>(mtime, 0, std::numeric_limits<int32>::max()));
}

status_t ZipWriter::Add(const std::string& source, const std::string& entryName, bool followLink,
                        std::string* problem)
{
    // Only the top entry's name is checked: an empty name, or one containing '/', would not be a
    // single entry at the archive's root. Names below it are built from folder listings.
    if (entryName.empty() || entryName.find('/') != std::string::npos) {
        *problem = "\"" + entryName + "\" is not a plain entry name";
        return B_BAD_VALUE;
    }
    return _AddPath(source, entryName, followLink, problem);
}

status_t ZipWriter::_AddPath(const std::string& path, const std::string& name, bool followLink,
                             std::string* problem)
{
    struct stat facts = {};
    // One call resolves the path; nothing here looks at its folders one by one.
    status_t found = followLink ? SystemCalls::GetStat(path.c_str(), &facts)
                                : SystemCalls::GetLinkStat(path.c_str(), &facts);
    if (found != B_OK) {
        *problem = "cannot read \"" + path + "\"";
        return B_ENTRY_NOT_FOUND;
    }
    Entry record;
    record.mtime = _StoredTime(int64(facts.st_mtime));
    record.mode = uint32(facts.st_mode);
    // The flag is set only when the name is not plain ASCII and decodes as UTF-8; other names are
    // stored as their bytes without it.
    if (!IsAscii(name) && IsValidUtf8(name))
        record.flags = kFlagUtf8;

    // A link is stored as itself: a stored entry whose data is the target text, with S_IFLNK kept
    // in the mode the central header carries.
    if (S_ISLNK(facts.st_mode)) {
        std::string target;
        status_t status = SystemCalls::ReadLink(path.c_str(), &target);
        if (status != B_OK) {
            *problem = "cannot read the link \"" + path + "\": " + SystemFailure::Describe(status);
            return B_IO_ERROR;
        }
        record.name = name;
        return _WriteStored(record, target);
    }
    if (S_ISDIR(facts.st_mode)) {
        // A folder is a stored, empty entry whose name ends in '/'. It is written before its
        // children, so it comes first in the archive even when listing the folder then fails.
        record.name = name + "/";
        status_t status = _WriteStored(record, std::string());
        if (status != B_OK)
            return status;
        std::vector<std::string> children;
        status = SystemCalls::ListFolder(path.c_str(), &children);
        if (status != B_OK) {
            *problem =
                "cannot read the folder \"" + path + "\": " + SystemFailure::Describe(status);
            return B_IO_ERROR;
        }
        // Sorted so the archive's order does not depend on the order the folder listing returns.
        std::sort(children.begin(), children.end());
        for (const std::string& child : children) {
            // Links inside a folder are never followed, whatever followLink was, because only the
            // path given to Add can be resolved; each child recurses, so the recursion is as deep
            // as the tree.
            status = _AddPath(path + "/" + child, name + "/" + child, false, problem);
            if (status != B_OK)
                return status;
        }
        return B_OK;
    }
    // Anything else, such as a device or a pipe, is refused.
    if (!S_ISREG(facts.st_mode)) {
        *problem = "\"" + path + "\" is neither a file, a folder nor a link";
        return B_BAD_VALUE;
    }
    record.name = name;
    // st_size only chooses between stored and deflated and decides whether Zip64 is used; the data
    // written is whatever the reads return.
    return _WriteFile(record, path, uint64(facts.st_size), problem);
}

status_t ZipWriter::_WriteLocalHeader(Entry& entry)
{
    // The offset is kept for _PatchLocalHeader and for the central header, which points back here.
    entry.offset = fSink.Position();
    Bytes header;
    header.U32(kLocalSignature);
    PutSharedFields(entry, header);
    PutNameAndExtraFields(entry, header);
    return fSink.Write(header.Data(), header.Size());
}

// Rewrites the checksum and sizes that were not known when the header was written.
status_t ZipWriter::_PatchLocalHeader(const Entry& entry)
{
    Bytes fields;
    fields.U32(entry.crc);
    fields.U32(entry.zip64 ? kMax32 : uint32(entry.compressed));
    fields.U32(entry.zip64 ? kMax32 : uint32(entry.size));
    // Offset 14 skips the signature and five 16-bit fields (version, flags, method, time, date) to
    // reach the checksum, after which come the two 32-bit sizes.
    status_t status = fSink.WriteAt(entry.offset + 14, fields.Data(), fields.Size());
    if (status != B_OK || !entry.zip64)
        return status;
    Bytes sizes;
    sizes.U64(entry.size);
    sizes.U64(entry.compressed);
    // The Zip64 sizes sit after the 30 fixed bytes, the name, the 9-byte timestamp field and the
    // Zip64 field's own tag and length; for a 10-byte name that is offset + 53.
    return fSink.WriteAt(entry.offset + 30 + entry.name.size() + 9 + 4, sizes.Data(), sizes.Size());
}

status_t ZipWriter::_WriteStored(Entry& entry, const std::string& data)
{
    // Stored data is its own compressed form, so both sizes are the data's length and the checksum
    // is known before the header is written; no patch is needed.
    entry.method = kMethodStored;
    entry.size = entry.compressed = data.size();
    entry.crc = uint32(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
    status_t status = _WriteLocalHeader(entry);
    if (status == B_OK && !data.empty())
        status = fSink.Write(data.data(), data.size());
    // Only an entry whose header and data were fully written is listed for the central directory.
    if (status == B_OK)
        fEntries.push_back(entry);
    return status;
}

status_t ZipWriter::_WriteFile(Entry& entry, const std::string& path, uint64 expectedSize,
                               std::string* problem)
{
    FileDescriptor file;
    status_t opened = SystemCalls::Open(path.c_str(), O_RDONLY | O_CLOEXEC, &file);
    if (opened != B_OK) {
        *problem = "cannot open \"" + path + "\"";
        return opened;
    }
    // A file that was empty when examined is stored without being read; any bytes it gained since
    // then are not packed.
    if (expectedSize == 0) {
        // Empty files are stored, as every zip tool does.
        return _WriteStored(entry, std::string());
    }
    entry.method = kMethodDeflated;
    // Deflated data never outgrows its input by more than a little; a file that could
    // reach 4 GiB carries its sizes in the Zip64 field.
    entry.zip64 = expectedSize >= 0xFF000000ull;
    status_t status = _WriteLocalHeader(entry);
    if (status != B_OK)
        return status;

    status = _Deflate(file.Get(), entry, path, problem);
    if (status != B_OK)
        return status;
    // A file below the threshold that reached 4 GiB while being read has no room for its sizes in
    // a header already written without Zip64, so the entry is refused.
    if (!entry.zip64 && (entry.size >= kMax32 || entry.compressed >= kMax32)) {
        *problem = "\"" + path + "\" grew while it was being packed";
        return B_IO_ERROR;
    }
    // For an entry without Zip64, the local header holds a zero checksum and zero sizes until this
    // patch.
    status = _PatchLocalHeader(entry);
    if (status == B_OK)
        fEntries.push_back(entry);
    return status;
}

// Central header: the local header's shared fields, with the creator's system, the comment, disk
// and attribute fields and the local header's offset added.
void ZipWriter::_AppendCentralHeader(const Entry& entry, std::vector<uint8>* block)
{
    Bytes header;
    header.U32(kCentralSignature);
    header.U16(kMadeByUnix);
    PutSharedFields(entry, header);
    header.U16(0); // comment
    header.U16(0); // disk
    header.U16(0); // internal attributes
    const bool folder = S_ISDIR(entry.mode);
    // The Unix mode goes in the high 16 bits of the external attributes, which readers use with a
    // Unix made-by; for example a folder of mode 040755 gives 0x41ED0010.
    header.U32((entry.mode << 16) | (folder ? kDosFolderBit : 0));
    header.U32(uint32(entry.offset));
    PutNameAndExtraFields(entry, header);
    block->insert(block->end(), header.Data(), header.Data() + header.Size());
}

status_t ZipWriter::_StartDeflater(std::string* problem)
{
    // Both 1 MiB buffers are allocated once, by the first deflated file, and kept for the writer's
    // life.
    if (fIn.empty()) {
        fIn.resize(kBlock);
        fOut.resize(kBlock);
    }
    z_stream& stream = fDeflater->stream;
    if (fDeflater->ready) {
        // A stream already set up is reset for the next entry rather than made again.
        deflateReset(&stream);
        return B_OK;
    }
    // Negative window bits give raw deflate data without a zlib header or trailer, the form a zip
    // entry holds; memory level 8 is zlib's default.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        *problem = "cannot start compressing";
        return B_NO_MEMORY;
    }
    fDeflater->ready = true;
    return B_OK;
}

status_t ZipWriter::_Deflate(int fd, Entry& entry, const std::string& path, std::string* problem)
{
    status_t status = _StartDeflater(problem);
    if (status != B_OK)
        return status;
    z_stream& stream = fDeflater->stream;
    // The compressed size is how much the sink grew while this entry's data was written.
    const uint64 dataStart = fSink.Position();
    uLong crc = crc32(0, nullptr, 0);
    uint64 size = 0;
    bool finished = false;
    while (!finished) {
        size_t count = 0;
        // A read of zero bytes means the end of the file, and only then is the stream finished.
        status = SystemCalls::Read(fd, fIn.data(), fIn.size(), &count);
        if (status != B_OK) {
            *problem = SystemFailure::Describe(status, path);
            return status;
        }
        // The checksum and size cover the uncompressed bytes as read, so a file that changes while
        // being read is recorded as it was read.
        crc = crc32(crc, fIn.data(), uInt(count));
        size += uint64(count);
        stream.next_in = fIn.data();
        stream.avail_in = uInt(count);
        const int flush = count == 0 ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        // deflate is called until it leaves room in the output buffer, meaning it has taken all
        // input; when finishing, it is called until it reports Z_STREAM_END, which may take
        // several full buffers.
        do {
            stream.next_out = fOut.data();
            stream.avail_out = uInt(fOut.size());
            result = deflate(&stream, flush);
            const size_t produced = fOut.size() - stream.avail_out;
            if (produced > 0) {
                status = fSink.Write(fOut.data(), produced);
                if (status != B_OK)
                    return status;
            }
        } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
        // Exactly one pass uses Z_FINISH: the one after the read that returned nothing.
        finished = flush == Z_FINISH;
    }
    entry.crc = uint32(crc);
    entry.size = size;
    entry.compressed = fSink.Position() - dataStart;
    return B_OK;
}

status_t ZipWriter::Finish(std::string* problem)
{
    // The central directory starts where the last entry's data ended.
    const uint64 directoryStart = fSink.Position();
    std::vector<uint8> block;
    // Writes and empties the pending block; an empty block writes nothing.
    auto flush = [&]() -> status_t {
        status_t status = block.empty() ? B_OK : fSink.Write(block.data(), block.size());
        block.clear();
        return status;
    };
    // Headers are gathered in blocks of about 1 MiB, so a large archive takes few sink writes
    // without holding its whole directory in memory.
    for (const Entry& entry : fEntries) {
        _AppendCentralHeader(entry, &block);
        if (block.size() >= kBlock) {
            status_t status = flush();
            if (status != B_OK)
                return status;
        }
    }
    // The bytes already written since directoryStart plus those still pending make up the whole
    // directory.
    const uint64 directorySize = fSink.Position() + block.size() - directoryStart;
    const Bytes end = EndRecords(directoryStart, directorySize, fEntries.size());
    // The end records go out in the same write as the last headers.
    block.insert(block.end(), end.Data(), end.Data() + end.Size());
    status_t status = flush();
    // A problem text set earlier is kept; this one is used only when none was.
    if (status != B_OK && problem->empty())
        *problem = "cannot write the archive's directory";
    return status;
}
