// LibTipWin: the small borderless window that shows a tool tip. Hidden until popped;
// hidden again by its text's first pulse or when it is deactivated. Show, Hide and the
// setters may be called from any thread.
#pragma once

#include "LibWindow.h"

class LibTipString;

class LibTipWin : public LibWindow
{
public:
    LibTipWin();

    // Sets the text and sizes the window to it: (text width + 3) x 13.
    void SetText(const char* text);
    const char* Text() const;
    // Moves the window's top-left corner to the point and keeps the hint.
    void PopTo(const BPoint& where, const int& hint);
    // Stops the pulse and hides the window when it is shown.
    void Hide();

    void WindowActivated(bool active) override;

private:
    int32 fHint = 0;
    LibTipString* fText;
};
