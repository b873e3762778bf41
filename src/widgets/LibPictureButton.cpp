#include "LibPictureButton.h"

#include "Application.h"
#include "LibBitmapToPicture.h"
#include "LibRect.h"
#include "Window.h"

// The frame is from where to where + (width-1, height-1), matching the pictures' pixel rectangle,
// so a 16 x 16 button covers where to where + 15. width and height are int8, so neither can exceed
// 127.
LibPictureButton::LibPictureButton(BPoint where, const int8& width, const int8& height,
                                   const char* name, const void* upBits, const void* downBits,
                                   const ulong& messageCode, const void* disabledBits,
                                   ulong behavior, ulong resizingMode)
    : BPictureButton(LibRect(where.x, where.y, width - 1, height - 1), name,
                     LibBitmapToPicture(BRect(0, 0, width - 1, height - 1), upBits, B_CMAP8),
                     LibBitmapToPicture(BRect(0, 0, width - 1, height - 1), downBits, B_CMAP8),
                     new BMessage(uint32(messageCode)), uint32(behavior), uint32(resizingMode),
                     B_WILL_DRAW | B_NAVIGABLE)
{
    if (disabledBits != nullptr)
        SetDisabledOff(
            LibBitmapToPicture(BRect(0, 0, width - 1, height - 1), disabledBits, B_CMAP8));
}

void LibPictureButton::AddTip(const ulong& code, const char* text)
{
    fTipCode = uint32(code);
    // A null text stores "", which PostTip treats as having no tip.
    fTipText = text != nullptr ? text : "";
}

void LibPictureButton::MakeFocus(bool focus)
{
    BPictureButton::MakeFocus(focus);
}

BMessage LibPictureButton::TipMessage(bool show) const
{
    // The message's what is the code from AddTip, or 0 before any AddTip.
    BMessage tip(fTipCode);
    tip.AddBool("show", show);
    if (show) {
        tip.AddString("tip", fTipText.String());
        BRect bounds = Bounds();
        // The point is 5 units right of the button's right edge and 1 below its top, in screen
        // coordinates since the application places the tip. Bounds 0 to 15 give the local point
        // (20, 1).
        tip.AddPoint("loc", ConvertToScreen(BPoint(bounds.right + 5, bounds.top + 1)));
    }
    return tip;
}

void LibPictureButton::PostTip(bool show)
{
    // A tip is offered only in the active window, but taking one away is always allowed:
    // the tip may have been shown while the window was active.
    if (fTipText.Length() == 0 || Window() == nullptr || be_app == nullptr ||
        (show && !Window()->IsActive()))
        return;
    be_app->PostMessage(TipMessage(show));
}

void LibPictureButton::MouseDown(BPoint where)
{
    // The tip is taken away before the base handles the click.
    PostTip(false);
    BPictureButton::MouseDown(where);
}

void LibPictureButton::MouseMoved(BPoint where, uint32 transit, const BMessage* dragged)
{
    if (transit == B_ENTERED_VIEW)
        PostTip(true);
    else if (transit == B_EXITED_VIEW)
        PostTip(false);
    // Always passed on, so the base still sees every move.
    BPictureButton::MouseMoved(where, transit, dragged);
}
