// Toolkit images from bitmaps: every pixel through BBitmap::GetRGBA into a four-channel
// image the toolkit can draw. Main thread (the toolkit's image code is not thread-safe).
#pragma once

#include <memory>

class BBitmap;
class Fl_RGB_Image;

// The bitmap at its own size; null for an invalid or unconvertible bitmap.
std::unique_ptr<Fl_RGB_Image> ImageFromBitmap(const BBitmap& bitmap);
// The bitmap at the GUI scale's size.
std::unique_ptr<Fl_RGB_Image> ScaledImageFromBitmap(const BBitmap& bitmap);
