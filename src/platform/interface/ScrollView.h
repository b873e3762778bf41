// BScrollView: a bordered frame around a scrollable target view with a vertical scroll
// bar at its right. The scroll view takes the target's place: its frame is the target's
// frame grown by the border on every side and by the bar's width at the right, and the
// target moves inside it to (border, border). Main thread.
#pragma once

#include "Box.h"
#include "View.h"

class BScrollBar;
class ScrollableView;

class BScrollView : public BView
{
public:
    // Takes the target, which must not have a parent yet. Only vertical bars exist.
    BScrollView(const char* name, ScrollableView* target,
                uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = 0,
                bool horizontal = false, bool vertical = true,
                border_style border = B_FANCY_BORDER);

    ScrollableView* Target() const { return fTarget; }
    BScrollBar* ScrollBar() const { return fBar; }

    void Draw(BRect updateRect) override;

private:
    ScrollableView* fTarget;
    BScrollBar* fBar = nullptr;
    border_style fBorder;
};
