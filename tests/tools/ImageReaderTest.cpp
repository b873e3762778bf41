/*
 * Checks that ImageReader decodes image bytes into B_RGB32 bitmaps: text and binary PPM at various
 * depths, PNG with transparency, a range of broken inputs, and a file read from disk. A PNG
 * encoder is not needed because RgbaPng assembles a minimal file by hand from Chunk, BigEndian and
 * Crc32, with the pixel rows wrapped in a zlib stream made of one stored block. Decode hides the
 * out-parameter calling style and returns null on any failure. PixelAt reads a pixel back in red,
 * green, blue order from the bitmap's stored byte order.
 */
#include "ImageReader.h"

#include "BuilderFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// A pixel of a B_RGB32 bitmap as red, green, blue.
struct Rgb {
    int red, green, blue;
    // A defaulted comparison lets EXPECT_EQ compare whole pixels and print both sides when they
    // differ.
    bool operator==(const Rgb&) const = default;
};

Rgb PixelAt(const BBitmap& bitmap, int32 x, int32 y)
{
    // Rows are BytesPerRow apart, which can be more than 4 x width, and each pixel takes 4 bytes.
    const uint8* p = bitmap.Bits() + y * bitmap.BytesPerRow() + 4 * x;
    // The bitmap stores each pixel as blue, green, red, then a fourth byte, so the first three
    // bytes are reversed here.
    return {p[2], p[1], p[0]};
}

std::unique_ptr<BBitmap> Decode(const std::string& bytes, std::string* problem = nullptr)
{
    std::unique_ptr<BBitmap> bitmap;
    std::string ignored;
    // When the caller passes no problem string, a local one takes the message so ReadBytes always
    // gets somewhere to write. Any status other than B_OK becomes null.
    if (ImageReader::ReadBytes(bytes, &bitmap, problem ? problem : &ignored) != B_OK)
        return nullptr;
    return bitmap;
}

uint32 Crc32(const std::string& bytes)
{
    uint32 crc = 0xffffffff;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        // The expression 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so
        // the constant is XORed in only on those steps, without a branch.
        for (int bit = 0; bit < 8; bit++)
            crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

std::string BigEndian(uint32 value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string Chunk(const std::string& type, const std::string& data)
{
    // The length field counts the data alone, while the CRC covers the type and the data together,
    // as PNG requires.
    return BigEndian(uint32(data.size())) + type + data + BigEndian(Crc32(type + data));
}

// A PNG of RGBA pixels (rows of 4 x width bytes), deflated as one stored block.
std::string RgbaPng(uint32 width, uint32 height, const std::string& pixels)
{
    std::string raw;
    for (uint32 y = 0; y < height; y++)
        raw += '\0' + pixels.substr(y * width * 4, width * 4);
    // These two sums modulo 65521 form the zlib stream's checksum, which is written big-endian
    // after the data as (b << 16) | a.
    uint32 a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block holds at most 65535 bytes, so raw must fit in 16 bits. Its length is written
    // low byte first, followed by the length's ones' complement.
    const uint16 length = uint16(raw.size());
    std::string zlib = "\x78\x01";
    zlib += '\x01';
    zlib +=
        {char(length & 0xff), char(length >> 8), char(~length & 0xff), char((~length >> 8) & 0xff)};
    zlib += raw + BigEndian((b << 16) | a);
    std::string header =
        BigEndian(width) + BigEndian(height) + std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", zlib) +
           Chunk("IEND", "");
}

} // namespace

TEST(ImageReader, BinaryPpmBecomesBlueGreenRedPixels)
{
    // Two pixels at depth 255 map byte for byte. The red pixel becomes 00 00 ff ff in memory and
    // 10 20 30 becomes 30 20 10 ff, so a width of 2 gives 8 bytes per row.
    auto bitmap = Decode(std::string("P6\n# a comment\n2 1\n255\n") +
                         std::string("\xff\x00\x00\x10\x20\x30", 6));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->ColorSpace(), B_RGB32);
    EXPECT_EQ(bitmap->Width(), 2);
    EXPECT_EQ(bitmap->Height(), 1);
    EXPECT_EQ(bitmap->BytesPerRow(), 8);
    EXPECT_EQ(std::memcmp(bitmap->Bits(), "\x00\x00\xff\xff\x30\x20\x10\xff", 8), 0);
}

TEST(ImageReader, TextAndSixteenBitPpmAreScaled)
{
    // Values are scaled from maximum 15 to 255. 15 becomes 255 and 7 becomes 7 x 255 / 15 = 119.
    auto text = Decode("P3 1 2 15\n15 0 0\n0 15 7\n");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(PixelAt(*text, 0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(*text, 0, 1), (Rgb{0, 255, 119}));

    // Sixteen-bit samples are scaled down. 0xffff becomes 255, and 0x8000 (32768 x 255 / 65535 =
    // 127.5) becomes 128.
    auto wide = Decode(std::string("P6 1 1 65535\n") + std::string("\xff\xff\x80\x00\x00\x00", 6));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(PixelAt(*wide, 0, 0), (Rgb{255, 128, 0}));
}

TEST(ImageReader, RefusesBrokenOrHugeImages)
{
    std::string problem;
    // A 2 x 2 binary image needs 12 pixel bytes, but only 3 follow the header.
    EXPECT_EQ(Decode(std::string("P6 2 2 255\n") + "\x01\x02\x03", &problem), nullptr);
    EXPECT_NE(problem.find("truncated"), std::string::npos);
    EXPECT_EQ(Decode("P3 2 2 255\n1 2 3 4 5 6 7 8 9 10 11", &problem), nullptr);
    // 100000 x 100000 pixels is refused before any pixels are read.
    EXPECT_EQ(Decode("P6 100000 100000 255\n", &problem), nullptr);
    EXPECT_NE(problem.find("larger"), std::string::npos);
    // Zero width, a zero maximum, a non-numeric height and a maximum above 16 bits are each
    // refused.
    EXPECT_EQ(Decode("P6 0 5 255\n", &problem), nullptr);
    EXPECT_EQ(Decode("P6 2 2 0\n", &problem), nullptr);
    EXPECT_EQ(Decode("P6 2 x 255\n", &problem), nullptr);
    EXPECT_EQ(Decode("P6 1 1 70000\n\x01\x02\x03\x04\x05\x06", &problem), nullptr);
    EXPECT_EQ(Decode("GIF89a", &problem), nullptr);
    EXPECT_NE(problem.find("not a PNG or PPM"), std::string::npos);
    EXPECT_EQ(Decode("", &problem), nullptr);
    // The PNG signature alone is not enough: the bytes after it must parse, and the problem
    // mentions PNG.
    EXPECT_EQ(Decode(std::string("\x89PNG\r\n\x1a\n", 8) + "garbage", &problem), nullptr);
    EXPECT_NE(problem.find("PNG"), std::string::npos);
}

TEST(ImageReader, PngTransparencyIsLaidOverWhite)
{
    // Opaque red, fully transparent, half-transparent black.
    const std::string pixels("\xff\x00\x00\xff"
                             "\x00\x00\x00\x00"
                             "\x00\x00\x00\x80",
                             12);
    // One 3 x 1 row yields a 13-byte raw stream inside a single stored block.
    auto bitmap = Decode(RgbaPng(3, 1, pixels));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 3);
    EXPECT_EQ(PixelAt(*bitmap, 0, 0), (Rgb{255, 0, 0}));
    // Full transparency gives the white background.
    EXPECT_EQ(PixelAt(*bitmap, 1, 0), (Rgb{255, 255, 255}));
    const Rgb half = PixelAt(*bitmap, 2, 0);
    // Blended in linear light, so lighter than the plain average of the two.
    EXPECT_GT(half.red, 100);
    // The half-transparent black gives an equal grey on all three channels, inside these bounds.
    EXPECT_LT(half.red, 220);
    EXPECT_EQ(half.red, half.green);
    EXPECT_EQ(half.green, half.blue);
}

TEST(ImageReader, ReadsTheExampleImageFromItsFile)
{
    std::unique_ptr<BBitmap> bitmap;
    std::string problem;
    const std::string path = std::string(VELQUOR_EXAMPLE_SOURCE) + "/about.png";
    // The example package's about picture decodes from its path at 150 x 200.
    ASSERT_EQ(ImageReader::Read(path.c_str(), &bitmap, &problem), B_OK) << problem;
    EXPECT_EQ(bitmap->Width(), 150);
    EXPECT_EQ(bitmap->Height(), 200);
    // A path that does not exist gives B_ENTRY_NOT_FOUND, not a generic error.
    EXPECT_EQ(ImageReader::Read("/nonexistent/image.png", &bitmap, &problem), B_ENTRY_NOT_FOUND);
}
