/*
 * Makes the 16×16 palette-indexed icons recorded for install items, either from the built-in
 * character pictures chosen by an item's kind or by shrinking any RGBA bitmap with an
 * opacity-weighted box average. Both paths archive the bitmap into a BMessage and replace its
 * class name with the kClassName constant.
 */
#include "ItemIcon.h"

#include "Bitmap.h"
#include "SystemPalette.h"

#include <algorithm>
#include <vector>

namespace
{

// Each picture is 16 rows of 16 characters: '.' transparent, 'k' outline, 'w' white,
// 'y' folder yellow, 'o' folder shade, 'b' blue, 'c' light blue, 'g' grey.
constexpr const char* kFile[ItemIcon::kSize] = {
    "..kkkkkkkk......", "..kwwwwwwkk.....", "..kwwwwwwkgk....", "..kwwwwwwkggk...",
    "..kwwwwwwkkkkk..", "..kwgggggwwwwk..", "..kwwwwwwwwwwk..", "..kwgggggggwwk..",
    "..kwwwwwwwwwwk..", "..kwggggggggwk..", "..kwwwwwwwwwwk..", "..kwgggggggwwk..",
    "..kwwwwwwwwwwk..", "..kwwwwwwwwwwk..", "..kkkkkkkkkkkk..", "................",
};
constexpr const char* kApplication[ItemIcon::kSize] = {
    ".......kk.......", "......kcck......", ".....kccbbk.....", "....kccbbbbk....",
    "...kccbbbbbbk...", "..kccbbbbbbbbk..", ".kccbbbbbbbbbbk.", "kccbbbbbbbbbbbbk",
    "kbbbbbbbbbbbbbbk", ".kbbbbbbbbbbbbk.", "..kbbbbbbbbbbk..", "...kbbbbbbbbk...",
    "....kbbbbbbk....", ".....kbbbbk.....", "......kbbk......", ".......kk.......",
};
constexpr const char* kFolder[ItemIcon::kSize] = {
    "................", "................", ".kkkkk..........", "kyyyyyk.........",
    "kyyyyyykkkkkkkk.", "kyyyyyyyyyyyyyyk", "kkkkkkkkkkkkkkkk", "kyyyyyyyyyyyyyok",
    "kyyyyyyyyyyyyyok", "kyyyyyyyyyyyyyok", "kyyyyyyyyyyyyyok", "kyyyyyyyyyyyyyok",
    "kyyyyyyyyyyyyyok", "kooooooooooooook", "kkkkkkkkkkkkkkkk", "................",
};

// Each letter maps to the closest system palette index of its colour; '.' and any other character
// become transparent.
uint8 IndexOf(char c)
{
    switch (c) {
    case 'k':
        return system_palette_index({0, 0, 0, 255});
    case 'w':
        return system_palette_index({255, 255, 255, 255});
    case 'y':
        return system_palette_index({255, 203, 51, 255});
    case 'o':
        return system_palette_index({230, 134, 0, 255});
    case 'b':
        return system_palette_index({0, 102, 203, 255});
    case 'c':
        return system_palette_index({152, 203, 255, 255});
    case 'g':
        return system_palette_index({152, 152, 152, 255});
    default:
        return B_TRANSPARENT_MAGIC_CMAP8;
    }
}

} // namespace

BMessage ItemIcon::Archive(int8 kind)
{
    // Kind 1 draws the application, kind 2 the folder, and any other value the plain file.
    const char* const* picture = kind == 1 ? kApplication : kind == 2 ? kFolder : kFile;
    BBitmap bitmap(BRect(0, 0, kSize - 1, kSize - 1), B_CMAP8);
    for (int32 y = 0; y < kSize; y++) {
        // Rows are addressed through BytesPerRow, which may be wider than 16 bytes.
        uint8* row = bitmap.Bits() + y * bitmap.BytesPerRow();
        for (int32 x = 0; x < kSize; x++)
            row[x] = IndexOf(picture[y][x]);
    }
    BMessage archive;
    bitmap.Archive(&archive);
    // The archive's class name is replaced by kClassName after archiving.
    archive.ReplaceString("class", kClassName);
    return archive;
}

bool ItemIcon::Scaled(const BBitmap& source, BMessage* archive)
{
    std::vector<uint8> rgba;
    const int32 width = source.Width();
    const int32 height = source.Height();
    // Returns false, leaving archive untouched, for an empty source, a failed conversion or too
    // little pixel data.
    if (width <= 0 || height <= 0 || source.GetRGBA(&rgba) != B_OK ||
        rgba.size() < size_t(width) * size_t(height) * 4)
        return false;
    BBitmap bitmap(BRect(0, 0, kSize - 1, kSize - 1), B_CMAP8);
    for (int32 y = 0; y < kSize; y++) {
        uint8* row = bitmap.Bits() + y * bitmap.BytesPerRow();
        // Each icon pixel averages a block of source rows and columns; with height 40, row 0
        // covers source rows 0 to 1 and row 1 rows 2 to 4. A source under 16 pixels repeats rows:
        // with height 8, icon rows 0 and 1 both use row 0.
        const int32 top = y * height / kSize;
        const int32 bottom = std::max(top + 1, (y + 1) * height / kSize);
        for (int32 x = 0; x < kSize; x++) {
            const int32 left = x * width / kSize;
            const int32 right = std::max(left + 1, (x + 1) * width / kSize);
            // Colours weighted by their opacity, so that a transparent border adds no dark.
            uint64 sum[4] = {0, 0, 0, 0};
            uint64 count = 0;
            for (int32 sy = top; sy < bottom; sy++) {
                for (int32 sx = left; sx < right; sx++) {
                    const uint8* pixel = &rgba[(size_t(sy) * size_t(width) + size_t(sx)) * 4];
                    for (int channel = 0; channel < 3; channel++)
                        sum[channel] += uint64(pixel[channel]) * pixel[3];
                    sum[3] += pixel[3];
                    count++;
                }
            }
            // A block whose mean opacity is below half is transparent: opacities 255, 255, 0, 0
            // sum to 510, under 4 × 128 = 512.
            if (sum[3] < count * 128) {
                row[x] = B_TRANSPARENT_MAGIC_CMAP8;
                continue;
            }
            // Dividing by the opacity sum gives the opacity-weighted mean colour; the divisor is
            // at least count × 128 here, so it is never zero.
            row[x] = system_palette_index(
                {uint8(sum[0] / sum[3]), uint8(sum[1] / sum[3]), uint8(sum[2] / sum[3]), 255});
        }
    }
    *archive = BMessage();
    bitmap.Archive(archive);
    archive->ReplaceString("class", kClassName);
    return true;
}
