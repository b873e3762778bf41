// BButton: a push button that posts its message when clicked (or, as the window's
// default button, when Enter is pressed). Main thread.
#pragma once

#include "Control.h"

class BButton : public BControl
{
public:
    BButton(BRect frame, const char* name, const char* label, BMessage* message,
            uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
            uint32 flags = B_WILL_DRAW | B_NAVIGABLE);

    // Makes the button its window's default button (Enter presses it).
    void MakeDefault(bool isDefault);
    bool IsDefault() const { return fDefault; }

private:
    static void Clicked(Fl_Widget* widget, void* data);
    bool fDefault = false;
};
