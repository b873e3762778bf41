/*
 * Decodes a PNG or a P6/P3 PPM, told apart by their leading bytes in ReadBytes, into a B_RGB32
 * bitmap whose pixels are four bytes: blue, green, red, 255. Read fetches the file whole and maps
 * read failures to a status and text before handing the bytes on. Both decoders check the size
 * with SizeAccepted before allocating, and set *bitmap only on B_OK.
 */
#include "ImageReader.h"

#include "SystemFailure.h"
#include "WholeFile.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <vector>

namespace
{

constexpr unsigned char kPngMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::unique_ptr<BBitmap> NewBitmap(int32 width, int32 height)
{
    // BRect edges are inclusive, so a right edge of width - 1 gives width pixels.
    auto bitmap =
        std::make_unique<BBitmap>(BRect(0, 0, float(width - 1), float(height - 1)), B_RGB32);
    if (bitmap->InitCheck() != B_OK)
        return nullptr;
    return bitmap;
}

bool SizeAccepted(int64 width, int64 height, std::string* problem)
{
    if (width < 1 || height < 1) {
        *problem = "image has no pixels";
        return false;
    }
    if (width > ImageReader::kMaxDimension || height > ImageReader::kMaxDimension) {
        *problem =
            "image larger than " + std::to_string(ImageReader::kMaxDimension) + " pixels on a side";
        return false;
    }
    return true;
}

status_t ReadPng(const std::string& bytes, std::unique_ptr<BBitmap>* bitmap, std::string* problem)
{
    png_image image;
    // The simplified libpng API expects a zeroed png_image with its version set before reading
    // begins.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        *problem = std::string("unreadable PNG: ") + image.message;
        return B_BAD_DATA;
    }
    if (!SizeAccepted(image.width, image.height, problem)) {
        png_image_free(&image);
        return B_BAD_DATA;
    }
    // Three bytes a pixel, in the bitmap's blue-green-red order, laid over white.
    image.format = PNG_FORMAT_BGR;
    // For the BGR format this is height rows of width × 3 bytes; row stride 0 below asks libpng
    // for that same packed stride.
    std::vector<uint8> pixels(PNG_IMAGE_SIZE(image));
    png_color white = {255, 255, 255};
    if (!png_image_finish_read(&image, &white, pixels.data(), 0, nullptr)) {
        *problem = std::string("unreadable PNG: ") + image.message;
        png_image_free(&image);
        return B_BAD_DATA;
    }
    auto result = NewBitmap(int32(image.width), int32(image.height));
    if (result == nullptr) {
        *problem = "image too large";
        return B_NO_MEMORY;
    }
    const size_t stride = PNG_IMAGE_ROW_STRIDE(image);
    for (uint32 y = 0; y < image.height; y++) {
        const uint8* from = pixels.data() + y * stride;
        // Bitmap rows may be wider than width × 4, so each row starts at BytesPerRow, while the
        // source is packed at three bytes a pixel.
        uint8* to = result->Bits() + size_t(y) * size_t(result->BytesPerRow());
        for (uint32 x = 0; x < image.width; x++) {
            to[4 * x] = from[3 * x];
            to[4 * x + 1] = from[3 * x + 1];
            to[4 * x + 2] = from[3 * x + 2];
            to[4 * x + 3] = 255;
        }
    }
    *bitmap = std::move(result);
    return B_OK;
}

// A reader of the PPM header's whitespace-separated numbers, with '#' comments.
class PpmScanner
{
public:
    // Starts at 2, past the "P6" or "P3" that ReadBytes has already checked.
    explicit PpmScanner(const std::string& bytes) : fBytes(bytes), fPos(2) {}

    bool Number(int64* value)
    {
        SkipBlanks();
        if (fPos >= fBytes.size() || !std::isdigit(static_cast<unsigned char>(fBytes[fPos])))
            return false;
        int64 result = 0;
        while (fPos < fBytes.size() && std::isdigit(static_cast<unsigned char>(fBytes[fPos]))) {
            result = result * 10 + (fBytes[fPos] - '0');
            // A number is refused as soon as it passes 1000000, so result cannot overflow and the
            // later range checks see at most that.
            if (result > 1000000)
                return false;
            fPos++;
        }
        *value = result;
        return true;
    }

    // After the header's last number: exactly one blank separates it from the pixels.
    bool EndHeader()
    {
        // Only one byte is consumed: binary pixel data may begin with a byte that counts as
        // whitespace, which skipping blanks would eat.
        if (fPos >= fBytes.size() || !std::isspace(static_cast<unsigned char>(fBytes[fPos])))
            return false;
        fPos++;
        return true;
    }

    size_t Position() const { return fPos; }

private:
    void SkipBlanks()
    {
        while (fPos < fBytes.size()) {
            char c = fBytes[fPos];
            if (c == '#') {
                while (fPos < fBytes.size() && fBytes[fPos] != '\n')
                    fPos++;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                fPos++;
            } else {
                break;
            }
        }
    }

    const std::string& fBytes;
    size_t fPos;
};

status_t ReadPpm(const std::string& bytes, std::unique_ptr<BBitmap>* bitmap, std::string* problem)
{
    const bool binary = bytes[1] == '6';
    PpmScanner scanner(bytes);
    int64 width = 0, height = 0, maxValue = 0;
    if (!scanner.Number(&width) || !scanner.Number(&height) || !scanner.Number(&maxValue) ||
        !scanner.EndHeader()) {
        *problem = "unreadable PPM header";
        return B_BAD_DATA;
    }
    if (!SizeAccepted(width, height, problem))
        return B_BAD_DATA;
    if (maxValue < 1 || maxValue > 65535) {
        *problem = "PPM maximum value out of range";
        return B_BAD_DATA;
    }
    const size_t samples = size_t(width) * size_t(height) * 3;
    // Samples up to 255 take one byte; larger maxima take two, high byte first.
    const size_t sampleBytes = maxValue < 256 ? 1 : 2;
    // Example: a 2 × 2 image has 12 samples, so P3 needs at least 23 bytes, and P6 needs 12, or 24
    // when maxValue exceeds 255.
    const size_t available = bytes.size() - scanner.Position();
    // A text sample takes at least a digit and a blank.
    if ((binary && available < samples * sampleBytes) || (!binary && available < samples * 2 - 1)) {
        *problem = "PPM pixel data is truncated";
        return B_BAD_DATA;
    }
    auto result = NewBitmap(int32(width), int32(height));
    if (result == nullptr) {
        *problem = "image too large";
        return B_NO_MEMORY;
    }
    const auto* data = reinterpret_cast<const uint8*>(bytes.data()) + scanner.Position();
    size_t next = 0;
    auto sample = [&](uint8* out) {
        int64 value = 0;
        if (binary) {
            // The size check above keeps binary reads in bounds; a text sample that cannot be
            // scanned fails the pixel.
            value = sampleBytes == 1 ? data[next] : (data[2 * next] << 8) | data[2 * next + 1];
            next++;
        } else if (!scanner.Number(&value)) {
            return false;
        }
        // Clamped, then scaled to 0..255 with rounding: with maxValue 1023, 512 gives (130560 +
        // 511) / 1023 = 128.
        value = std::min(value, maxValue);
        *out = uint8((value * 255 + maxValue / 2) / maxValue);
        return true;
    };
    for (int64 y = 0; y < height; y++) {
        uint8* to = result->Bits() + size_t(y) * size_t(result->BytesPerRow());
        // The three samples are read in file order, red first, into bytes 2, 1 and 0; the first
        // failing one stops the read.
        for (int64 x = 0; x < width; x++) {
            // Red, green, blue in the file; blue, green, red, unused in the bitmap.
            if (!sample(&to[4 * x + 2]) || !sample(&to[4 * x + 1]) || !sample(&to[4 * x])) {
                *problem = "PPM pixel data is truncated";
                return B_BAD_DATA;
            }
            to[4 * x + 3] = 255;
        }
    }
    *bitmap = std::move(result);
    return B_OK;
}

} // namespace

status_t ImageReader::Read(const char* path, std::unique_ptr<BBitmap>* bitmap, std::string* problem)
{
    std::string bytes;
    // Clears the last recorded system failure so that LastCall below names only a call made by
    // this read.
    SystemFailure::Forget();
    const status_t status = WholeFile::Read(path, &bytes, size_t(kMaxFileSize));
    if (status != B_OK && SystemFailure::LastCall() == "open") {
        *problem = "cannot open image file";
        return B_ENTRY_NOT_FOUND;
    }
    // A B_BAD_DATA from WholeFile::Read is reported as the file exceeding kMaxFileSize.
    if (status == B_BAD_DATA) {
        *problem = "image file too large";
        return B_BAD_DATA;
    }
    if (status != B_OK) {
        *problem = "cannot read image file";
        return B_IO_ERROR;
    }
    return ReadBytes(bytes, bitmap, problem);
}

status_t ImageReader::ReadBytes(const std::string& bytes, std::unique_ptr<BBitmap>* bitmap,
                                std::string* problem)
{
    // Eight signature bytes mark a PNG; of the netpbm forms only P6 and P3 are taken, and anything
    // else falls to the error below.
    if (bytes.size() >= sizeof(kPngMagic) && std::memcmp(bytes.data(), kPngMagic, 8) == 0)
        return ReadPng(bytes, bitmap, problem);
    if (bytes.size() >= 2 && bytes[0] == 'P' && (bytes[1] == '6' || bytes[1] == '3'))
        return ReadPpm(bytes, bitmap, problem);
    *problem = "not a PNG or PPM image";
    return B_BAD_DATA;
}
