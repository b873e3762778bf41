/*
 * Holds a 32 by 32 colour-mapped bitmap, filled with the entry's large icon at construction, and
 * draws it at the view's origin on the panel colour.
 */
#include "BitmapView.h"

#include "LibBitmap.h"

#include <algorithm>

BitmapView::BitmapView(BPoint where, const char* name, const char* path)
    : BView(BRect(where.x, where.y, where.x + 31, where.y + 31), name, B_FOLLOW_LEFT, B_WILL_DRAW),
      fBitmap(std::make_unique<LibBitmap>(BRect(0, 0, 31, 31), B_CMAP8))
{
    // Until an icon is loaded the bitmap is transparent.
    std::fill(fBitmap->Bits(), fBitmap->Bits() + fBitmap->BitsLength(), uint8(0xff));
    fBitmap->SetTo(path, B_LARGE_ICON);
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

BitmapView::~BitmapView() = default;

void BitmapView::Draw(BRect)
{
    // The whole bitmap is drawn whatever rectangle needs updating.
    DrawBitmap(fBitmap.get(), BPoint(0, 0));
}
