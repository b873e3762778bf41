/*
 * Keeps a text and an alignment and redraws on any change; Draw places the string using its
 * measured width and the font's ascent and descent.
 */
#include "StringView.h"

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
                         uint32 flags)
    : BView(frame, name, resizingMode, flags), fText(text != nullptr ? text : "")
{
}

void BStringView::SetText(const char* text)
{
    std::string next = text != nullptr ? text : "";
    // A null text counts as empty, and text that has not changed skips the redraw.
    if (next == fText)
        return;
    fText = std::move(next);
    Invalidate();
}

void BStringView::SetAlignment(alignment flag)
{
    fAlignment = flag;
    Invalidate();
}

void BStringView::Draw(BRect)
{
    if (fText.empty())
        return;
    BRect bounds = Bounds();
    font_height height;
    Font().GetHeight(&height);
    float width = StringWidth(fText.c_str());
    float x = 0;
    // Right and centre alignment are measured from the right edge of the bounds, so text wider
    // than the view starts left of 0 and is clipped.
    if (fAlignment == B_ALIGN_RIGHT)
        x = bounds.right - width;
    else if (fAlignment == B_ALIGN_CENTER)
        x = (bounds.right - width) / 2;
    // The ascent plus descent box is centred in the height. For example, height 20, ascent 12 and
    // descent 4 put the baseline at 2 + 12 = 14.
    float y = (bounds.Height() + 1 - (height.ascent + height.descent)) / 2 + height.ascent;
    DrawString(fText.c_str(), BPoint(x, y));
}
