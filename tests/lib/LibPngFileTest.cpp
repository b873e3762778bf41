/*
 * Tests the PNG encoder on its byte layout, its size checks and a round trip through an outside
 * tool. BigEndian reads a four-byte number stored most significant byte first, which is how PNG
 * stores chunk lengths and header fields.
 */
#include "LibPngFile.h"

#include "Scratch.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{

uint32 BigEndian(const std::string& bytes, size_t at)
{
    return (uint32(uint8(bytes[at])) << 24) | (uint32(uint8(bytes[at + 1])) << 16) |
           (uint32(uint8(bytes[at + 2])) << 8) | uint32(uint8(bytes[at + 3]));
}

} // namespace

TEST(LibPngFile, EncodesAnRgbaImageWithItsRowsStored)
{
    std::vector<uint8> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 1, 2, 3, 4};
    std::string png = LibPngFile::Encode(2, 2, rgba);
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // The width sits at offset 16, after the 8-byte signature, the 4-byte chunk length and the
    // 4-byte chunk type; the height follows at 20.
    EXPECT_EQ(BigEndian(png, 16), 2u);
    EXPECT_EQ(BigEndian(png, 20), 2u);
    EXPECT_EQ(png.substr(24, 2), std::string("\x08\x06", 2)); // 8 bits, RGBA
    // The rows, each after its filter byte 0, stand in the stored deflate block.
    std::string rows = std::string(1, '\0') + std::string(rgba.begin(), rgba.begin() + 8) +
                       std::string(1, '\0') + std::string(rgba.begin() + 8, rgba.end());
    EXPECT_NE(png.find(rows), std::string::npos);
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
}

TEST(LibPngFile, RefusesPixelsThatDoNotMatchTheSize)
{
    // 15 bytes cannot fill 2 x 2 pixels of 4 bytes each, which needs 16, and a zero-sized image is
    // refused too; both give an empty string.
    EXPECT_EQ(LibPngFile::Encode(2, 2, std::vector<uint8>(15)), "");
    EXPECT_EQ(LibPngFile::Encode(0, 0, {}), "");
    scratch::Dir dir;
    EXPECT_FALSE(LibPngFile::Write(dir / "bad.png", 4, 4, std::vector<uint8>(3)));
    // A failed Write leaves no file behind.
    EXPECT_FALSE(scratch::Exists(dir / "bad.png"));
}

TEST(LibPngFile, ImageToolsReadWhatIsWritten)
{
    // A picture larger than one stored block, read back by an independent decoder.
    const int32 size = 256;
    std::vector<uint8> rgba(size_t(size) * size * 4);
    for (size_t index = 0; index < rgba.size(); index++)
        rgba[index] = uint8(index * 7);
    scratch::Dir dir;
    ASSERT_TRUE(LibPngFile::Write(dir / "icon.png", size, size, rgba));
    // The round trip needs the convert tool on the PATH; without it the test is skipped rather
    // than failed.
    if (std::system("command -v convert > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no image tool to read it back";
    std::string command =
        "convert '" + (dir / "icon.png") + "' -depth 8 'rgba:" + (dir / "pixels") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // convert writes the raw RGBA bytes, which must equal the input exactly.
    EXPECT_TRUE(scratch::ReadFile(dir / "pixels") == std::string(rgba.begin(), rgba.end()));
}
