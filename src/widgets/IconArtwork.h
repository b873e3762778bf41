// The program's own icons for entries: a document, a folder, an application, and a
// link arrow laid over the icon of what the link points to. Drawn at any square size
// into 8-bit colour-mapped bitmaps, with transparent surroundings. Any thread.
#pragma once

#include "SupportDefs.h"

class BBitmap;

enum class IconKind {
    kDocument,
    kFolder,
    kApplication,
};

// Paints the icon over the whole bitmap (B_CMAP8); false for another colour space.
bool PaintIcon(BBitmap& bitmap, IconKind kind, bool link);
