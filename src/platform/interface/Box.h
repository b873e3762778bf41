// BBox: a frame around a group of views, with an optional label set into its top edge in
// the bold font. Main thread.
#pragma once

#include "View.h"

#include <string>

enum border_style {
    B_PLAIN_BORDER,
    B_FANCY_BORDER,
    B_NO_BORDER,
};

class BBox : public BView
{
public:
    BBox(BRect frame, const char* name = nullptr,
         uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
         uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
         border_style border = B_FANCY_BORDER);

    void SetLabel(const char* label);
    const char* Label() const { return fLabel.c_str(); }
    void SetBorder(border_style border);
    border_style Border() const { return fBorder; }

    // Draws the frame and the label; subclasses that draw call it last.
    void Draw(BRect updateRect) override;

private:
    std::string fLabel;
    border_style fBorder;
};
