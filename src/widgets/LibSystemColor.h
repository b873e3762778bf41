// The colour the 8-bit system palette shows for a colour. Any thread.
#pragma once

#include "GraphicsDefs.h"

// The palette entry nearest to the colour.
rgb_color lib_nearest_system_color(const rgb_color& color);
