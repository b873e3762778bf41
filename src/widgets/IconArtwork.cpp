#include "IconArtwork.h"

#include "Bitmap.h"
#include "SystemPalette.h"

#include <cmath>

namespace
{

struct Palette {
    uint8 outline, paper, fold, lines, folderBack, folderFront, folderEdge, appBlue, appLight,
        appCore, arrow, linkBox;
};

Palette MakePalette()
{
    auto index = [](uint8 r, uint8 g, uint8 b) { return system_palette_index({r, g, b, 255}); };
    return {index(0, 0, 0),       index(255, 255, 255), index(184, 184, 184), index(128, 128, 160),
            index(222, 160, 30),  index(255, 206, 76),  index(128, 88, 0),    index(40, 80, 200),
            index(112, 160, 255), index(255, 206, 76),  index(0, 0, 0),       index(255, 255, 255)};
}

bool In(float x, float y, float l, float t, float r, float b)
{
    return x >= l && x < r && y >= t && y < b;
}

// Whether (x, y) lies on the one-unit edge of the rectangle.
bool OnEdge(float x, float y, float l, float t, float r, float b)
{
    return In(x, y, l, t, r, b) && !In(x, y, l + 1, t + 1, r - 1, b - 1);
}

// A page with a folded top-right corner and lines of text.
int DocumentColor(float x, float y, const Palette& p)
{
    float fold = 7;
    if (!In(x, y, 6, 2, 26, 30))
        return -1;
    float cornerX = x - (26 - fold), cornerY = y - 2;
    if (cornerX >= 0 && cornerY < fold) {
        if (cornerX > cornerY + 0.5f)
            return -1;
        if (cornerX > cornerY - 1 || cornerX < 1 || cornerY > fold - 1)
            return p.outline;
        return p.fold;
    }
    if (OnEdge(x, y, 6, 2, 26, 30))
        return p.outline;
    if (x >= 10 && x < 22 && y >= 11 && y < 26 && int(y) % 3 == 2)
        return p.lines;
    return p.paper;
}

// A folder with a tab at the top left.
int FolderColor(float x, float y, const Palette& p)
{
    if (OnEdge(x, y, 2, 6, 14, 11) && y < 10)
        return p.folderEdge;
    if (In(x, y, 2, 6, 14, 10))
        return p.folderBack;
    if (OnEdge(x, y, 2, 9, 30, 27))
        return p.folderEdge;
    if (In(x, y, 2, 9, 30, 27))
        return y < 12 ? p.folderBack : p.folderFront;
    return -1;
}

// A blue diamond with a light rim and a warm core.
int ApplicationColor(float x, float y, const Palette& p)
{
    float d = std::fabs(x - 16) + std::fabs(y - 16);
    if (d > 14)
        return -1;
    if (d > 13)
        return p.outline;
    if (d > 10.5f)
        return p.appLight;
    if (d > 5.5f)
        return p.appBlue;
    if (d > 4.5f)
        return p.outline;
    return p.appCore;
}

// The colour of the design point (x, y) of a 32-unit icon; -1 when transparent.
int BaseColor(IconKind kind, float x, float y, const Palette& p)
{
    switch (kind) {
    case IconKind::kDocument:
        return DocumentColor(x, y, p);
    case IconKind::kFolder:
        return FolderColor(x, y, p);
    case IconKind::kApplication:
        return ApplicationColor(x, y, p);
    }
    return -1;
}

// The link mark: a small white box with a curved arrow at the bottom left.
int LinkColor(float x, float y, const Palette& p)
{
    if (!In(x, y, 0, 18, 14, 32))
        return -1;
    if (OnEdge(x, y, 0, 18, 14, 32))
        return p.outline;
    // Shaft from the lower left towards the upper right, and the arrow's head.
    float u = x - 3, v = 29 - y;
    if (u >= 0 && v >= 0 && std::fabs(u - v) < 1.2f && u < 8)
        return p.arrow;
    if (In(x, y, 6, 20, 12, 22) || In(x, y, 10, 20, 12, 26))
        return p.arrow;
    return p.linkBox;
}

} // namespace

bool PaintIcon(BBitmap& bitmap, IconKind kind, bool link)
{
    if (!bitmap.IsValid() || bitmap.ColorSpace() != B_CMAP8)
        return false;
    static const Palette palette = MakePalette();
    int32 width = bitmap.Width(), height = bitmap.Height();
    uint8* bits = bitmap.Bits();
    for (int32 py = 0; py < height; py++) {
        for (int32 px = 0; px < width; px++) {
            float x = (px + 0.5f) * 32.0f / float(width);
            float y = (py + 0.5f) * 32.0f / float(height);
            int color = link ? LinkColor(x, y, palette) : -1;
            if (color < 0)
                color = BaseColor(kind, x, y, palette);
            bits[py * bitmap.BytesPerRow() + px] =
                color < 0 ? B_TRANSPARENT_MAGIC_CMAP8 : uint8(color);
        }
    }
    return true;
}
