/*
 * Draws a button from pictures chosen by three states: enabled, pressed and the control value.
 * fPressed is set while a mouse press is held over the button and fTracking while any press is in
 * progress. MouseDown starts a press, MouseMoved keeps fPressed equal to whether the pointer is
 * inside, and MouseUp ends the press, toggling and invoking only on a release inside. KeyDown
 * toggles and invokes directly, without tracking, and every state change invalidates so Draw picks
 * the picture again.
 */
#include "PictureButton.h"

#include "Picture.h"

BPictureButton::BPictureButton(BRect frame, const char* name, BPicture* off, BPicture* on,
                               BMessage* message, uint32 behavior, uint32 resizingMode,
                               uint32 flags)
    : BControl(frame, name, name, message, resizingMode, flags), fOff(off), fOn(on),
      fBehavior(behavior)
{
}

BPictureButton::~BPictureButton() = default;

void BPictureButton::SetDisabledOff(BPicture* picture)
{
    fDisabledOff.reset(picture);
    Invalidate();
}

void BPictureButton::Draw(BRect)
{
    const BPicture* picture = fOff.get();
    // Disabled takes precedence over pressed and on. A disabled button uses the disabled-off
    // picture when there is one and otherwise keeps the off picture; the on picture shows during a
    // press, or for a two-state button whose value is on.
    if (!IsEnabled() && fDisabledOff != nullptr)
        picture = fDisabledOff.get();
    else if (IsEnabled() && (fPressed || Value() == B_CONTROL_ON) && fOn != nullptr)
        picture = fOn.get();
    if (picture != nullptr && picture->Bitmap() != nullptr)
        DrawBitmap(picture->Bitmap(), BPoint(0, 0));
    // Only every second row gets a light line, so the off picture stays half visible; a button
    // whose bounds bottom is 19 gets lines at y 0, 2, …, 18.
    if (!IsEnabled() && fDisabledOff == nullptr) {
        // No disabled picture: veil the off picture.
        SetHighColor({216, 216, 216, 255});
        for (float y = 0; y <= Bounds().bottom; y += 2)
            StrokeLine(BPoint(0, y), BPoint(Bounds().right, y));
    }
    // The focus frame is drawn last so it lies over both the picture and the veil.
    if (IsFocus()) {
        SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
        StrokeRect(Bounds());
    }
}

void BPictureButton::MouseDown(BPoint)
{
    if (!IsEnabled())
        return;
    fPressed = true;
    fTracking = true;
    Invalidate();
}

void BPictureButton::MouseUp(BPoint where)
{
    // A release with no press in progress is ignored; MouseDown on a disabled button never starts
    // one.
    if (!fTracking)
        return;
    fTracking = false;
    bool inside = Bounds().Contains(where);
    fPressed = false;
    // A release outside cancels the click: the pressed look clears and nothing is sent. A
    // two-state button flips its value before Invoke is called.
    if (inside && IsEnabled()) {
        if (fBehavior == B_TWO_STATE_BUTTON)
            SetValue(Value() == B_CONTROL_ON ? B_CONTROL_OFF : B_CONTROL_ON);
        Invoke();
    }
    Invalidate();
}

void BPictureButton::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (!fTracking)
        return;
    bool inside = Bounds().Contains(where);
    // Only crossing the border changes the look, so moves that stay on one side do not redraw.
    if (inside != fPressed) {
        fPressed = inside;
        Invalidate();
    }
}

void BPictureButton::KeyDown(const char* bytes, int32 numBytes)
{
    // Only a single Space, CR or LF byte on an enabled button acts as a click; any other key goes
    // to the base control.
    if (!IsEnabled() || numBytes != 1 || (bytes[0] != ' ' && bytes[0] != '\r' && bytes[0] != '\n'))
        return BControl::KeyDown(bytes, numBytes);
    if (fBehavior == B_TWO_STATE_BUTTON)
        SetValue(Value() == B_CONTROL_ON ? B_CONTROL_OFF : B_CONTROL_ON);
    Invoke();
}
