// LibTextView: the help pane, a text view that keeps its text rectangle the size of the
// view and shows one help page with its line and paragraph breaks. Main thread.
#pragma once

#include "LibString.h"
#include "TextView.h"

class xmlTag;

class LibTextView : public BTextView
{
public:
    LibTextView(BRect frame, const char* name);

    void FrameResized(float width, float height) override;
    // Shows the page element: its text with "\n" for each BR, "\n\n" for each P and the
    // text of each B at its place; other children are dropped.
    void SetXml(xmlTag& page);
    // The text SetXml shows for the page.
    static LibString Render(xmlTag& page);
};
