/*
 * Wraps a toolkit vertical scrollbar as a view that keeps its own float range, value and visible
 * proportion. Each setter clamps its input and then calls Sync to push the state to the widget.
 * The widget's callback, Moved, reads the position back and scrolls the target.
 */
#include "ScrollBar.h"

#include <FL/Fl_Scrollbar.H>

#include <algorithm>

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max)
    : BView(frame, name, B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT, B_WILL_DRAW,
            new Fl_Scrollbar(0, 0, 1, 1)),
      fTarget(target), fMin(min), fMax(max)
{
    // The bar's arrows step by 18 units, which matches one mouse-wheel step in ScrollableView.
    auto* bar = static_cast<Fl_Scrollbar*>(Widget());
    bar->type(FL_VERTICAL);
    bar->callback(Moved, this);
    bar->linesize(18);
    Sync();
}

void BScrollBar::SetRange(float min, float max)
{
    fMin = min;
    // A max below min collapses the range to min, and the value is clamped again so it stays
    // inside the range.
    fMax = std::max(min, max);
    fValue = std::clamp(fValue, fMin, fMax);
    Sync();
}

void BScrollBar::GetRange(float* min, float* max) const
{
    if (min != nullptr)
        *min = fMin;
    if (max != nullptr)
        *max = fMax;
}

void BScrollBar::SetValue(float value)
{
    fValue = std::clamp(value, fMin, fMax);
    Sync();
}

void BScrollBar::SetProportion(float proportion)
{
    fProportion = std::clamp(proportion, 0.0f, 1.0f);
    Sync();
}

void BScrollBar::Sync()
{
    auto* bar = static_cast<Fl_Scrollbar*>(Widget());
    // Positions in whole layout units: the visible part, then the whole length.
    float span = fMax - fMin;
    // The toolkit takes the thumb size in range units, so proportion p becomes a visible length v
    // with v / (span + v) = p. For example, span 300 and p 0.25 give v 100 and a total of 400.
    int visible = fProportion >= 1 || span <= 0 ? 1 : int(span * fProportion / (1 - fProportion));
    bar->value(int(fValue), std::max(1, visible), int(fMin), int(span) + std::max(1, visible));
    // An empty range, meaning the contents fit, greys the bar out.
    if (span <= 0)
        bar->deactivate();
    else
        bar->activate();
    bar->redraw();
}

void BScrollBar::Moved(Fl_Widget* widget, void* data)
{
    auto* self = static_cast<BScrollBar*>(data);
    self->fValue =
        std::clamp(float(static_cast<Fl_Scrollbar*>(widget)->value()), self->fMin, self->fMax);
    if (self->fTarget != nullptr)
        self->fTarget->ScrollTo(BPoint(0, self->fValue));
}
