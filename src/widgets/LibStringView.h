// LibStringView: a string view that can shorten its text to its own width, keeping the
// end, the beginning or both ends (the path-friendly way). Main thread.
#pragma once

#include "StringView.h"

class LibStringView : public BStringView
{
public:
    LibStringView(BRect frame, const char* name, const char* text);

    // Sets the text cut to the frame's width (right - left) in the view's font, with an
    // ellipsis where the mode (B_TRUNCATE_END, _BEGINNING, _MIDDLE) drops characters.
    void SetTruncatedText(const char* text, uint32 mode);
    // The text as given to the last SetTruncatedText, before shortening.
    const char* FullText() const { return fFullText.c_str(); }

private:
    std::string fFullText;
};
