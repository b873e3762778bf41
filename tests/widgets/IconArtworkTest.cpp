/*
 * Checks PaintIcon, which draws one of three icon kinds, optionally with a link mark, into a
 * colour-mapped bitmap and reports whether it drew. Small helpers paint square bitmaps and read
 * pixels by row stride. The tests compare the kinds with each other, a marked icon with a plain
 * one and a 16-pixel icon with a 32-pixel one, and check that a bitmap that is not CMAP8 is left
 * untouched.
 */
#include "IconArtwork.h"

#include "Bitmap.h"
#include "SystemPalette.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

BBitmap Icon(IconKind kind, bool link, int size = 32)
{
    BBitmap bitmap(BRect(0, 0, size - 1, size - 1), B_CMAP8);
    EXPECT_TRUE(PaintIcon(bitmap, kind, link));
    return bitmap;
}

// Rows are addressed by BytesPerRow rather than width, so any padding at the end of a row is
// skipped.
uint8 At(const BBitmap& bitmap, int x, int y)
{
    return bitmap.Bits()[y * bitmap.BytesPerRow() + x];
}

// Counts the pixels that are not the transparent index.
int Opaque(const BBitmap& bitmap)
{
    int count = 0;
    for (int y = 0; y < bitmap.Height(); y++) {
        for (int x = 0; x < bitmap.Width(); x++)
            count += At(bitmap, x, y) != B_TRANSPARENT_MAGIC_CMAP8;
    }
    return count;
}

} // namespace

TEST(IconArtwork, TheKindsLookDifferentAndLeaveTheCornersClear)
{
    BBitmap document = Icon(IconKind::kDocument, false);
    BBitmap folder = Icon(IconKind::kFolder, false);
    BBitmap application = Icon(IconKind::kApplication, false);
    auto bits = [](const BBitmap& b) {
        return std::vector<uint8>(b.Bits(), b.Bits() + b.BitsLength());
    };
    EXPECT_NE(bits(document), bits(folder));
    EXPECT_NE(bits(folder), bits(application));
    EXPECT_NE(bits(application), bits(document));
    for (const BBitmap* icon : {&document, &folder, &application}) {
        EXPECT_EQ(At(*icon, 0, 0), B_TRANSPARENT_MAGIC_CMAP8);
        EXPECT_EQ(At(*icon, 31, 0), B_TRANSPARENT_MAGIC_CMAP8);
        EXPECT_EQ(At(*icon, 31, 31), B_TRANSPARENT_MAGIC_CMAP8);
        // Drawn, in more than one colour.
        EXPECT_GT(Opaque(*icon), 200);
        std::set<uint8> colours(icon->Bits(), icon->Bits() + icon->BitsLength());
        // The corners hold the transparent index, so more than two distinct values means at least
        // two drawn colours.
        EXPECT_GT(colours.size(), 2u);
    }
}

TEST(IconArtwork, TheLinkMarkCoversTheLowerLeftCornerOnly)
{
    BBitmap plain = Icon(IconKind::kFolder, false);
    BBitmap link = Icon(IconKind::kFolder, true);
    // The mark's box is opaque even where the folder is not.
    EXPECT_EQ(At(plain, 0, 31), B_TRANSPARENT_MAGIC_CMAP8);
    EXPECT_NE(At(link, 0, 31), B_TRANSPARENT_MAGIC_CMAP8);
    int differ = 0;
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 32; x++) {
            // This covers everything outside the box x 0..13, y 18..31, and there the marked
            // folder must match the plain one pixel for pixel.
            if (x >= 14 || y < 18)
                differ += At(plain, x, y) != At(link, x, y);
        }
    }
    EXPECT_EQ(differ, 0);
}

TEST(IconArtwork, SmallIconsAreTheLargeOnesScaledDown)
{
    BBitmap small = Icon(IconKind::kApplication, false, 16);
    BBitmap large = Icon(IconKind::kApplication, false, 32);
    // The same design point in both: the centre, and a corner outside the diamond.
    EXPECT_EQ(At(small, 8, 8), At(large, 16, 16));
    EXPECT_EQ(At(small, 0, 0), B_TRANSPARENT_MAGIC_CMAP8);
    // Area scales by four; for example, 400 opaque large pixels need 4 × small to fall within
    // 350..450, so about 88 to 112 small pixels.
    EXPECT_NEAR(Opaque(small) * 4, Opaque(large), Opaque(large) / 8);
}

TEST(IconArtwork, OnlyColourMappedBitmapsArePainted)
{
    BBitmap rgb(BRect(0, 0, 31, 31), B_RGB32);
    std::vector<uint8> before(rgb.Bits(), rgb.Bits() + rgb.BitsLength());
    EXPECT_FALSE(PaintIcon(rgb, IconKind::kFolder, false));
    // The byte snapshot shows that PaintIcon wrote nothing after refusing.
    EXPECT_EQ(std::vector<uint8>(rgb.Bits(), rgb.Bits() + rgb.BitsLength()), before);
}
