// BTextView: a block of text wrapped at word boundaries to its text rectangle, shown in
// one font and colour and scrolled vertically. The installer shows text only (not
// editable, not selectable); the flags are kept for callers that ask. Texts of any
// length are wrapped once per change of text, font or width. Main thread.
#pragma once

#include "ScrollableView.h"

#include <string>
#include <vector>

class BTextView : public ScrollableView
{
public:
    BTextView(BRect frame, const char* name, BRect textRect,
              uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
              uint32 flags = B_WILL_DRAW | B_NAVIGABLE);

    void SetText(const char* text);
    const char* Text() const { return fText.c_str(); }
    int32 TextLength() const { return int32(fText.size()); }
    void SetTextRect(BRect rect);
    BRect TextRect() const { return fTextRect; }

    void MakeEditable(bool editable = true) { fEditable = editable; }
    bool IsEditable() const { return fEditable; }
    void MakeSelectable(bool selectable = true) { fSelectable = selectable; }
    bool IsSelectable() const { return fSelectable; }
    void SetFontAndColor(const BFont* font, uint32 properties = B_FONT_ALL,
                         const rgb_color* color = nullptr);

    // The wrapped lines (for tests and measuring).
    int32 CountLines() const;
    std::string LineAt(int32 index) const;
    float LineHeight() const;

    float DataHeight() const override;
    void Draw(BRect updateRect) override;
    void KeyDown(const char* bytes, int32 numBytes) override;

private:
    void Wrap() const;

    std::string fText;
    BRect fTextRect;
    bool fEditable = true;
    bool fSelectable = true;
    rgb_color fColor = {0, 0, 0, 255};
    // Lines as (offset, length) into fText, rebuilt when the width or text changes.
    mutable std::vector<std::pair<size_t, size_t>> fLines;
    mutable float fWrappedWidth = -1;
};
