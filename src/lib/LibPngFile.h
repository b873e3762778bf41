// LibPngFile: writes pixels as a PNG file (8-bit RGBA, no interlace), the format desktop
// icon themes read. The image data is stored uncompressed inside the zlib stream, which
// every PNG reader accepts; icons are small, so size does not matter. Stateless; any
// thread.
#pragma once

#include "SupportDefs.h"

#include <string>
#include <vector>

class LibPngFile
{
public:
    // The PNG bytes of a width x height image from rgba (4 bytes a pixel, rows top to
    // bottom). Empty when the size does not match the pixels or is zero.
    static std::string Encode(int32 width, int32 height, const std::vector<uint8>& rgba);
    // Encodes and writes the image to path, replacing a file there; false on failure
    // (nothing is left at path then).
    static bool Write(const std::string& path, int32 width, int32 height,
                      const std::vector<uint8>& rgba);
};
