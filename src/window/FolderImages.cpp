/*
 * Builds the folder button's three 24 x 24 pictures on first use and hands out pointers to them.
 * Make paints a bevelled face in system-palette indices, then copies the 18 x 18 folder icon from
 * PaintIcon over its middle, skipping transparent pixels and greying the copied pixels for the
 * disabled look. Each accessor keeps its picture in a function-local static, so it is built once
 * and the pointer stays valid afterwards.
 */
#include "FolderImages.h"

#include "Bitmap.h"
#include "IconArtwork.h"
#include "SystemPalette.h"

#include <array>

namespace
{

enum class Look { kUp, kDown, kDisabled };

// A bevelled button face with a folder on it, drawn once.
std::array<uint8, kFolderImageBytes> Make(Look look)
{
    std::array<uint8, kFolderImageBytes> pixels{};
    auto index = [](uint8 r, uint8 g, uint8 b) { return system_palette_index({r, g, b, 255}); };
    // The pressed look darkens the face and swaps the light and dark edges.
    uint8 face = look == Look::kDown ? index(184, 184, 184) : index(224, 224, 224);
    uint8 light = look == Look::kDown ? index(128, 128, 128) : index(255, 255, 255);
    uint8 dark = look == Look::kDown ? index(255, 255, 255) : index(128, 128, 128);
    uint8 frame = index(96, 96, 96);
    BBitmap folder(BRect(0, 0, 17, 17), B_CMAP8);
    PaintIcon(folder, IconKind::kFolder, false);
    // The icon sits 3 pixels in, or 4 when pressed so that it shifts down and right; 3 + 18 + 3 =
    // 24 fills the face.
    int offset = look == Look::kDown ? 4 : 3;
    for (int y = 0; y < kFolderImageSize; y++) {
        for (int x = 0; x < kFolderImageSize; x++) {
            uint8 color = face;
            // Edge rings are checked from the outside in: the outermost pixels take the frame
            // colour, row or column 1 is light, then 22 is dark. Where light and dark meet, light
            // wins, as at pixel (1, 22).
            if (x == 0 || y == 0 || x == kFolderImageSize - 1 || y == kFolderImageSize - 1)
                color = frame;
            else if (x == 1 || y == 1)
                color = light;
            else if (x == kFolderImageSize - 2 || y == kFolderImageSize - 2)
                color = dark;
            int fx = x - offset, fy = y - offset;
            if (fx >= 0 && fy >= 0 && fx < 18 && fy < 18) {
                // BytesPerRow is used rather than 18 because the bitmap's rows may be padded.
                uint8 pixel = folder.Bits()[fy * folder.BytesPerRow() + fx];
                if (pixel != B_TRANSPARENT_MAGIC_CMAP8) {
                    color = pixel;
                    if (look == Look::kDisabled) {
                        rgb_color c = system_palette()[pixel];
                        // Disabled pixels become a light grey of half the average plus 100: white
                        // (255, 255, 255) gives 227 and black gives 100.
                        uint8 grey = uint8((c.red + c.green + c.blue) / 3 / 2 + 100);
                        color = index(grey, grey, grey);
                    }
                }
            }
            pixels[y * kFolderImageSize + x] = color;
        }
    }
    return pixels;
}

} // namespace

const uint8* FolderUpBits()
{
    // Built on the first call only; later calls return the same 576 bytes.
    static const auto bits = Make(Look::kUp);
    return bits.data();
}

const uint8* FolderDownBits()
{
    static const auto bits = Make(Look::kDown);
    return bits.data();
}

const uint8* FolderDisabledBits()
{
    static const auto bits = Make(Look::kDisabled);
    return bits.data();
}
