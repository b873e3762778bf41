/*
 * Builds the frame around a scrollable view. Helpers compute the outer frame from the target's
 * frame before the base view is constructed. The constructor then moves the target inside the
 * frame and adds a scroll bar linked both ways: the bar scrolls the target, and the target keeps
 * the bar's value. Draw paints the border.
 */
#include "ScrollView.h"

#include "ScrollBar.h"
#include "ScrollableView.h"

namespace
{

float BorderWidth(border_style border)
{
    // A fancy border is 2 units wide (a bevel plus an inner dark rectangle), a plain border is 1,
    // and any other style is 0.
    return border == B_FANCY_BORDER ? 2 : border == B_PLAIN_BORDER ? 1 : 0;
}

BRect ScrollFrame(const BView* target, border_style border, bool vertical)
{
    BRect frame = target->Frame();
    float b = BorderWidth(border);
    // For example, a target frame of (10,10,109,209) with a fancy border gives (8,8,111,211), and
    // a vertical bar then moves the right edge to 125.
    frame.InsetBy(-b, -b);
    if (vertical)
        frame.right += B_V_SCROLL_BAR_WIDTH;
    return frame;
}

} // namespace

BScrollView::BScrollView(const char* name, ScrollableView* target, uint32 resizingMode,
                         uint32 flags, bool, bool vertical, border_style border)
    : BView(ScrollFrame(target, border, vertical), name, resizingMode, flags), fTarget(target),
      fBorder(border)
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    float b = BorderWidth(border);
    // The target is moved before AddChild so it sits at (b,b) inside this view, clear of the
    // border.
    target->MoveTo(b, b);
    AddChild(target);
    if (vertical) {
        BRect targetFrame = target->Frame();
        // The bar sits just right of the target and spans its height. Its range stays 0..0 until
        // SetScrollBar calls ContentsChanged.
        fBar = new BScrollBar(BRect(targetFrame.right + 1, targetFrame.top,
                                    targetFrame.right + B_V_SCROLL_BAR_WIDTH, targetFrame.bottom),
                              "_VSB_", target, 0, 0);
        AddChild(fBar);
        target->SetScrollBar(fBar);
    }
}

void BScrollView::Draw(BRect)
{
    BRect bounds = Bounds();
    // The high colour is saved and restored so the border colours do not leak into later drawing.
    rgb_color high = HighColor();
    if (fBorder == B_FANCY_BORDER) {
        // Grey top and left and white bottom and right give a sunken bevel; a dark rectangle then
        // goes just inside it.
        SetHighColor({152, 152, 152, 255});
        StrokeLine(BPoint(0, 0), BPoint(bounds.right, 0));
        StrokeLine(BPoint(0, 0), BPoint(0, bounds.bottom));
        SetHighColor({255, 255, 255, 255});
        StrokeLine(BPoint(1, bounds.bottom), BPoint(bounds.right, bounds.bottom));
        StrokeLine(BPoint(bounds.right, 1), BPoint(bounds.right, bounds.bottom));
        SetHighColor({96, 96, 96, 255});
        StrokeRect(BRect(1, 1, bounds.right - 1, bounds.bottom - 1));
    } else if (fBorder == B_PLAIN_BORDER) {
        SetHighColor({96, 96, 96, 255});
        StrokeRect(bounds);
    }
    SetHighColor(high);
}
