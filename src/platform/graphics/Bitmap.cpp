/*
 * Builds and converts pixel buffers. Both constructors size the buffer through Allocate, which
 * derives the row length from RawBytesPerRow and leaves the outcome in fStatus for InitCheck; the
 * archive constructor then copies "_data" in only when its length matches exactly. GetRGBA walks
 * each row and asks WidePixel, then NarrowPixel, to decode a pixel, so a colour space neither
 * knows stops the whole conversion. Archive writes the fields the archive constructor reads,
 * including the row length, so a round trip keeps any row padding.
 */
#include "Bitmap.h"

#include "Message.h"
#include "SystemPalette.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Width or height of an inclusive float range; 0 when unusable.
int32 Extent(float from, float to)
{
    // Non-finite edges or a reversed range give 0, which both constructors treat as an unusable
    // size.
    if (!std::isfinite(from) || !std::isfinite(to) || to < from)
        return 0;
    // Edges are floored, so fractional coordinates count whole pixels: from 0.5 to 9.9 gives 9 - 0
    // + 1 = 10. Working in double keeps huge floats from overflowing before the limit check.
    double extent = std::floor(double(to)) - std::floor(double(from)) + 1;
    // A size beyond kMaxDimension is refused, not clamped.
    if (extent < 1 || extent > BBitmap::kMaxDimension)
        return 0;
    return int32(extent);
}

uint16 Little16(const uint8* p)
{
    return uint16(p[0] | (p[1] << 8));
}
uint16 Big16(const uint8* p)
{
    return uint16((p[0] << 8) | p[1]);
}
uint8 Expand5(uint32 v)
{
    // Widens 5 bits to 8 by repeating the top bits in the low ones, so 0x1f becomes 0xff, 0 stays
    // 0, and 0x10 becomes 0x80 | 0x04 = 0x84.
    return uint8((v << 3) | (v >> 2));
}
uint8 Expand6(uint32 v)
{
    // The same for 6 bits: 0x3f becomes 0xff and 0x20 becomes 0x80 | 0x02 = 0x82.
    return uint8((v << 2) | (v >> 4));
}

// Pixel x of a row in a space of 24 or 32 bits a pixel; false for another space. A
// B_RGB32 pixel of B_TRANSPARENT_MAGIC_RGBA32's colour is transparent.
bool WidePixel(color_space space, const uint8* row, int32 x, rgb_color& c)
{
    // Both offsets are formed before the space is known; only the one matching the space's pixel
    // width is read.
    const uint8* p = row + 4 * x;
    const uint8* p3 = row + 3 * x;
    switch (space) {
    case B_RGB32:
    case B_RGBA32:
        // Little-endian 32-bit pixels hold blue, green, red, then alpha in memory; B_RGB32 ignores
        // the fourth byte and is opaque.
        c = {p[2], p[1], p[0], space == B_RGBA32 ? p[3] : uint8(255)};
        if (space == B_RGB32 && c.red == 0x77 && c.green == 0x74 && c.blue == 0x77)
            c.alpha = 0;
        return true;
    case B_RGB32_BIG:
    case B_RGBA32_BIG:
        // Big-endian 32-bit pixels put the alpha or unused byte first, then red, green and blue.
        c = {p[1], p[2], p[3], space == B_RGBA32_BIG ? p[0] : uint8(255)};
        return true;
    case B_RGB24:
        c = {p3[2], p3[1], p3[0], 255};
        return true;
    case B_RGB24_BIG:
        c = {p3[0], p3[1], p3[2], 255};
        return true;
    default:
        return false;
    }
}

// Pixel x of a row in a space of 16 bits a pixel or fewer; false for another space.
// Colour-mapped pixels take the palette's colour; a set B_GRAY1 bit is black.
bool NarrowPixel(color_space space, const uint8* row, int32 x, const rgb_color* palette,
                 rgb_color& c)
{
    switch (space) {
    case B_RGB16:
    case B_RGB16_BIG: {
        // B_RGB16 packs 5 red, 6 green and 5 blue bits from high to low, so 0xF800 decodes to red
        // 255, green 0, blue 0.
        uint16 v = space == B_RGB16 ? Little16(row + 2 * x) : Big16(row + 2 * x);
        c = {Expand5((v >> 11) & 0x1f), Expand6((v >> 5) & 0x3f), Expand5(v & 0x1f), 255};
        return true;
    }
    case B_RGB15:
    case B_RGBA15:
    case B_RGB15_BIG:
    case B_RGBA15_BIG: {
        bool little = space == B_RGB15 || space == B_RGBA15;
        uint16 v = little ? Little16(row + 2 * x) : Big16(row + 2 * x);
        bool alpha = space == B_RGBA15 || space == B_RGBA15_BIG;
        // The 15-bit forms keep 5 bits a channel below bit 15; only the RGBA forms read bit 15, as
        // fully opaque or fully transparent.
        c = {Expand5((v >> 10) & 0x1f), Expand5((v >> 5) & 0x1f), Expand5(v & 0x1f),
             uint8(!alpha || (v & 0x8000) != 0 ? 255 : 0)};
        return true;
    }
    case B_CMAP8:
        // A uint8 index can never pass the palette's 256 entries.
        c = palette[row[x]];
        return true;
    case B_GRAY8:
        c = {row[x], row[x], row[x], 255};
        return true;
    case B_GRAY1: {
        // Bits are taken from the most significant end of each byte: pixel 0 is bit 0x80 of byte
        // 0, pixel 9 is bit 0x40 of byte 1.
        uint8 level = (row[x / 8] & (0x80 >> (x % 8))) != 0 ? 0 : 255;
        c = {level, level, level, 255};
        return true;
    }
    default:
        return false;
    }
}

} // namespace

BBitmap::BBitmap(BRect bounds, color_space space, int32 bytesPerRow)
{
    int32 width = Extent(bounds.left, bounds.right);
    int32 height = Extent(bounds.top, bounds.bottom);
    // A zero extent on either axis sets B_BAD_VALUE without calling Allocate, so the buffer stays
    // empty.
    if (width == 0 || height == 0) {
        fStatus = B_BAD_VALUE;
        return;
    }
    fStatus = Allocate(width, height, space, bytesPerRow);
}

BBitmap::BBitmap(const BMessage* archive)
{
    // Set first so that every early return below reports B_BAD_DATA.
    fStatus = B_BAD_DATA;
    if (archive == nullptr)
        return;
    BRect frame;
    int32 space = 0;
    if (archive->FindRect("_frame", &frame) != B_OK ||
        archive->FindInt32("_cspace", &space) != B_OK)
        return;
    int32 width = Extent(frame.left, frame.right);
    int32 height = Extent(frame.top, frame.bottom);
    if (width == 0 || height == 0)
        return;
    // -1 lets Allocate compute the rounded minimum when the field is absent; a present but
    // non-positive value is refused here, because Allocate would read a negative one as absent.
    int32 rowBytes = -1;
    if (archive->HasInt32("_rowbytes") && archive->FindInt32("_rowbytes", &rowBytes) == B_OK &&
        rowBytes <= 0)
        return;
    status_t status = Allocate(width, height, color_space(space), rowBytes);
    if (status != B_OK) {
        // Allocate's B_BAD_VALUE means the archive's size or colour space is unusable, so it is
        // reported as B_BAD_DATA; B_NO_MEMORY passes through unchanged.
        fStatus = status == B_BAD_VALUE ? B_BAD_DATA : status;
        return;
    }
    const void* data = nullptr;
    ssize_t size = 0;
    // Raw-typed data is looked for first, then data of any type under the same name.
    if (archive->FindData("_data", B_RAW_TYPE, &data, &size) == B_OK ||
        archive->FindData("_data", B_ANY_TYPE, &data, &size) == B_OK) {
        // A length mismatch empties the buffer and zeroes the dimensions; for 10 rows of 40 bytes
        // only exactly 400 bytes are accepted.
        if (size != ssize_t(fBits.size())) {
            fBits.clear();
            fWidth = fHeight = fBytesPerRow = 0;
            fStatus = B_BAD_DATA;
            return;
        }
        std::memcpy(fBits.data(), data, fBits.size());
    }
    fStatus = B_OK;
}

status_t BBitmap::Allocate(int32 width, int32 height, color_space space, int32 bytesPerRow)
{
    int32 raw = RawBytesPerRow(space, width);
    if (raw == 0)
        return B_BAD_VALUE;
    // The minimum row rounded up to a multiple of four: 5 B_RGB24 pixels need 15 bytes and get (15
    // + 3) & ~3 = 16.
    if (bytesPerRow < 0)
        bytesPerRow = (raw + 3) & ~3;
    // An explicit row length may add padding but never cut a row short.
    if (bytesPerRow < raw)
        return B_BAD_VALUE;
    // 64-bit multiplication keeps the check from overflowing: 16384 B_RGB32 pixels square is 65536
    // bytes a row times 16384 rows, beyond kMaxBytes. Members change only after every check
    // passes.
    if (int64(bytesPerRow) * height > kMaxBytes)
        return B_NO_MEMORY;
    fWidth = width;
    fHeight = height;
    fSpace = space;
    fBytesPerRow = bytesPerRow;
    fBits.assign(size_t(bytesPerRow) * size_t(height), 0);
    return B_OK;
}

BRect BBitmap::Bounds() const
{
    // An unallocated bitmap returns BRect()'s default rather than a rectangle built from width -
    // 1.
    if (fWidth == 0)
        return BRect();
    return BRect(0, 0, float(fWidth - 1), float(fHeight - 1));
}

void BBitmap::SetBits(const void* data, int32 length, int32 offset)
{
    // A non-positive length, or an offset at or past the end, copies nothing; otherwise the copy
    // is clipped to the bytes left after offset.
    if (data == nullptr || length <= 0 || offset < 0 || size_t(offset) >= fBits.size())
        return;
    size_t count = std::min(size_t(length), fBits.size() - size_t(offset));
    std::memcpy(fBits.data() + offset, data, count);
}

int32 BBitmap::RawBytesPerRow(color_space space, int32 width)
{
    if (width <= 0 || width > kMaxDimension)
        return 0;
    switch (space) {
    case B_RGB32:
    case B_RGBA32:
    case B_RGB32_BIG:
    case B_RGBA32_BIG:
        return 4 * width;
    case B_RGB24:
    case B_RGB24_BIG:
        return 3 * width;
    case B_RGB16:
    case B_RGB15:
    case B_RGBA15:
    case B_RGB16_BIG:
    case B_RGB15_BIG:
    case B_RGBA15_BIG:
        return 2 * width;
    case B_CMAP8:
    case B_GRAY8:
        return width;
    case B_GRAY1:
        // One bit a pixel, rounded up to whole bytes: 9 pixels need 2 bytes.
        return (width + 7) / 8;
    default:
        return 0;
    }
}

status_t BBitmap::GetRGBA(std::vector<uint8>* rgba) const
{
    if (rgba == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    // The output rows are packed with no padding, while fBits rows lie fBytesPerRow apart.
    rgba->assign(size_t(fWidth) * size_t(fHeight) * 4, 0);
    const rgb_color* palette = system_palette();
    uint8* out = rgba->data();
    for (int32 y = 0; y < fHeight; y++) {
        const uint8* row = fBits.data() + size_t(y) * size_t(fBytesPerRow);
        for (int32 x = 0; x < fWidth; x++, out += 4) {
            rgb_color c = {0, 0, 0, 255};
            // A pixel neither decoder knows ends the conversion with B_BAD_VALUE; pixels already
            // written stay and the rest remain zero.
            if (!WidePixel(fSpace, row, x, c) && !NarrowPixel(fSpace, row, x, palette, c))
                return B_BAD_VALUE;
            out[0] = c.red;
            out[1] = c.green;
            out[2] = c.blue;
            out[3] = c.alpha;
        }
    }
    return B_OK;
}

status_t BBitmap::Archive(BMessage* into) const
{
    if (into == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    // Each Add runs only after the previous ones succeeded, so the first failure is returned and
    // the later fields are left out.
    status_t status = into->AddString("class", "BBitmap");
    if (status == B_OK)
        status = into->AddRect("_frame", Bounds());
    if (status == B_OK)
        status = into->AddInt32("_cspace", int32(fSpace));
    if (status == B_OK)
        status = into->AddInt32("_bmflags", 0);
    // Storing the row length lets the archive constructor rebuild the same padding, so its "_data"
    // length check matches.
    if (status == B_OK)
        status = into->AddInt32("_rowbytes", fBytesPerRow);
    if (status == B_OK)
        status = into->AddData("_data", B_RAW_TYPE, fBits.data(), ssize_t(fBits.size()));
    return status;
}
