/*
 * Encodes an RGBA pixel buffer as a minimal PNG: an IHDR header, one IDAT chunk and an empty IEND.
 * The IDAT chunk holds a zlib stream made only of stored deflate blocks. Each chunk carries a
 * CRC-32 of its type and data, and the stream ends with the Adler-32 of the filtered rows. Write
 * encodes first and removes the target when writing fails.
 */
#include "LibPngFile.h"

#include "Entry.h"
#include "WholeFile.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace
{

// The largest block the deflate format stores without compression.
constexpr size_t kStoredBlock = 65535;

uint32 Crc32(const std::string& bytes, size_t start)
{
    // The table is built once, on first use, from the reflected CRC-32 polynomial. The language
    // makes this static initialisation run once even across threads.
    static const std::array<uint32, 256> kTable = [] {
        std::array<uint32, 256> table{};
        for (uint32 n = 0; n < 256; n++) {
            uint32 c = n;
            for (int k = 0; k < 8; k++)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }();
    uint32 crc = 0xFFFFFFFFu;
    // The start index skips the length field already in out, because a chunk CRC covers only the
    // type and the data.
    for (size_t index = start; index < bytes.size(); index++)
        crc = kTable[(crc ^ uint8(bytes[index])) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

uint32 Adler32(const std::string& bytes)
{
    uint32 a = 1, b = 0;
    for (char c : bytes) {
        a = (a + uint8(c)) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void PutBigEndian(std::string* out, uint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(char((value >> shift) & 0xFF));
}

// Appends a chunk: length, type, data and the CRC of type and data.
void PutChunk(std::string* out, const char* type, const std::string& data)
{
    PutBigEndian(out, uint32(data.size()));
    size_t start = out->size();
    out->append(type, 4);
    out->append(data);
    PutBigEndian(out, Crc32(*out, start));
}

} // namespace

std::string LibPngFile::Encode(int32 width, int32 height, const std::vector<uint8>& rgba)
{
    // The product is taken in size_t, so large sizes do not wrap as they would in int32. A short
    // vector is rejected before any pixel is read.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4)
        return std::string();

    std::string header;
    PutBigEndian(&header, uint32(width));
    PutBigEndian(&header, uint32(height));
    header += char(8); // bits per sample
    header += char(6); // RGBA
    header += char(0); // deflate
    header += char(0); // adaptive filtering
    header += char(0); // no interlace

    // Every row starts with filter type 0 (none).
    std::string raw;
    // Each row adds one filter byte, so a 2 x 1 image gives 1 + 8 = 9 raw bytes.
    raw.reserve(size_t(height) * (size_t(width) * 4 + 1));
    for (int32 row = 0; row < height; row++) {
        raw += char(0);
        const uint8* pixels = rgba.data() + size_t(row) * size_t(width) * 4;
        raw.append(reinterpret_cast<const char*>(pixels), size_t(width) * 4);
    }
    std::string stream;
    stream += char(0x78); // deflate, 32 KB window
    stream += char(0x01); // no preset dictionary, check bits
    // Blocks hold at most 65535 bytes, so 70000 raw bytes become blocks of 65535 and 4465.
    for (size_t offset = 0; offset < raw.size(); offset += kStoredBlock) {
        size_t length = std::min(kStoredBlock, raw.size() - offset);
        bool last = offset + length == raw.size();
        // The block header is 1 for the final block, then the length low byte first, then its
        // one's complement. For 9 bytes this is 01 09 00 F6 FF.
        stream += char(last ? 1 : 0);
        stream += char(length & 0xFF);
        stream += char(length >> 8);
        stream += char(~length & 0xFF);
        stream += char((~length >> 8) & 0xFF);
        stream.append(raw, offset, length);
    }
    PutBigEndian(&stream, Adler32(raw));

    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(&png, "IHDR", header);
    PutChunk(&png, "IDAT", stream);
    PutChunk(&png, "IEND", std::string());
    return png;
}

bool LibPngFile::Write(const std::string& path, int32 width, int32 height,
                       const std::vector<uint8>& rgba)
{
    std::string png = Encode(width, height, rgba);
    if (png.empty())
        return false;
    status_t status = WholeFile::Write(path, png);
    if (status != B_OK)
        BEntry(path.c_str()).Remove();
    return status == B_OK;
}
