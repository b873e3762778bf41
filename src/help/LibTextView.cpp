/*
 * A read-only help pane that lays out one help page as plain text and keeps its text rectangle
 * matched to the view's size on resize.
 */
#include "LibTextView.h"

#include "xmlTag.h"

namespace
{

BRect InsetBounds(BRect frame)
{
    // Text rectangle in the view's own coordinates, inset 3 pixels from each edge.
    return BRect(3, 3, frame.Width() - 3, frame.Height() - 3);
}

} // namespace

LibTextView::LibTextView(BRect frame, const char* name)
    : BTextView(frame, name, InsetBounds(frame), B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS)
{
}

void LibTextView::FrameResized(float width, float height)
{
    BRect rect = TextRect();
    SetTextRect(BRect(rect.left, rect.top, rect.left + width, rect.top + height));
    BTextView::FrameResized(width, height);
}

LibString LibTextView::Render(xmlTag& page)
{
    LibString text(page.Content().String());
    if (text.String() == nullptr)
        text = "";
    int32 shift = 0;
    LinkList<xmlTag>& children = page.Children();
    for (xmlTag* child = children.First(); child != nullptr; child = children.Next()) {
        const char* insert = nullptr;
        if (child->Name() == "BR")
            insert = "\n";
        else if (child->Name() == "P")
            insert = "\n\n";
        else if (child->Name() == "B")
            insert = child->Content().String();
        if (insert == nullptr || insert[0] == '\0')
            continue;
        LibString piece(insert);
        // ParentLocation is the parent's text length when the child began; e.g. a BR at location 3
        // in "ab cd" goes in at index 2, and shift moves later children right by the length
        // already inserted.
        text.Insert(child->ParentLocation() + shift - 1, insert);
        shift += piece.Length();
    }
    return text;
}

void LibTextView::SetXml(xmlTag& page)
{
    LibString text = Render(page);
    SetText(text.String());
}
