// BMenuField: a pop-up menu in radio mode that shows its marked item's label. Choosing
// an item marks it and posts a copy of its message to the field's window. The field owns
// its items. Main thread.
#pragma once

#include "MenuItem.h"
#include "View.h"

#include <vector>

class BMenuField : public BView
{
public:
    BMenuField(BRect frame, const char* name, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
               uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BMenuField() override;

    // Takes the item; index -1 appends.
    bool AddItem(BMenuItem* item, int32 index = -1);
    // Gives the item back to the caller.
    BMenuItem* RemoveItem(int32 index);
    int32 CountItems() const { return int32(fItems.size()); }
    BMenuItem* ItemAt(int32 index) const;
    int32 IndexOf(const BMenuItem* item) const;
    BMenuItem* FindItem(const char* label) const;
    BMenuItem* FindMarked() const;
    // Marks the item (and unmarks the others); null unmarks all.
    void Mark(BMenuItem* item);
    void SetItemEnabled(BMenuItem* item, bool enabled);

    void SetEnabled(bool enabled);
    bool IsEnabled() const { return fEnabled; }
    // Marks the item and posts its message, as a choice by the user does; nothing for a
    // separator, a disabled item or while the field is disabled.
    void Choose(int32 index);
    // Call after changing items' labels or states.
    void Refresh();

private:
    static void Chosen(Fl_Widget* widget, void* data);

    std::vector<BMenuItem*> fItems;
    bool fEnabled = true;
    struct Entries;
    std::unique_ptr<Entries> fEntries;
};
