/*
 * Checks LibBitmapToPicture, which builds a picture holding its own bitmap, either from raw pixels
 * with a frame and colour space or from an existing bitmap, and gives null when there is nothing
 * to draw.
 */
#include "LibBitmapToPicture.h"

#include "Bitmap.h"
#include "Picture.h"

#include <gtest/gtest.h>

#include <memory>

TEST(LibBitmapToPicture, RawPixelsBecomeAPictureOfThatSize)
{
    uint8 pixels[4 * 3];
    for (int i = 0; i < 12; i++)
        pixels[i] = uint8(i + 1);
    // BRect is inclusive, so (0,0,3,2) is 4 by 3 pixels, read as 12 packed source bytes row after
    // row.
    std::unique_ptr<BPicture> picture(LibBitmapToPicture(BRect(0, 0, 3, 2), pixels, B_CMAP8));
    ASSERT_NE(picture, nullptr);
    const BBitmap* bitmap = picture->Bitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 4);
    EXPECT_EQ(bitmap->Height(), 3);
    EXPECT_EQ(bitmap->ColorSpace(), B_CMAP8);
    for (int y = 0; y < 3; y++) {
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(bitmap->Bits()[y * bitmap->BytesPerRow() + x], pixels[y * 4 + x]);
    }
}

TEST(LibBitmapToPicture, APictureKeepsItsOwnCopy)
{
    BBitmap bitmap(BRect(0, 0, 1, 1), B_CMAP8);
    bitmap.Bits()[0] = 5;
    std::unique_ptr<BPicture> picture(LibBitmapToPicture(&bitmap));
    ASSERT_NE(picture, nullptr);
    // Changing the source after the call must not reach the picture.
    bitmap.Bits()[0] = 9;
    EXPECT_EQ(picture->Bitmap()->Bits()[0], 5);
}

TEST(LibBitmapToPicture, NothingToDrawGivesNoPicture)
{
    EXPECT_EQ(LibBitmapToPicture(nullptr), nullptr);
    EXPECT_EQ(LibBitmapToPicture(BRect(0, 0, 3, 3), nullptr, B_CMAP8), nullptr);
    // A rectangle with no pixels.
    uint8 pixel = 0;
    // (0,0,-1,-1) spans zero pixels in each direction.
    EXPECT_EQ(LibBitmapToPicture(BRect(0, 0, -1, -1), &pixel, B_CMAP8), nullptr);
}
