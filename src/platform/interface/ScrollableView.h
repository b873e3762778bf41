// ScrollableView: a view whose contents are taller than the view and scroll vertically,
// by a BScrollBar (see BScrollView), the mouse wheel or the subclass itself. Subclasses
// draw their contents shifted up by ScrollOffset() and say how tall the contents are.
// Main thread.
#pragma once

#include "View.h"

class BScrollBar;

class ScrollableView : public BView
{
public:
    ScrollableView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);

    // The height of the whole contents, in layout units.
    virtual float DataHeight() const = 0;

    // Scrolls so that content y is at the view's top, within the contents.
    void ScrollTo(BPoint where) override;
    void ScrollBy(float dy) { ScrollTo(BPoint(0, fScrollY + dy)); }
    float ScrollOffset() const { return fScrollY; }
    // Scrolls the least amount that shows the content rows top to bottom.
    void ScrollToShow(float top, float bottom);

    void SetScrollBar(BScrollBar* bar);
    BScrollBar* ScrollBar() const { return fScrollBar; }
    // Tells the scroll bar about a change of the contents' height.
    void ContentsChanged();

    void FrameResized(float width, float height) override;

private:
    float fScrollY = 0;
    BScrollBar* fScrollBar = nullptr;
};
