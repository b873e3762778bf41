// BTranslationUtils: pictures read from image files (PNG, JPEG, GIF, BMP, XPM and the other
// formats the toolkit reads) into bitmaps. Main thread.
#pragma once

#include <memory>

class BBitmap;

class BTranslationUtils
{
public:
    // The file's single picture as a B_RGBA32 bitmap (grey and opaque pictures widened);
    // null when the file is missing, unreadable, empty or holds several pictures.
    static std::unique_ptr<BBitmap> GetBitmap(const char* path);
};
