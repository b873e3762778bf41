/*
 * Writes small portable pixmaps to a scratch folder and checks that GetBitmap decodes them into
 * 32-bit pixels stored blue, green, red, alpha. It returns null for an unreadable file, a missing
 * file or a null path.
 */
#include "TranslationUtils.h"

#include "Bitmap.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(TranslationUtils, GetBitmapReadsOnePictureAsBlueGreenRedAlpha)
{
    scratch::Dir folder{"pictures"};
    // A 2 x 1 colour picture (red, then blue) and a 1 x 1 grey one, as portable pixmaps.
    std::string colour =
        std::string("P6\n2 1\n255\n") + '\xff' + '\0' + '\0' + '\0' + '\0' + '\xff';
    std::string grey = std::string("P5\n1 1\n255\n") + '\x40';
    ASSERT_TRUE(scratch::WriteFile(folder / "colour.ppm", colour));
    ASSERT_TRUE(scratch::WriteFile(folder / "grey.pgm", grey));
    ASSERT_TRUE(scratch::WriteFile(folder / "text.ppm", "not a picture\n"));
    struct Case {
        std::string path;
        std::vector<uint8> bytes; // empty: no bitmap
    } cases[] = {
        {folder / "colour.ppm", {0, 0, 255, 255, 255, 0, 0, 255}},
        {folder / "grey.pgm", {0x40, 0x40, 0x40, 255}},
        {folder / "text.ppm", {}},
        {folder / "missing.png", {}},
    };
    // Red (ff 00 00) becomes 0, 0, 255, 255 and blue becomes 255, 0, 0, 255; a grey level is
    // copied into all three colour bytes with full alpha.
    for (const Case& c : cases) {
        std::unique_ptr<BBitmap> bitmap = BTranslationUtils::GetBitmap(c.path.c_str());
        if (c.bytes.empty()) {
            EXPECT_EQ(bitmap, nullptr) << c.path;
            continue;
        }
        ASSERT_NE(bitmap, nullptr) << c.path;
        EXPECT_EQ(bitmap->ColorSpace(), B_RGBA32);
        // Each pixel is four bytes, so 8 expected bytes mean a 2-pixel row whose right edge is 1.
        EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, float(c.bytes.size() / 4) - 1, 0));
        std::vector<uint8> bytes(bitmap->Bits(), bitmap->Bits() + c.bytes.size());
        EXPECT_EQ(bytes, c.bytes) << c.path;
    }
    EXPECT_EQ(BTranslationUtils::GetBitmap(nullptr), nullptr);
}
