/*
 * Draws the frame and label in Draw, while the setters only store a value and invalidate so the
 * change shows at the next drawing. With a label, the frame's top edge moves down by half the bold
 * font's height so the line runs through the label, and the label is painted over it on a patch of
 * the view colour.
 */
#include "Box.h"

namespace
{
const rgb_color kShadow = {152, 152, 152, 255};
const rgb_color kLight = {255, 255, 255, 255};
} // namespace

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
    : BView(frame, name, resizingMode, flags), fBorder(border)
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

void BBox::SetLabel(const char* label)
{
    fLabel = label != nullptr ? label : "";
    Invalidate();
}

void BBox::SetBorder(border_style border)
{
    fBorder = border;
    Invalidate();
}

void BBox::Draw(BRect)
{
    BRect bounds = Bounds();
    float top = 0;
    BFont bold = *be_bold_font;
    font_height height;
    if (!fLabel.empty()) {
        bold.GetHeight(&height);
        // Half the label height: a bold font with ascent 10 and descent 2 puts the top edge at 6.
        top = (height.ascent + height.descent) / 2;
    }
    rgb_color high = HighColor();
    if (fBorder == B_FANCY_BORDER) {
        SetHighColor(kShadow);
        // The shadow rectangle stops one pixel short of the right and bottom edges, leaving room
        // for the light lines drawn along them below.
        StrokeRect(BRect(0, top, bounds.right - 1, bounds.bottom - 1));
        SetHighColor(kLight);
        StrokeLine(BPoint(1, top + 1), BPoint(bounds.right - 2, top + 1));
        StrokeLine(BPoint(1, top + 1), BPoint(1, bounds.bottom - 2));
        StrokeLine(BPoint(0, bounds.bottom), BPoint(bounds.right, bounds.bottom));
        StrokeLine(BPoint(bounds.right, top), BPoint(bounds.right, bounds.bottom));
    } else if (fBorder == B_PLAIN_BORDER) {
        SetHighColor(kShadow);
        StrokeRect(BRect(0, top, bounds.right, bounds.bottom));
    }
    if (!fLabel.empty()) {
        BFont saved = Font();
        SetFont(&bold);
        float width = StringWidth(fLabel.c_str());
        SetHighColor(ViewColor());
        // The patch runs from x 8 to 4 pixels past the label's width, erasing the frame line
        // behind the text drawn at x 10.
        FillRect(BRect(8, 0, 8 + width + 4, height.ascent + height.descent));
        SetHighColor({0, 0, 0, 255});
        DrawString(fLabel.c_str(), BPoint(10, height.ascent));
        SetFont(&saved);
    }
    // The font and high colour are restored so drawing done after this call starts from the view's
    // own state.
    SetHighColor(high);
}
