// BCheckBox: a labelled box that turns on and off when clicked and posts its message on
// each toggle; Value is B_CONTROL_ON or B_CONTROL_OFF. Main thread.
#pragma once

#include "Control.h"

class BCheckBox : public BControl
{
public:
    BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
              uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
              uint32 flags = B_WILL_DRAW | B_NAVIGABLE);

    void SetValue(int32 value) override;

private:
    static void Toggled(Fl_Widget* widget, void* data);
};
