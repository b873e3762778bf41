/*
 * Wraps raw pixels or a bitmap into a newly allocated BPicture, giving null instead of a picture
 * of an unusable bitmap.
 */
#include "LibBitmapToPicture.h"

#include "Bitmap.h"
#include "Picture.h"

BPicture* LibBitmapToPicture(BRect bounds, const void* bits, const color_space& space)
{
    BBitmap bitmap(bounds, space);
    if (!bitmap.IsValid() || bits == nullptr)
        return nullptr;
    // Copies the bitmap's whole length from offset 0, so bits must hold at least that many bytes.
    bitmap.SetBits(bits, bitmap.BitsLength(), 0);
    return LibBitmapToPicture(&bitmap);
}

BPicture* LibBitmapToPicture(BBitmap* bitmap)
{
    if (bitmap == nullptr || !bitmap->IsValid())
        return nullptr;
    return new BPicture(*bitmap);
}
