/*
 * Returns the system palette's entry at the index nearest the given colour.
 */
#include "LibSystemColor.h"

#include "SystemPalette.h"

rgb_color lib_nearest_system_color(const rgb_color& color)
{
    return system_palette()[system_palette_index(color)];
}
