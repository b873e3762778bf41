// BStringView: one line of text in the view's font and high colour, aligned left, centred
// or right, vertically centred on the font's height. The text is drawn whole and clipped
// by the view. Main thread.
#pragma once

#include "View.h"

#include <string>

enum alignment {
    B_ALIGN_LEFT,
    B_ALIGN_RIGHT,
    B_ALIGN_CENTER,
};

class BStringView : public BView
{
public:
    BStringView(BRect frame, const char* name, const char* text,
                uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);

    void SetText(const char* text);
    const char* Text() const { return fText.c_str(); }
    void SetAlignment(alignment flag);
    alignment Alignment() const { return fAlignment; }

    void Draw(BRect updateRect) override;

private:
    std::string fText;
    alignment fAlignment = B_ALIGN_LEFT;
};
