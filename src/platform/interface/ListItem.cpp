/*
 * Sizes and draws list rows. Update takes the height from the font's ascent plus descent plus two
 * units, and the width from the owner's bounds. BStringItem also keeps a baseline at ascent plus
 * one, so its text sits one unit inside the top and bottom of the row, over a background that
 * marks selection.
 */
#include "ListItem.h"

#include "View.h"

BListItem::BListItem(uint32 outlineLevel, bool expanded) : fLevel(outlineLevel), fExpanded(expanded)
{
}

BListItem::~BListItem() = default;

void BListItem::Update(BView* owner, const BFont* font)
{
    font_height height;
    font->GetHeight(&height);
    fHeight = height.ascent + height.descent + 2;
    // Without an owner the width is 0.
    fWidth = owner != nullptr ? owner->Bounds().Width() : 0;
}

BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
    : BListItem(outlineLevel, expanded), fText(text != nullptr ? text : "")
{
}

void BStringItem::DrawItem(BView* owner, BRect frame, bool)
{
    // The owner's high colour is saved here and restored at the end, so drawing a row leaves the
    // view's pen as it found it.
    rgb_color high = owner->HighColor();
    owner->SetHighColor(IsSelected() ? ui_color(B_LIST_SELECTED_BACKGROUND_COLOR)
                                     : owner->ViewColor());
    owner->FillRect(frame);
    rgb_color text =
        IsSelected() ? ui_color(B_LIST_SELECTED_ITEM_TEXT_COLOR) : rgb_color{0, 0, 0, 255};
    // A disabled row's text is grey even when the row is selected; the selected background is
    // still drawn.
    owner->SetHighColor(IsEnabled() ? text : rgb_color{128, 128, 128, 255});
    owner->DrawString(fText.c_str(), BPoint(frame.left + 4, frame.top + fBaseline));
    owner->SetHighColor(high);
}

void BStringItem::Update(BView* owner, const BFont* font)
{
    BListItem::Update(owner, font);
    font_height height;
    font->GetHeight(&height);
    fBaseline = height.ascent + 1;
}
