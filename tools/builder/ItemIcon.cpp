#include "ItemIcon.h"

#include "Bitmap.h"
#include "SystemPalette.h"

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
    const char* const* picture = kind == 1 ? kApplication : kind == 2 ? kFolder : kFile;
    BBitmap bitmap(BRect(0, 0, kSize - 1, kSize - 1), B_CMAP8);
    for (int32 y = 0; y < kSize; y++) {
        uint8* row = bitmap.Bits() + y * bitmap.BytesPerRow();
        for (int32 x = 0; x < kSize; x++)
            row[x] = IndexOf(picture[y][x]);
    }
    BMessage archive;
    bitmap.Archive(&archive);
    archive.ReplaceString("class", kClassName);
    return archive;
}
