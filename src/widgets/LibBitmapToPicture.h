// Pictures from bitmaps and from raw pixel data. The caller owns the picture. Any thread.
#pragma once

#include "GraphicsDefs.h"
#include "Rect.h"

class BBitmap;
class BPicture;

// A picture of bitmap-sized raw pixels: BitsLength bytes of bits are copied into a new
// bitmap of the rectangle and colour space; null when the bitmap cannot be made.
BPicture* LibBitmapToPicture(BRect bounds, const void* bits, const color_space& space);
// A picture that draws the bitmap at the origin; null for a null or invalid bitmap.
BPicture* LibBitmapToPicture(BBitmap* bitmap);
