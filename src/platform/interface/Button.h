// BButton: a push button that posts its message when clicked (or, as the window's
// default button, when Enter is pressed). After a press and after a change of its label
// the button ignores presses for a moment, so that the second click of a double-click is
// not taken for the button's next meaning. Main thread.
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

    // Whether presses are ignored now, after a change of the label.
    bool IsHeld() const { return fHeld; }
    // Seconds presses are ignored after a label change.
    static constexpr double kLabelHold = 0.5;

    ~BButton() override;

protected:
    void LabelChanged() override;

private:
    static void Clicked(Fl_Widget* widget, void* data);
    static void Release(void* data);
    void Hold();
    bool fDefault = false;
    bool fHeld = false;
};
