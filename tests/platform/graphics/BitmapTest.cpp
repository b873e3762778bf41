/*
 * Tests how BBitmap decodes archived BMessages and how GetRGBA converts each colour space to RGBA.
 * It also covers archive round trips, refusal of malformed archives, and row-length rules for
 * bitmaps made directly. Archive builds a message with the fields the decoder reads, leaving out
 * "_rowbytes" when given a negative value so the row length must be computed. PixelAt reads one
 * pixel from the four-bytes-per-pixel RGBA output, and Pixel builds the expected value.
 */
#include "Bitmap.h"

#include "Message.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// The 3 x 2 colour-mapped bitmap archive of the format notes, flattened, 152 bytes:
// rows black-white-transparent and white-black-transparent.
const std::vector<uint8> kCmap8Archive = {
    0x31, 0x42, 0x4F, 0x46, 0x01, 0x00, 0x00, 0x98, 0x98, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x01, 0x0B, 0x52, 0x54, 0x53, 0x43, 0x10, 0x05, 0x63, 0x6C, 0x61, 0x73, 0x73, 0x08, 0x00, 0x00,
    0x00, 0x42, 0x42, 0x69, 0x74, 0x6D, 0x61, 0x70, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x54, 0x43,
    0x45, 0x52, 0x10, 0x06, 0x5F, 0x66, 0x72, 0x61, 0x6D, 0x65, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0x3F, 0x0F, 0x47, 0x4E, 0x4F, 0x4C, 0x04,
    0x07, 0x5F, 0x63, 0x73, 0x70, 0x61, 0x63, 0x65, 0x04, 0x00, 0x00, 0x00, 0x0F, 0x47, 0x4E, 0x4F,
    0x4C, 0x04, 0x08, 0x5F, 0x62, 0x6D, 0x66, 0x6C, 0x61, 0x67, 0x73, 0x00, 0x00, 0x00, 0x00, 0x0F,
    0x47, 0x4E, 0x4F, 0x4C, 0x04, 0x09, 0x5F, 0x72, 0x6F, 0x77, 0x62, 0x79, 0x74, 0x65, 0x73, 0x04,
    0x00, 0x00, 0x00, 0x0F, 0x54, 0x57, 0x41, 0x52, 0x08, 0x05, 0x5F, 0x64, 0x61, 0x74, 0x61, 0x00,
    0x3F, 0xFF, 0x00, 0x3F, 0x00, 0xFF, 0x00, 0x00};

std::vector<uint8> Pixel(uint8 r, uint8 g, uint8 b, uint8 a)
{
    return {r, g, b, a};
}

// The RGBA output has four bytes a pixel and no row padding, so pixel (x, y) starts at (y * width
// + x) * 4; for width 3, pixel (2, 1) starts at byte 20.
std::vector<uint8> PixelAt(const std::vector<uint8>& rgba, int32 width, int32 x, int32 y)
{
    size_t at = (size_t(y) * width + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

BMessage Archive(BRect frame, int32 space, int32 rowBytes, const std::vector<uint8>& data)
{
    BMessage archive;
    archive.AddString("class", "BBitmap");
    archive.AddRect("_frame", frame);
    archive.AddInt32("_cspace", space);
    archive.AddInt32("_bmflags", 0);
    // A negative rowBytes leaves the field out, so the bitmap must compute its own row length.
    if (rowBytes >= 0)
        archive.AddInt32("_rowbytes", rowBytes);
    archive.AddData("_data", B_RAW_TYPE, data.data(), ssize_t(data.size()));
    return archive;
}

} // namespace

TEST(Bitmap, DecodesTheColourMappedWorkedExample)
{
    ASSERT_EQ(kCmap8Archive.size(), 152u);
    BMessage archive;
    ASSERT_EQ(archive.Unflatten(kCmap8Archive), B_OK);
    BBitmap bitmap(&archive);
    ASSERT_EQ(bitmap.InitCheck(), B_OK);
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.ColorSpace(), B_CMAP8);
    // Three one-byte pixels are padded to a four-byte row.
    EXPECT_EQ(bitmap.BytesPerRow(), 4);
    EXPECT_EQ(bitmap.Bounds(), BRect(0, 0, 2, 1));

    std::vector<uint8> rgba;
    ASSERT_EQ(bitmap.GetRGBA(&rgba), B_OK);
    ASSERT_EQ(rgba.size(), 3u * 2u * 4u);
    EXPECT_EQ(PixelAt(rgba, 3, 0, 0), Pixel(0, 0, 0, 255));
    EXPECT_EQ(PixelAt(rgba, 3, 1, 0), Pixel(255, 255, 255, 255));
    // The third column holds the transparent entry, so only alpha is checked there.
    EXPECT_EQ(PixelAt(rgba, 3, 2, 0)[3], 0);
    EXPECT_EQ(PixelAt(rgba, 3, 0, 1), Pixel(255, 255, 255, 255));
    EXPECT_EQ(PixelAt(rgba, 3, 1, 1), Pixel(0, 0, 0, 255));
    EXPECT_EQ(PixelAt(rgba, 3, 2, 1)[3], 0);
}

TEST(Bitmap, ArchiveRoundTripsToTheSameBytes)
{
    BMessage archive;
    ASSERT_EQ(archive.Unflatten(kCmap8Archive), B_OK);
    BBitmap bitmap(&archive);
    BMessage again;
    ASSERT_EQ(bitmap.Archive(&again), B_OK);
    // Flatten must reproduce all 152 bytes, field order and padding included.
    EXPECT_EQ(again.Flatten(), kCmap8Archive);
}

TEST(Bitmap, DecodesRgb32AndRgba32ByteOrder)
{
    // Two pixels a row plus four padding bytes; B, G, R, X in memory.
    std::vector<uint8> data = {0x10, 0x20, 0x30, 0x00, 0x77, 0x74, 0x77, 0x00, 9, 9, 9, 9,
                               0xFF, 0x00, 0x00, 0x80, 0x00, 0xFF, 0x00, 0x40, 9, 9, 9, 9};
    // 12 bytes a row: two four-byte pixels plus four padding bytes that the decoder must skip.
    BMessage archive = Archive(BRect(0, 0, 1, 1), B_RGB32, 12, data);
    BBitmap rgb(&archive);
    ASSERT_EQ(rgb.InitCheck(), B_OK);
    std::vector<uint8> rgba;
    ASSERT_EQ(rgb.GetRGBA(&rgba), B_OK);
    // In memory the order is B, G, R, X, so bytes 0x10, 0x20, 0x30 become red 0x30, green 0x20,
    // blue 0x10.
    EXPECT_EQ(PixelAt(rgba, 2, 0, 0), Pixel(0x30, 0x20, 0x10, 255));
    EXPECT_EQ(PixelAt(rgba, 2, 1, 0)[3], 0);                   // the transparent magic colour
    EXPECT_EQ(PixelAt(rgba, 2, 0, 1), Pixel(0, 0, 0xFF, 255)); // X is not alpha
    EXPECT_EQ(PixelAt(rgba, 2, 1, 1), Pixel(0, 0xFF, 0, 255));

    BMessage alphaArchive = Archive(BRect(0, 0, 1, 1), B_RGBA32, 12, data);
    BBitmap withAlpha(&alphaArchive);
    ASSERT_EQ(withAlpha.GetRGBA(&rgba), B_OK);
    // In B_RGBA32 the fourth byte is alpha, 0x80 here, where B_RGB32 gave 255 for the same bytes.
    EXPECT_EQ(PixelAt(rgba, 2, 0, 1), Pixel(0, 0, 0xFF, 0x80));
    EXPECT_EQ(PixelAt(rgba, 2, 1, 1), Pixel(0, 0xFF, 0, 0x40));
}

TEST(Bitmap, DecodesGrey8WithComputedRowLength)
{
    std::vector<uint8> data = {0, 128, 255, 0, 7, 8, 9, 0};
    // Three grey bytes round up to a four-byte row, so the eight bytes are rows 0, 128, 255 and 7,
    // 8, 9, each with one padding byte.
    BMessage archive = Archive(BRect(0, 0, 2, 1), B_GRAY8, -1, data);
    BBitmap bitmap(&archive);
    ASSERT_EQ(bitmap.InitCheck(), B_OK);
    EXPECT_EQ(bitmap.BytesPerRow(), 4);
    std::vector<uint8> rgba;
    ASSERT_EQ(bitmap.GetRGBA(&rgba), B_OK);
    EXPECT_EQ(PixelAt(rgba, 3, 1, 0), Pixel(128, 128, 128, 255));
    EXPECT_EQ(PixelAt(rgba, 3, 2, 1), Pixel(9, 9, 9, 255));
}

TEST(Bitmap, RefusesMalformedArchives)
{
    std::vector<uint8> data(8, 0);
    // Data of the wrong length.
    BMessage shortData = Archive(BRect(0, 0, 2, 1), B_CMAP8, 4, std::vector<uint8>(7, 0));
    EXPECT_EQ(BBitmap(&shortData).InitCheck(), B_BAD_DATA);
    // Rows shorter than the pixels.
    BMessage shortRows = Archive(BRect(0, 0, 2, 1), B_RGB32, 4, data);
    EXPECT_EQ(BBitmap(&shortRows).InitCheck(), B_BAD_DATA);
    // Inverted or absurd frames.
    BMessage inverted = Archive(BRect(0, 0, -2, 1), B_CMAP8, 4, data);
    EXPECT_NE(BBitmap(&inverted).InitCheck(), B_OK);
    BMessage huge = Archive(BRect(0, 0, 1e9f, 1e9f), B_CMAP8, -1, data);
    EXPECT_NE(BBitmap(&huge).InitCheck(), B_OK);
    BMessage notANumber = Archive(BRect(0, 0, NAN, 1), B_CMAP8, -1, data);
    EXPECT_NE(BBitmap(&notANumber).InitCheck(), B_OK);
    // Unknown colour space, missing fields, negative rows.
    BMessage yuv = Archive(BRect(0, 0, 2, 1), B_YUV422, 4, data);
    EXPECT_NE(BBitmap(&yuv).InitCheck(), B_OK);
    BMessage empty;
    EXPECT_EQ(BBitmap(&empty).InitCheck(), B_BAD_DATA);
    EXPECT_EQ(BBitmap(static_cast<const BMessage*>(nullptr)).InitCheck(), B_BAD_DATA);
    BMessage negativeRows = Archive(BRect(0, 0, 2, 1), B_CMAP8, -1, data);
    negativeRows.AddInt32("_rowbytes", -4);
    EXPECT_NE(BBitmap(&negativeRows).InitCheck(), B_OK);
    // Rows x height beyond the memory limit are refused before allocating.
    BMessage wide = Archive(BRect(0, 0, 16383, 16383), B_RGB32, -1, data);
    EXPECT_EQ(BBitmap(&wide).InitCheck(), B_NO_MEMORY);
}

TEST(Bitmap, MissingDataLeavesZeroedPixels)
{
    BMessage archive;
    archive.AddRect("_frame", BRect(0, 0, 1, 0));
    archive.AddInt32("_cspace", B_CMAP8);
    BBitmap bitmap(&archive);
    ASSERT_EQ(bitmap.InitCheck(), B_OK);
    std::vector<uint8> rgba;
    ASSERT_EQ(bitmap.GetRGBA(&rgba), B_OK);
    // With no "_data" the bits stay zero, and index 0 of the system palette is opaque black.
    EXPECT_EQ(PixelAt(rgba, 2, 1, 0), Pixel(0, 0, 0, 255));
}

TEST(Bitmap, NewBitmapTakesBitsUpToItsEnd)
{
    BBitmap bitmap(BRect(0, 0, 23, 23), B_CMAP8);
    ASSERT_EQ(bitmap.InitCheck(), B_OK);
    // 24 x 24 one-byte pixels in 24-byte rows make 576 bytes; SetBits then copies only the first
    // 576 of the 600 offered.
    EXPECT_EQ(bitmap.BitsLength(), 576);
    std::vector<uint8> bits(600, 0x3F);
    bitmap.SetBits(bits.data(), int32(bits.size()), 0);
    EXPECT_EQ(bitmap.Bits()[575], 0x3F);
    bitmap.SetBits(bits.data(), 10, 1000); // past the end: ignored
    // Rows are padded to a multiple of four bytes. Five RGB24 pixels need 15 bytes and get 16; ten
    // GRAY1 pixels need 2 bytes and get 4.
    EXPECT_EQ(BBitmap(BRect(0, 0, 4, 0), B_RGB24).BytesPerRow(), 16);
    EXPECT_EQ(BBitmap(BRect(0, 0, 9, 0), B_GRAY1).BytesPerRow(), 4);
}

TEST(Bitmap, DecodesSixteenBitAndMonochromePixels)
{
    BBitmap rgb16(BRect(0, 0, 0, 0), B_RGB16);
    uint8 red[2] = {0x00, 0xF8}; // little-endian 0xF800
    // Red is the top five bits of 0xF800, 31, which scales to 255.
    rgb16.SetBits(red, 2, 0);
    std::vector<uint8> rgba;
    ASSERT_EQ(rgb16.GetRGBA(&rgba), B_OK);
    EXPECT_EQ(rgba, Pixel(255, 0, 0, 255));

    BBitmap mono(BRect(0, 0, 1, 0), B_GRAY1);
    uint8 bits = 0x80;
    mono.SetBits(&bits, 1, 0);
    ASSERT_EQ(mono.GetRGBA(&rgba), B_OK);
    // The set first bit decodes as black and the clear second bit as white.
    EXPECT_EQ(PixelAt(rgba, 2, 0, 0), Pixel(0, 0, 0, 255));
    EXPECT_EQ(PixelAt(rgba, 2, 1, 0), Pixel(255, 255, 255, 255));
}

TEST(Bitmap, DecodesBigEndianTwentyFourBitAndFifteenBitSpaces)
{
    // Each case is one pixel decoded through a four-byte row. Big-endian 32-bit pixels are stored
    // X or A, then R, G, B, so the first byte is alpha only in B_RGBA32_BIG. B_RGB24 stores B, G,
    // R and B_RGB24_BIG stores R, G, B. Big-endian 0xFFE0 is red 31, green 63, blue 0: yellow. In
    // the 15-bit cases blue 16 becomes 132, which is (16 << 3) | (16 >> 2). B_RGB15 ignores the
    // top bit, while B_RGBA15 gives alpha 255 when it is set and 0 when it is clear.
    struct Case {
        color_space space;
        std::vector<uint8> bytes; // one pixel, padded to a 4-byte row
        std::vector<uint8> rgba;
    } cases[] = {
        {B_RGB32_BIG, {0xAA, 0x10, 0x20, 0x30}, {0x10, 0x20, 0x30, 255}},
        {B_RGBA32_BIG, {0xAA, 0x10, 0x20, 0x30}, {0x10, 0x20, 0x30, 0xAA}},
        {B_RGB24, {0x10, 0x20, 0x30, 0}, {0x30, 0x20, 0x10, 255}},
        {B_RGB24_BIG, {0x10, 0x20, 0x30, 0}, {0x10, 0x20, 0x30, 255}},
        {B_RGB16_BIG, {0xFF, 0xE0, 0, 0}, {255, 255, 0, 255}},
        // Red 31, green 0, blue 16, with and without the top (alpha) bit.
        {B_RGB15, {0x10, 0x7C, 0, 0}, {255, 0, 132, 255}},
        {B_RGBA15, {0x10, 0xFC, 0, 0}, {255, 0, 132, 255}},
        {B_RGBA15, {0x10, 0x7C, 0, 0}, {255, 0, 132, 0}},
        {B_RGB15_BIG, {0x7C, 0x10, 0, 0}, {255, 0, 132, 255}},
        {B_RGBA15_BIG, {0x7C, 0x10, 0, 0}, {255, 0, 132, 0}},
    };
    for (const Case& c : cases) {
        BMessage archive = Archive(BRect(0, 0, 0, 0), c.space, 4, c.bytes);
        BBitmap bitmap(&archive);
        // The colour space is streamed into the failure message so a failing case can be told
        // apart.
        ASSERT_EQ(bitmap.InitCheck(), B_OK) << c.space;
        std::vector<uint8> rgba;
        ASSERT_EQ(bitmap.GetRGBA(&rgba), B_OK) << c.space;
        EXPECT_EQ(rgba, c.rgba) << c.space;
    }
}
