/*
 * Checks fixed entries of the 256-colour system palette, and that system_palette_index picks the
 * nearest opaque entry and never the transparent one.
 */
#include "SystemPalette.h"

#include <gtest/gtest.h>

TEST(SystemPalette, LandmarksMatchTheSystemColours)
{
    const rgb_color* palette = system_palette();
    auto same = [](rgb_color c, uint8 r, uint8 g, uint8 b, uint8 a) {
        return c.red == r && c.green == g && c.blue == b && c.alpha == a;
    };
    EXPECT_TRUE(same(palette[0], 0, 0, 0, 255));
    EXPECT_TRUE(same(palette[0x1F], 0xF8, 0xF8, 0xF8, 255));
    EXPECT_TRUE(same(palette[0x20], 0, 0, 0xFF, 255));
    EXPECT_TRUE(same(palette[0x2A], 0xFF, 0, 0, 255));
    EXPECT_TRUE(same(palette[0x34], 0, 0xFF, 0, 255));
    EXPECT_TRUE(same(palette[0x3F], 0xFF, 0xFF, 0xFF, 255));
    EXPECT_TRUE(same(palette[0xE5], 0xFF, 0xE3, 0x46, 255));
    EXPECT_TRUE(same(palette[0xFE], 0xFF, 0xFF, 0xCB, 255));
    // Entry 0xFF is the transparent one, with alpha 0.
    EXPECT_TRUE(same(palette[0xFF], 0xFF, 0xFF, 0xFF, 0));
}

TEST(SystemPalette, NearestIndexFindsExactColoursAndNeverTransparent)
{
    EXPECT_EQ(system_palette_index({0, 0, 0, 255}), 0);
    EXPECT_EQ(system_palette_index({0xFF, 0, 0, 255}), 0x2A);
    EXPECT_EQ(system_palette_index({0x98, 0x98, 0x98, 255}), 0x13);
    uint8 white = system_palette_index({0xFF, 0xFF, 0xFF, 255});
    // White equals entry 0xFF in red, green and blue, yet the search must skip that transparent
    // entry and return an opaque white.
    EXPECT_NE(white, B_TRANSPARENT_MAGIC_CMAP8);
    EXPECT_EQ(system_palette()[white].red, 0xFF);
    // A colour one or two steps off black still maps to the nearest entry, black.
    EXPECT_EQ(system_palette_index({0x01, 0x01, 0x02, 255}), 0);
}
