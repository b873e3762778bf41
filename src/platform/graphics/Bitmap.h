// BBitmap: a rectangle of pixels in one colour space, owned by value, with the archive
// form other tools store (fields "_frame", "_cspace", "_rowbytes", "_data") and a
// conversion of every pixel to R, G, B, A bytes for drawing. Plain value; one thread at a
// time per object.
#pragma once

#include "GraphicsDefs.h"
#include "Rect.h"
#include "SupportDefs.h"

#include <vector>

class BMessage;

inline constexpr uint32 B_TRANSPARENT_MAGIC_RGBA32 = 0x00777477;

class BBitmap
{
public:
    // Limits that keep hostile archives from asking for huge buffers.
    static constexpr int32 kMaxDimension = 16384;
    static constexpr int64 kMaxBytes = 256 * 1024 * 1024;

    // Pixels start zeroed. bytesPerRow < 0 means the minimum row length rounded up to a
    // multiple of four. InitCheck tells whether the size and colour space were usable.
    BBitmap(BRect bounds, color_space space, int32 bytesPerRow = -1);
    // From an archive. A missing "_rowbytes" is computed; a missing "_data" leaves the
    // pixels zeroed; a "_data" of any size other than rows x height is refused.
    explicit BBitmap(const BMessage* archive);

    // B_OK, B_BAD_VALUE for a bad size or unsupported colour space, B_BAD_DATA for a
    // malformed archive, B_NO_MEMORY beyond the limits.
    status_t InitCheck() const { return fStatus; }
    bool IsValid() const { return fStatus == B_OK; }

    // (0, 0, width - 1, height - 1).
    BRect Bounds() const;
    int32 Width() const { return fWidth; }
    int32 Height() const { return fHeight; }
    color_space ColorSpace() const { return fSpace; }
    int32 BytesPerRow() const { return fBytesPerRow; }
    int32 BitsLength() const { return int32(fBits.size()); }
    uint8* Bits() { return fBits.data(); }
    const uint8* Bits() const { return fBits.data(); }

    // Copies length bytes into the pixels from offset, as far as they reach.
    void SetBits(const void* data, int32 length, int32 offset);

    // Every pixel as R, G, B, A, rows top to bottom, 4 x width bytes a row. Colour-mapped
    // pixels use the system palette (index 255 transparent); B_RGB32 pixels equal to
    // B_TRANSPARENT_MAGIC_RGBA32 are transparent. B_NO_INIT for an invalid bitmap.
    status_t GetRGBA(std::vector<uint8>* rgba) const;

    // Writes the archive fields ("class" "BBitmap", "_frame", "_cspace", "_bmflags",
    // "_rowbytes", "_data").
    status_t Archive(BMessage* into) const;

    // The shortest row for the space and width, before rounding; 0 when unsupported.
    static int32 RawBytesPerRow(color_space space, int32 width);

private:
    status_t Allocate(int32 width, int32 height, color_space space, int32 bytesPerRow);

    status_t fStatus = B_NO_INIT;
    int32 fWidth = 0;
    int32 fHeight = 0;
    color_space fSpace = B_NO_COLOR_SPACE;
    int32 fBytesPerRow = 0;
    std::vector<uint8> fBits;
};
