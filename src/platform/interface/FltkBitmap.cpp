/*
 * Turns a bitmap into a four-channel toolkit image. ImageFromBitmap copies the RGBA bytes into a
 * buffer that the image owns. ScaledImageFromBitmap builds on that image and resizes it to the GUI
 * scale only when the scale is not 1.
 */
#include "FltkBitmap.h"

#include "Bitmap.h"
#include "GuiScale.h"

#include <FL/Fl_RGB_Image.H>

#include <algorithm>
#include <cstring>
#include <vector>

std::unique_ptr<Fl_RGB_Image> ImageFromBitmap(const BBitmap& bitmap)
{
    std::vector<uint8> rgba;
    if (bitmap.GetRGBA(&rgba) != B_OK || rgba.empty())
        return nullptr;
    // The image owns a copy of the pixels (alloc_array), released with it.
    uchar* pixels = new uchar[rgba.size()];
    std::memcpy(pixels, rgba.data(), rgba.size());
    auto image = std::make_unique<Fl_RGB_Image>(pixels, bitmap.Width(), bitmap.Height(), 4);
    image->alloc_array = 1;
    return image;
}

std::unique_ptr<Fl_RGB_Image> ScaledImageFromBitmap(const BBitmap& bitmap)
{
    std::unique_ptr<Fl_RGB_Image> image = ImageFromBitmap(bitmap);
    if (image == nullptr || GuiScale() == 1.0f)
        return image;
    // Each side is at least one pixel, so a very small bitmap at a small scale never gives a
    // zero-sized image.
    int w = std::max(1, Scaled(float(bitmap.Width())));
    int h = std::max(1, Scaled(float(bitmap.Height())));
    // copy makes a new image at w by h; the unscaled image is freed when it leaves scope.
    Fl_Image* copy = image->copy(w, h);
    return std::unique_ptr<Fl_RGB_Image>(static_cast<Fl_RGB_Image*>(copy));
}
