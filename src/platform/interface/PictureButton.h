// BPictureButton: a button drawn with pictures: the off picture normally, the on picture
// while pressed, the disabled-off picture while disabled (the off picture, dimmed, when
// none was given), and a focus mark while it holds the keyboard focus. A one-state
// button posts its message when released over itself, or on Space or Return.
// Main thread.
#pragma once

#include "Control.h"

#include <memory>

class BPicture;

enum : uint32 {
    B_ONE_STATE_BUTTON = 0,
    B_TWO_STATE_BUTTON = 1,
};

class BPictureButton : public BControl
{
public:
    // Takes the pictures (null: none).
    BPictureButton(BRect frame, const char* name, BPicture* off, BPicture* on, BMessage* message,
                   uint32 behavior = B_ONE_STATE_BUTTON,
                   uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                   uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BPictureButton() override;

    void SetDisabledOff(BPicture* picture);
    const BPicture* EnabledOff() const { return fOff.get(); }
    const BPicture* EnabledOn() const { return fOn.get(); }
    const BPicture* DisabledOff() const { return fDisabledOff.get(); }
    bool IsPressed() const { return fPressed; }
    uint32 Behavior() const { return fBehavior; }

    // Picks the picture for the state and draws it.
    void Draw(BRect updateRect) override;
    // Starts tracking the press.
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragged) override;
    // Space and Return press the focused button as a click does.
    void KeyDown(const char* bytes, int32 numBytes) override;

private:
    std::unique_ptr<BPicture> fOff, fOn, fDisabledOff;
    uint32 fBehavior;
    bool fPressed = false;
    bool fTracking = false;
};
