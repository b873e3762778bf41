/*
 * Loads an image file through the toolkit's shared-image cache and copies its one picture, pixel
 * by pixel, into a new B_RGBA32 bitmap of the same size. GetBitmap registers the toolkit's image
 * readers before loading, checks that the picture has a size, a depth and one data array, and
 * releases the shared image on every path once it has loaded.
 */
#include "TranslationUtils.h"

#include "Bitmap.h"

#include <FL/Fl_Shared_Image.H>

namespace
{

// Copies a picture of depth 1 to 4 (grey, grey and alpha, RGB, RGBA) into a B_RGBA32
// bitmap of its size.
void CopyPixels(const Fl_Image& picture, BBitmap& bitmap)
{
    int w = picture.w(), h = picture.h(), d = picture.d();
    // An ld() of zero means the rows are packed, so a picture 10 wide at depth 3 has 30 bytes a
    // row.
    int rowBytes = picture.ld() != 0 ? picture.ld() : w * d;
    const uchar* data = reinterpret_cast<const uchar*>(picture.data()[0]);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const uchar* p = data + y * rowBytes + x * d;
            uint8* out = bitmap.Bits() + y * bitmap.BytesPerRow() + x * 4;
            // Each output pixel is stored as blue, green, red, alpha. Grey pictures (depth 1 or 2)
            // repeat their one value into all three colour bytes. Pictures without alpha get 255.
            out[0] = d >= 3 ? p[2] : p[0];
            out[1] = d >= 3 ? p[1] : p[0];
            out[2] = p[0];
            out[3] = d == 4 ? p[3] : d == 2 ? p[1] : 255;
        }
    }
}

} // namespace

std::unique_ptr<BBitmap> BTranslationUtils::GetBitmap(const char* path)
{
    if (path == nullptr)
        return nullptr;
    fl_register_images();
    Fl_Shared_Image* loaded = Fl_Shared_Image::get(path);
    if (loaded == nullptr)
        return nullptr;
    std::unique_ptr<BBitmap> bitmap;
    // Only a picture held in a single data array is copied; any other picture gives null.
    if (loaded->w() > 0 && loaded->h() > 0 && loaded->d() >= 1 && loaded->count() == 1 &&
        loaded->data() != nullptr) {
        bitmap = std::make_unique<BBitmap>(BRect(0, 0, loaded->w() - 1, loaded->h() - 1), B_RGBA32);
        if (bitmap->IsValid())
            CopyPixels(*loaded, *bitmap);
        else
            bitmap.reset();
    }
    loaded->release();
    return bitmap;
}
