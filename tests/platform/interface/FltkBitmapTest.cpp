/*
 * Checks how BBitmap pixel data becomes FLTK RGB images, in four cases. They are a colour-mapped
 * bitmap built from an archive, a 32-bit bitmap filled from raw bytes, an invalid bitmap, and a
 * conversion at GUI scale 2. ImageBytes flattens the first data plane of each result so its bytes
 * can be compared as a whole.
 */
#include "FltkBitmap.h"
#include "Bitmap.h"
#include "GuiScale.h"
#include "Message.h"

#include <FL/Fl_RGB_Image.H>
#include <gtest/gtest.h>

#include <vector>

namespace
{

// The worked 3 x 2 colour-mapped example: black white transparent / white black transparent.
BBitmap Cmap8Example()
{
    BMessage archive;
    archive.AddString("class", "BBitmap");
    // BRect is inclusive, so 0..2 by 0..1 gives the 3 by 2 frame.
    archive.AddRect("_frame", BRect(0, 0, 2, 1));
    archive.AddInt32("_cspace", B_CMAP8);
    archive.AddInt32("_bmflags", 0);
    // Each row takes 4 bytes for 3 one-byte pixels, so the last byte of every row is padding.
    archive.AddInt32("_rowbytes", 4);
    const uint8 data[] = {0x00, 0x3F, 0xFF, 0x00, 0x3F, 0x00, 0xFF, 0x00};
    archive.AddData("_data", B_RAW_TYPE, data, sizeof(data));
    return BBitmap(&archive);
}

// Copies w*h*d bytes from the first data plane, reading the rows as packed with nothing between
// them.
std::vector<uint8> ImageBytes(const Fl_RGB_Image& image)
{
    const uchar* data = reinterpret_cast<const uchar*>(image.data()[0]);
    return std::vector<uint8>(data, data + image.w() * image.h() * image.d());
}

} // namespace

TEST(FltkBitmap, ColourMappedExampleBecomesAnImageWithTransparency)
{
    BBitmap bitmap = Cmap8Example();
    ASSERT_EQ(bitmap.InitCheck(), B_OK);
    auto image = ImageFromBitmap(bitmap);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w(), 3);
    EXPECT_EQ(image->h(), 2);
    EXPECT_EQ(image->d(), 4);
    // Each pixel becomes four bytes: red, green, blue, alpha. The third pixel of each row gets
    // alpha 0.
    std::vector<uint8> expected = {0,   0,   0,   255, 255, 255, 255, 255, 255, 255, 255, 0,
                                   255, 255, 255, 255, 0,   0,   0,   255, 255, 255, 255, 0};
    EXPECT_EQ(ImageBytes(*image), expected);
}

TEST(FltkBitmap, Rgb32BecomesOpaqueImage)
{
    BBitmap bitmap(BRect(0, 0, 1, 0), B_RGB32);
    const uint8 pixels[] = {0x01, 0x02, 0x03, 0x00, 0xFF, 0x80, 0x00, 0x00};
    bitmap.SetBits(pixels, sizeof(pixels), 0);
    auto image = ImageFromBitmap(bitmap);
    ASSERT_NE(image, nullptr);
    // Each pixel's first three bytes come out in reverse order, and alpha is 255 whatever the
    // fourth byte held.
    EXPECT_EQ(ImageBytes(*image), (std::vector<uint8>{3, 2, 1, 255, 0, 0x80, 0xFF, 255}));
}

TEST(FltkBitmap, InvalidBitmapGivesNoImage)
{
    BMessage empty;
    // An archive without the bitmap fields fails the init check, and both conversions then give
    // nullptr.
    BBitmap bitmap(&empty);
    EXPECT_EQ(ImageFromBitmap(bitmap), nullptr);
    EXPECT_EQ(ScaledImageFromBitmap(bitmap), nullptr);
}

TEST(FltkBitmap, ScaledImageFollowsTheGuiScale)
{
    // The scale is global, so it is restored before any assertion can end the test early.
    float saved = GuiScale();
    SetGuiScale(2);
    auto image = ScaledImageFromBitmap(Cmap8Example());
    SetGuiScale(saved);
    ASSERT_NE(image, nullptr);
    // The 3 by 2 bitmap doubles to 6 by 4.
    EXPECT_EQ(image->w(), 6);
    EXPECT_EQ(image->h(), 4);
}
