// BListView: a scrollable column of items with single or multiple selection. A click
// selects the item under it (Shift or Ctrl toggles it in a multiple-selection list); a
// click below the last item clears the selection; arrows, Page Up, Page Down, Home and
// End move it from the row last clicked or chosen by key, passing over disabled rows. Whenever the
// selection changes, the list calls SelectionChanged and posts a copy of its selection message to
// its window. The list owns its items and deletes them with itself. Main thread.
#pragma once

#include "ListItem.h"
#include "ScrollableView.h"

#include <memory>
#include <vector>

enum list_view_type {
    B_SINGLE_SELECTION_LIST,
    B_MULTIPLE_SELECTION_LIST,
};

class BListView : public ScrollableView
{
public:
    BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
              uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
              uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
    ~BListView() override;

    // Takes the item.
    bool AddItem(BListItem* item);
    bool AddItem(BListItem* item, int32 index);
    // Gives the item back to the caller.
    BListItem* RemoveItem(int32 index);
    void MakeEmpty();
    int32 CountItems() const { return int32(fItems.size()); }
    BListItem* ItemAt(int32 index) const;
    int32 IndexOf(const BListItem* item) const;
    int32 IndexOf(BPoint point) const;
    BRect ItemFrame(int32 index) const;
    // Call after changing an item's height.
    void InvalidateItem(int32 index);

    void Select(int32 index, bool extend = false);
    void Deselect(int32 index);
    void DeselectAll();
    bool IsItemSelected(int32 index) const;
    // The index'th selected item's index, or -1.
    int32 CurrentSelection(int32 index = 0) const;
    list_view_type ListType() const { return fType; }
    // A read-only list keeps showing its selection but ignores clicks and keys.
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return fReadOnly; }

    // Takes the message (null: no notices).
    void SetSelectionMessage(BMessage* message);
    BMessage* SelectionMessage() const { return fSelectionMessage.get(); }
    virtual void SelectionChanged();

    float DataHeight() const override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;

private:
    void Notify();

    list_view_type fType;
    std::vector<BListItem*> fItems;
    std::unique_ptr<BMessage> fSelectionMessage;
    int32 fAnchor = -1;
    bool fReadOnly = false;
};
