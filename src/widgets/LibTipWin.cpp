/*
 * Builds the tip window around one LibTipString child and keeps the window's size matched to its
 * text. The child's pulse action calls Hide, so once a pulse rate is set the next pulse hides the
 * window, and Hide sets the rate back to zero.
 */
#include "LibTipWin.h"

#include "LibTipString.h"

LibTipWin::LibTipWin()
    : LibWindow(BRect(0, 0, 100, 13), "LibTipWin", B_BORDERED_WINDOW_LOOK,
                B_FLOATING_APP_WINDOW_FEEL,
                B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_AVOID_FOCUS | B_NOT_MINIMIZABLE)
{
    fText = new LibTipString;
    fText->SetPulseAction([this] { Hide(); });
    AddChild(fText);
}

void LibTipWin::SetText(const char* text)
{
    Lock();
    fText->SetText(text);
    // Example: a text 60 pixels wide gives a window 63 by 13; a null text is measured as empty.
    float width = fText->StringWidth(text != nullptr ? text : "") + 3;
    ResizeTo(width, 13);
    fText->ResizeTo(width, 13);
    Unlock();
}

const char* LibTipWin::Text() const
{
    return fText->Text();
}

void LibTipWin::PopTo(const BPoint& where, const int& hint)
{
    fHint = hint;
    MoveTo(where);
}

void LibTipWin::Hide()
{
    // Zeroing the pulse first keeps a later pulse from hiding the window again once it is next
    // shown.
    SetPulseRate(0);
    if (!IsHidden())
        BWindow::Hide();
}

void LibTipWin::WindowActivated(bool active)
{
    if (!active)
        Hide();
}
