/*
 * Keeps every item in fFull, a flat list in tree order with each item's depth and expanded state,
 * and shows only the visible ones through the base list. Every change to the tree or to expansion
 * calls Refresh, which empties the base list and refills it with the items that are not under a
 * collapsed ancestor; the selected item stays selected if it is still shown. Draw indents each row
 * by its depth and adds a triangle to items that have children. A click in that triangle's column
 * expands or collapses the item instead of selecting it.
 */
#include "OutlineListView.h"

#include <algorithm>

BOutlineListView::BOutlineListView(BRect frame, const char* name, list_view_type type,
                                   uint32 resizingMode, uint32 flags)
    : BListView(frame, name, type, resizingMode, flags)
{
}

BOutlineListView::~BOutlineListView()
{
    // The base deletes the items it shows; the hidden ones are freed here.
    for (Node& node : fFull) {
        if (IndexOf(node.item) < 0)
            delete node.item;
    }
}

bool BOutlineListView::AddItem(BListItem* item)
{
    if (item == nullptr)
        return false;
    // The new item goes at top level (level 0) at the end, after any children of the last item.
    // Its expanded state starts from the item's own.
    fFull.push_back(Node{item, 0, item->IsExpanded()});
    Refresh();
    return true;
}

bool BOutlineListView::AddUnder(BListItem* item, BListItem* superitem)
{
    // The superitem must already be in the full list; otherwise nothing is added.
    int32 parent = FullListIndexOf(superitem);
    if (item == nullptr || parent < 0)
        return false;
    uint32 level = fFull[size_t(parent)].level + 1;
    size_t at = size_t(parent) + 1;
    // Skips past the parent's existing descendants, so the new child becomes the last of them.
    // With levels [0,1,2,0] and adding under index 0, at passes 1 and 2, stops at 3 and inserts
    // there.
    while (at < fFull.size() && fFull[at].level >= level)
        at++;
    fFull.insert(fFull.begin() + ptrdiff_t(at), Node{item, level, item->IsExpanded()});
    Refresh();
    return true;
}

BListItem* BOutlineListView::FullListItemAt(int32 index) const
{
    if (index < 0 || index >= FullListCountItems())
        return nullptr;
    return fFull[size_t(index)].item;
}

int32 BOutlineListView::FullListIndexOf(const BListItem* item) const
{
    if (item == nullptr)
        return -1;
    for (size_t i = 0; i < fFull.size(); i++) {
        if (fFull[i].item == item)
            return int32(i);
    }
    return -1;
}

uint32 BOutlineListView::LevelOf(const BListItem* item) const
{
    int32 index = FullListIndexOf(item);
    // An unknown item reports level 0, the same as a top-level item.
    return index < 0 ? 0 : fFull[size_t(index)].level;
}

BListItem* BOutlineListView::Superitem(const BListItem* item) const
{
    int32 index = FullListIndexOf(item);
    if (index < 0 || fFull[size_t(index)].level == 0)
        return nullptr;
    uint32 level = fFull[size_t(index)].level;
    // The nearest earlier item with a smaller level is the parent; with levels [0,1,2], index 2's
    // superitem is index 1.
    for (int32 i = index - 1; i >= 0; i--) {
        if (fFull[size_t(i)].level < level)
            return fFull[size_t(i)].item;
    }
    return nullptr;
}

bool BOutlineListView::IsExpanded(int32 fullListIndex) const
{
    return fullListIndex >= 0 && fullListIndex < FullListCountItems() &&
           fFull[size_t(fullListIndex)].expanded;
}

void BOutlineListView::Expand(BListItem* item)
{
    int32 index = FullListIndexOf(item);
    if (index < 0 || fFull[size_t(index)].expanded)
        return;
    fFull[size_t(index)].expanded = true;
    Refresh();
}

void BOutlineListView::Collapse(BListItem* item)
{
    int32 index = FullListIndexOf(item);
    if (index < 0 || !fFull[size_t(index)].expanded)
        return;
    fFull[size_t(index)].expanded = false;
    Refresh();
}

bool BOutlineListView::HasChildren(int32 index) const
{
    return size_t(index) + 1 < fFull.size() &&
           fFull[size_t(index) + 1].level > fFull[size_t(index)].level;
}

void BOutlineListView::Refresh()
{
    // The selection is remembered by item, because the indexes change while the list is rebuilt.
    BListItem* selected = ItemAt(CurrentSelection());
    // Removing from the back gives the items up without deleting them, so fFull keeps them.
    while (BListView::CountItems() > 0)
        BListView::RemoveItem(BListView::CountItems() - 1);
    // With levels [0 collapsed, 1, 1, 0], the first item sets hiddenBelow to 0, both level-1 items
    // are skipped, and the last level-0 item is shown and resets it.
    uint32 hiddenBelow = UINT32_MAX; // items deeper than this are inside a collapsed one
    for (Node& node : fFull) {
        if (node.level > hiddenBelow)
            continue;
        hiddenBelow = node.expanded ? UINT32_MAX : node.level;
        // Every shown item is re-added unselected. Only the item remembered above gets its
        // selected flag back, and only if it is still shown.
        node.item->Deselect();
        BListView::AddItem(node.item);
    }
    if (selected != nullptr) {
        int32 index = IndexOf(selected);
        if (index >= 0)
            selected->Select();
    }
    ContentsChanged();
    Invalidate();
}

void BOutlineListView::Draw(BRect)
{
    float visibleTop = ScrollOffset();
    // Only rows that overlap the visible band are drawn; the +1 takes in the last pixel row.
    float visibleBottom = visibleTop + Bounds().Height() + 1;
    float top = 0;
    for (int32 i = 0; i < BListView::CountItems(); i++) {
        BListItem* item = ItemAt(i);
        float bottom = top + item->Height();
        if (bottom > visibleTop && top < visibleBottom) {
            int32 full = FullListIndexOf(item);
            float indent = float(LevelOf(item)) * kIndent;
            // The row content starts one step past its depth indent, which leaves a column of
            // kIndent for the triangle.
            BRect frame(indent + kIndent, top - visibleTop, Bounds().right,
                        bottom - 1 - visibleTop);
            item->DrawItem(this, frame, true);
            if (HasChildren(full)) {
                float middle = (frame.top + frame.bottom) / 2;
                float x = indent + 3;
                // An expanded item gets a downward triangle 6 pixels wide; a collapsed one gets a
                // right-pointing triangle.
                if (fFull[size_t(full)].expanded) {
                    StrokeLine(BPoint(x, middle - 2), BPoint(x + 6, middle - 2));
                    StrokeLine(BPoint(x, middle - 2), BPoint(x + 3, middle + 2));
                    StrokeLine(BPoint(x + 6, middle - 2), BPoint(x + 3, middle + 2));
                } else {
                    StrokeLine(BPoint(x + 1, middle - 4), BPoint(x + 1, middle + 3));
                    StrokeLine(BPoint(x + 1, middle - 4), BPoint(x + 5, middle));
                    StrokeLine(BPoint(x + 1, middle + 3), BPoint(x + 5, middle));
                }
            }
        }
        top = bottom;
    }
}

void BOutlineListView::MouseDown(BPoint where)
{
    // The click is in view coordinates; adding the scroll offset turns it into content coordinates
    // for IndexOf.
    int32 index = IndexOf(BPoint(where.x, where.y + ScrollOffset()));
    if (index >= 0) {
        BListItem* item = ItemAt(index);
        int32 full = FullListIndexOf(item);
        float indent = float(fFull[size_t(full)].level) * kIndent;
        // The triangle column of an item at level 2 runs from 2*kIndent to 3*kIndent. A click
        // there toggles the item, and any other click is handled by the base list as a selection.
        if (HasChildren(full) && where.x >= indent && where.x < indent + kIndent) {
            if (fFull[size_t(full)].expanded)
                Collapse(item);
            else
                Expand(item);
            return;
        }
    }
    BListView::MouseDown(where);
}
