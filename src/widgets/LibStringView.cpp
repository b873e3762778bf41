/*
 * Keeps the untruncated text beside what the view shows, so it can be read back.
 */
#include "LibStringView.h"

LibStringView::LibStringView(BRect frame, const char* name, const char* text)
    : BStringView(frame, name, text, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
      fFullText(text != nullptr ? text : "")
{
}

void LibStringView::SetTruncatedText(const char* text, uint32 mode)
{
    fFullText = text != nullptr ? text : "";
    // The width is taken from the frame at call time, so a later resize does not recut the text.
    BRect frame = Frame();
    SetText(Font().TruncateString(fFullText, mode, frame.right - frame.left).c_str());
}
