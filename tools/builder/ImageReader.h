// ImageReader: loads a product image from a PNG or PPM (P6 or P3) file, told apart by
// their first bytes, into a 32-bit bitmap (B_RGB32) for the configuration's about_image.
// Transparent PNG pixels are laid over white. Stateless; any thread.
#pragma once

#include "Bitmap.h"
#include "SupportDefs.h"

#include <memory>
#include <string>

class ImageReader
{
public:
    // Largest accepted width or height, so that a hostile file cannot ask for a huge bitmap.
    static constexpr int32 kMaxDimension = 4096;
    // Largest file read into memory.
    static constexpr int64 kMaxFileSize = 64 * 1024 * 1024;

    // B_OK with the bitmap; otherwise an error and a short description of the problem.
    static status_t Read(const char* path, std::unique_ptr<BBitmap>* bitmap, std::string* problem);

    // The same from bytes already in memory.
    static status_t ReadBytes(const std::string& bytes, std::unique_ptr<BBitmap>* bitmap,
                              std::string* problem);
};
