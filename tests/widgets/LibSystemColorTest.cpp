/*
 * Checks that lib_nearest_system_color returns palette entries unchanged and maps a colour one
 * step off an entry to an entry whose three channels differ from it by at most 3 in total.
 */
#include "LibSystemColor.h"

#include "SystemPalette.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(LibSystemColor, ColoursOfThePaletteAreKeptAndOthersMovedToTheNearest)
{
    const rgb_color* palette = system_palette();
    for (int index : {0, 17, 63, 200}) {
        rgb_color exact = palette[index];
        rgb_color found = lib_nearest_system_color(exact);
        EXPECT_EQ(found.red, exact.red);
        EXPECT_EQ(found.green, exact.green);
        EXPECT_EQ(found.blue, exact.blue);
    }
    // Off by a little, the nearest entry is that same colour.
    rgb_color near = palette[200];
    // One step inward keeps red within 0..255: an entry with red 255 becomes 254, while adding 1
    // would wrap to 0 in the uint8 cast.
    near.red = uint8(near.red < 255 ? near.red + 1 : near.red - 1);
    rgb_color found = lib_nearest_system_color(near);
    EXPECT_LE(std::abs(found.red - near.red) + std::abs(found.green - near.green) +
                  std::abs(found.blue - near.blue),
              3);
}
