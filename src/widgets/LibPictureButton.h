// LibPictureButton: a picture button made from raw 8-bit colour-mapped pixel arrays that
// can carry a tool tip: entering it posts a tip message (the tip code, "show" true, the
// text and the screen point just right of its top edge) to the application, leaving or
// clicking it posts one with "show" false. Tips are posted only while the text is set, and
// shown only while the window is active. Main thread.
#pragma once

#include "LibString.h"
#include "PictureButton.h"

class LibPictureButton : public BPictureButton
{
public:
    // The bits arrays hold width x height bytes (B_CMAP8); disabledBits may be null.
    LibPictureButton(BPoint where, const int8& width, const int8& height, const char* name,
                     const void* upBits, const void* downBits, const ulong& messageCode,
                     const void* disabledBits = nullptr, ulong behavior = B_ONE_STATE_BUTTON,
                     ulong resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP);

    void AddTip(const ulong& code, const char* text);
    const char* TipText() const { return fTipText.String(); }
    void MakeFocus(bool focus = true);
    // Whether the button holds the keyboard focus now (the focus may have moved on by
    // Tab or a click since MakeFocus).
    bool HasFocus() const { return IsFocus(); }

    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragged) override;

    // The tip message the button posts on entering (show) or leaving (hide).
    BMessage TipMessage(bool show) const;

private:
    void PostTip(bool show);

    uint32 fTipCode = 0;
    LibString fTipText;
};
