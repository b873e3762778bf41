// BFont: a face (plain or bold Helvetica) and a size in layout units. Measuring needs
// the display and runs on the main thread.
#pragma once

#include "GuiScale.h"

#include <string>

enum : uint32_t {
    B_FONT_FAMILY_AND_STYLE = 0x00000001,
    B_FONT_SIZE = 0x00000002,
    B_FONT_ROTATION = 0x00000008,
    B_FONT_ALL = 0x000001FF,
};

enum {
    B_TRUNCATE_END = 0,
    B_TRUNCATE_BEGINNING = 1,
    B_TRUNCATE_MIDDLE = 2,
    B_TRUNCATE_SMART = 3,
};

struct font_height {
    float ascent = 0, descent = 0, leading = 0;
};

class BFont
{
public:
    BFont() = default;
    BFont(bool bold, float size) : fBold(bold), fSize(size) {}

    bool IsBold() const { return fBold; }
    void SetBold(bool bold) { fBold = bold; }
    float Size() const { return fSize; }
    void SetSize(float size) { fSize = size; }
    // Degrees counterclockwise that drawn text runs at (0: left to right, 90: upwards).
    float Rotation() const { return fRotation; }
    void SetRotation(float degrees) { fRotation = degrees; }

    int FlFont() const { return GuiFont(fBold); }
    int FlSize() const { return ScaledFontSize(fSize); }

    // Main thread: the text's width and the font's heights, in layout units.
    float StringWidth(const char* text) const;
    void GetHeight(font_height* height) const;
    // Main thread: the text shortened with "…" at the end, beginning or middle so that it
    // fits the width; unchanged when it fits.
    std::string TruncateString(const std::string& text, uint32_t mode, float width) const;

    bool operator==(const BFont& other) const = default;

private:
    bool fBold = false;
    float fSize = 10;
    float fRotation = 0;
};

// The plain font (10) and the bold font (12).
extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
