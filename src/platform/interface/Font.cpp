/*
 * Measures and shortens text with the toolkit's current font. Each measurement first selects the
 * BFont's face and its scaled size, then turns the pixel result back into layout units.
 * TruncateString tries keeping fewer and fewer bytes, cutting only where a UTF-8 character starts,
 * until a candidate with the ellipsis fits.
 */
#include "Font.h"

#include <FL/fl_draw.H>

namespace
{
const BFont sPlain(false, 10);
const BFont sBold(true, 12);

// Whether byte i starts a UTF-8 character.
bool IsLead(const std::string& text, size_t i)
{
    // Continuation bytes have the top bits 10. The end of the text counts as a character start, so
    // a cut right at the end is allowed.
    return i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
}
} // namespace

const BFont* be_plain_font = &sPlain;
const BFont* be_bold_font = &sBold;

float BFont::StringWidth(const char* text) const
{
    if (text == nullptr || *text == '\0')
        return 0;
    fl_font(FlFont(), FlSize());
    // The width is rounded to whole pixels before unscaling: at scale 2, a width of 21.4 pixels
    // becomes 21 and is reported as 10.5.
    return Unscaled(int(fl_width(text) + 0.5));
}

void BFont::GetHeight(font_height* height) const
{
    if (height == nullptr)
        return;
    fl_font(FlFont(), FlSize());
    height->ascent = Unscaled(fl_height() - fl_descent());
    height->descent = Unscaled(fl_descent());
    height->leading = 0;
}

std::string BFont::TruncateString(const std::string& text, uint32_t mode, float width) const
{
    if (StringWidth(text.c_str()) <= width)
        return text;
    const std::string ellipsis = "\xE2\x80\xA6";
    // Keep as many characters as fit, dropping them from the side the mode names.
    std::string best = ellipsis;
    size_t n = text.size();
    // Each pass keeps one byte fewer and measures the whole candidate. A pass whose cut falls
    // inside a multi-byte character is skipped.
    for (size_t keep = n; keep > 0; keep--) {
        std::string candidate;
        if (mode == B_TRUNCATE_BEGINNING) {
            size_t from = n - keep;
            if (!IsLead(text, from))
                continue;
            candidate = ellipsis + text.substr(from);
        } else if (mode == B_TRUNCATE_MIDDLE || mode == B_TRUNCATE_SMART) {
            // The head gets the odd byte: keep 5 gives a head of 3 and a tail of 2. SMART cuts the
            // same way as MIDDLE.
            size_t head = (keep + 1) / 2, tail = keep - head;
            if (!IsLead(text, head) || !IsLead(text, n - tail))
                continue;
            candidate = text.substr(0, head) + ellipsis + text.substr(n - tail);
        } else {
            if (!IsLead(text, keep))
                continue;
            candidate = text.substr(0, keep) + ellipsis;
        }
        if (StringWidth(candidate.c_str()) <= width)
            return candidate;
    }
    // No kept text fits: the bare ellipsis is returned if it fits, else an empty string.
    return StringWidth(best.c_str()) <= width ? best : std::string();
}
