/*
 * A scrollable list that owns its BListItem pointers and deletes them on MakeEmpty and
 * destruction. Rows stack by each item's height with no cached positions, so hit tests, frames and
 * drawing walk the items from the top. Selection lives in the items, and fAnchor is the keyboard's
 * row, kept on the same item as rows come and go. Selection changes end in Notify, which calls
 * SelectionChanged and posts a copy of the selection message. A read-only list ignores mouse and
 * keys.
 */
#include "ListView.h"

#include "Window.h"

#include <FL/Fl.H>

#include <algorithm>

namespace
{

// The row a page up (step -1) or down (step 1) goes to from current: as many whole rows
// as room holds, at least one.
int32 PageTarget(const std::vector<BListItem*>& items, int32 current, int32 step, float room)
{
    // The first row past current is always taken, even if it is taller than room, so a page key
    // moves at least one row. Example: rows 20 high and room 50, paging down from row 0, give 20
    // and 40 and then 60 > 50, so the result is row 2.
    float used = 0;
    int32 next = current < 0 ? 0 : current;
    for (int32 row = next + step; row >= 0 && row < int32(items.size()); row += step) {
        used += items[size_t(row)]->Height();
        if (used > room && row != current + step)
            break;
        next = row;
    }
    return next;
}

} // namespace

BListView::BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode,
                     uint32 flags)
    : ScrollableView(frame, name, resizingMode, flags), fType(type)
{
    SetViewColor({255, 255, 255, 255});
}

BListView::~BListView()
{
    for (BListItem* item : fItems)
        delete item;
}

bool BListView::AddItem(BListItem* item)
{
    return AddItem(item, CountItems());
}

bool BListView::AddItem(BListItem* item, int32 index)
{
    if (item == nullptr || index < 0 || index > CountItems())
        return false;
    // The item is sized with the view's font before it is stored.
    item->Update(this, &Font());
    fItems.insert(fItems.begin() + index, item);
    // The keys go on from the same row, wherever it now is.
    if (fAnchor >= index)
        fAnchor++;
    ContentsChanged();
    return true;
}

BListItem* BListView::RemoveItem(int32 index)
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    BListItem* item = fItems[index];
    bool wasSelected = item->IsSelected();
    fItems.erase(fItems.begin() + index);
    // The removed item goes back to the caller unselected and no longer owned; an anchor that
    // pointed at it is dropped.
    item->Deselect();
    if (fAnchor > index)
        fAnchor--;
    else if (fAnchor == index)
        fAnchor = -1;
    ContentsChanged();
    // Notify runs after the row is gone, so handlers see the list without it.
    if (wasSelected)
        Notify();
    return item;
}

void BListView::MakeEmpty()
{
    // This is checked before the deletion, because afterwards nothing is selected to find.
    bool anySelected = CurrentSelection() >= 0;
    for (BListItem* item : fItems)
        delete item;
    fItems.clear();
    fAnchor = -1;
    ContentsChanged();
    if (anySelected)
        Notify();
}

BListItem* BListView::ItemAt(int32 index) const
{
    return index >= 0 && index < CountItems() ? fItems[index] : nullptr;
}

int32 BListView::IndexOf(const BListItem* item) const
{
    auto it = std::find(fItems.begin(), fItems.end(), item);
    return it == fItems.end() ? -1 : int32(it - fItems.begin());
}

int32 BListView::IndexOf(BPoint point) const
{
    float top = 0;
    for (int32 i = 0; i < CountItems(); i++) {
        float bottom = top + fItems[i]->Height();
        if (point.y >= top && point.y < bottom)
            return i;
        top = bottom;
    }
    return -1;
}

BRect BListView::ItemFrame(int32 index) const
{
    float top = 0;
    for (int32 i = 0; i < index && i < CountItems(); i++)
        top += fItems[i]->Height();
    // An index out of range gives a zero-height frame whose bottom is top - 1.
    float height = index >= 0 && index < CountItems() ? fItems[index]->Height() : 0;
    return BRect(0, top, Bounds().right, top + height - 1);
}

void BListView::InvalidateItem(int32)
{
    // Any item change is handled as a change of the whole contents.
    ContentsChanged();
}

void BListView::Select(int32 index, bool extend)
{
    if (index < 0 || index >= CountItems())
        return;
    // changed starts true only if the row was not yet selected. Selecting the row that is already
    // the only selected one moves the anchor but does not notify.
    bool changed = !fItems[index]->IsSelected();
    // extend is ignored in a single-selection list, so only one row stays selected.
    if (!extend || fType == B_SINGLE_SELECTION_LIST) {
        for (int32 i = 0; i < CountItems(); i++) {
            if (i != index && fItems[i]->IsSelected()) {
                fItems[i]->Deselect();
                changed = true;
            }
        }
    }
    fItems[index]->Select();
    fAnchor = index;
    if (changed) {
        Invalidate();
        Notify();
    }
}

void BListView::Deselect(int32 index)
{
    if (index < 0 || index >= CountItems() || !fItems[index]->IsSelected())
        return;
    fItems[index]->Deselect();
    Invalidate();
    Notify();
}

void BListView::DeselectAll()
{
    bool changed = false;
    for (BListItem* item : fItems) {
        if (item->IsSelected()) {
            item->Deselect();
            changed = true;
        }
    }
    if (changed) {
        Invalidate();
        Notify();
    }
}

bool BListView::IsItemSelected(int32 index) const
{
    return index >= 0 && index < CountItems() && fItems[index]->IsSelected();
}

int32 BListView::CurrentSelection(int32 index) const
{
    for (int32 i = 0; i < CountItems(); i++) {
        // index counts selected rows: 0 finds the first selected row, 1 the second.
        if (fItems[i]->IsSelected() && index-- == 0)
            return i;
    }
    return -1;
}

void BListView::SetSelectionMessage(BMessage* message)
{
    fSelectionMessage.reset(message);
}

void BListView::SelectionChanged() {}

void BListView::Notify()
{
    SelectionChanged();
    if (fSelectionMessage != nullptr && Window() != nullptr) {
        // A copy is posted so the stored message can be reused for the next change; nothing is
        // posted while the view has no window.
        BMessage copy(*fSelectionMessage);
        copy.AddInt32("index", CurrentSelection());
        copy.AddString("source", Name());
        Window()->PostMessage(copy);
    }
}

float BListView::DataHeight() const
{
    float height = 0;
    for (const BListItem* item : fItems)
        height += item->Height();
    return height;
}

void BListView::Draw(BRect)
{
    float visibleTop = ScrollOffset();
    // visibleBottom is one past the last visible unit; rows overlapping that range are drawn,
    // shifted by the scroll offset.
    float visibleBottom = visibleTop + Bounds().Height() + 1;
    float top = 0;
    for (BListItem* item : fItems) {
        float bottom = top + item->Height();
        if (bottom > visibleTop && top < visibleBottom) {
            BRect frame(0, top - visibleTop, Bounds().right, bottom - 1 - visibleTop);
            item->DrawItem(this, frame, true);
        }
        top = bottom;
    }
    // In a list of several choices the keyboard's row is marked while the list has the
    // focus: Space toggles that row.
    if (fType == B_MULTIPLE_SELECTION_LIST && IsFocus() && fAnchor >= 0 && fAnchor < CountItems()) {
        BRect frame = ItemFrame(fAnchor);
        frame.OffsetBy(0, -visibleTop);
        frame.InsetBy(1, 0);
        SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
        StrokeRect(frame);
    }
}

void BListView::SetReadOnly(bool readOnly)
{
    fReadOnly = readOnly;
    Invalidate();
}

void BListView::MouseDown(BPoint where)
{
    if (fReadOnly)
        return;
    // Adding the scroll offset turns the click into content coordinates. A click below the last
    // row clears the selection.
    int32 index = IndexOf(BPoint(where.x, where.y + ScrollOffset()));
    if (index < 0) {
        DeselectAll();
        return;
    }
    if (!fItems[index]->IsEnabled())
        return;
    bool toggle = (Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_META)) != 0;
    if (fType == B_MULTIPLE_SELECTION_LIST && toggle) {
        if (fItems[index]->IsSelected())
            Deselect(index);
        else
            Select(index, true);
        // Deselect leaves the anchor alone, so it is set here to follow the click.
        fAnchor = index;
    } else {
        Select(index, false);
    }
}

void BListView::KeyDown(const char* bytes, int32 numBytes)
{
    if (fReadOnly || numBytes < 1 || CountItems() == 0)
        return;
    // The keyboard's row is the anchor, else the row CurrentSelection() gives; it is -1 when there
    // is neither.
    int32 current = fAnchor >= 0 ? fAnchor : CurrentSelection();
    // Where the key goes, and which way to look on from there for an enabled row: the
    // keys, like clicks, never choose a disabled row.
    int32 next = current;
    int32 step = 1;
    switch (bytes[0]) {
    case B_UP_ARROW:
        // With no current row, Up and Down both go to row 0.
        next = current <= 0 ? 0 : current - 1;
        step = -1;
        break;
    case B_DOWN_ARROW:
        next = current < 0 ? 0 : std::min(current + 1, CountItems() - 1);
        break;
    case B_HOME:
        next = 0;
        break;
    case B_END:
        next = CountItems() - 1;
        step = -1;
        break;
    case B_PAGE_UP:
    case B_PAGE_DOWN:
        // A page is as many whole rows as the view shows.
        step = bytes[0] == B_PAGE_DOWN ? 1 : -1;
        next = PageTarget(fItems, current, step, Bounds().Height() + 1);
        break;
    case B_SPACE:
        if (fType == B_MULTIPLE_SELECTION_LIST && current >= 0) {
            if (IsItemSelected(current))
                Deselect(current);
            else
                Select(current, true);
        }
        return;
    default:
        return;
    }
    // Example: Down from row 2 onto disabled row 3 lands on 4. If every row that way is disabled,
    // the index runs off the list and the key does nothing.
    while (next >= 0 && next < CountItems() && !fItems[next]->IsEnabled())
        next += step;
    if (next < 0 || next >= CountItems())
        return; // nothing enabled that way: the selection stays
    // Ctrl moves the keyboard's row of a list of several choices without choosing, so
    // that Space can add rows that are not next to each other.
    if (fType == B_MULTIPLE_SELECTION_LIST && (Fl::event_state() & FL_CTRL) != 0) {
        fAnchor = next;
        Invalidate();
    } else {
        Select(next, false);
    }
    BRect frame = ItemFrame(next);
    // ScrollToShow takes an end past the row, hence bottom + 1.
    ScrollToShow(frame.top, frame.bottom + 1);
}
