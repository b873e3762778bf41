// BScrollBar: a vertical scroll bar that scrolls its target view. Main thread.
#pragma once

#include "View.h"

inline constexpr float B_V_SCROLL_BAR_WIDTH = 14;

class BScrollBar : public BView
{
public:
    // The target may be null; the bar then only keeps its value.
    BScrollBar(BRect frame, const char* name, BView* target, float min, float max);

    void SetRange(float min, float max);
    void GetRange(float* min, float* max) const;
    void SetValue(float value);
    float Value() const { return fValue; }
    // The visible part of the contents, 0 to 1.
    void SetProportion(float proportion);
    BView* Target() const { return fTarget; }

private:
    void Sync();
    static void Moved(Fl_Widget* widget, void* data);

    BView* fTarget;
    float fMin, fMax, fValue = 0, fProportion = 1;
};
