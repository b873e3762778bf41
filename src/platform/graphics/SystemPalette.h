// The 256-colour system palette of 8-bit colour-mapped (B_CMAP8) pixels. Index 255 is
// the transparent colour (white with alpha 0). Constant data; any thread.
#pragma once

#include "GraphicsDefs.h"
#include "SupportDefs.h"

inline constexpr uint8 B_TRANSPARENT_MAGIC_CMAP8 = 0xff;

// The palette's 256 entries.
const rgb_color* system_palette();
// The index of the palette entry closest to the colour, by a perceptual distance
// weighted by the mean red; never the transparent index.
uint8 system_palette_index(rgb_color color);
