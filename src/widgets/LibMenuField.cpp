/*
 * Keeps one marked item as the field's current choice. Add marks the first item, SetText and
 * SetItem move the mark by label or index, and Text and CurrentSelection read it back. KeyDown
 * steps the mark with the keys, passing over disabled items.
 */
#include "LibMenuField.h"

LibMenuField::LibMenuField(BRect frame, const char* name, int fontSize)
    : BMenuField(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE)
{
    if (fontSize > 0)
        SetFontSize(float(fontSize));
    Refresh();
}

void LibMenuField::Add(const char* label, BMessage* message, long index)
{
    AddItem(new BMenuItem(label, message), int32(index));
    // Only the first item is marked automatically; later additions leave the mark where it is.
    if (CountItems() == 1)
        Mark(ItemAt(0));
}

void LibMenuField::Clear()
{
    // Removes from the front until empty, deleting each item, so the marked item goes too.
    while (CountItems() > 0)
        delete BMenuField::RemoveItem(0);
}

LibString LibMenuField::Text() const
{
    BMenuItem* item = FindMarked();
    return LibString(item != nullptr ? item->Label() : "");
}

void LibMenuField::SetText(const char* label)
{
    if (BMenuItem* item = FindItem(label))
        Mark(item);
}

void LibMenuField::SetEnableItem(const char* label, const bool& enabled)
{
    if (BMenuItem* item = FindItem(label))
        SetItemEnabled(item, enabled);
}

void LibMenuField::SetItem(const long& index)
{
    // A separator is no choice: it is never marked.
    BMenuItem* item = ItemAt(int32(index));
    if (item != nullptr && !item->IsSeparator())
        Mark(item);
}

long LibMenuField::CurrentSelection() const
{
    return IndexOf(FindMarked());
}

bool LibMenuField::RemoveItem(const char* label)
{
    BMenuItem* item = FindItem(label);
    if (item == nullptr)
        return false;
    // Removes the found item by its position and deletes it, so that pointer must not be used
    // afterwards.
    delete BMenuField::RemoveItem(IndexOf(item));
    return true;
}

bool LibMenuField::InMenu(const char* label) const
{
    return FindItem(label) != nullptr;
}

bool LibMenuField::ReplaceItem(const char* label, const char* newLabel)
{
    BMenuItem* item = FindItem(label);
    if (item == nullptr)
        return false;
    item->SetLabel(newLabel);
    // Refresh after renaming, as the renamed item may be the marked one the field shows.
    Refresh();
    return true;
}

void LibMenuField::AddSeparatorItem()
{
    AddItem(BMenuItem::Separator());
}

void LibMenuField::KeyDown(const char* bytes, int32 numBytes)
{
    int32 current = IndexOf(FindMarked());
    int32 count = CountItems();
    // Nothing happens without a marked item, with an empty menu or while the field is disabled.
    if (numBytes < 1 || current < 0 || count == 0 || !IsEnabled())
        return;
    int32 next = current;
    switch (bytes[0]) {
    case B_UP_ARROW:
        // Up from the first item wraps to the last; with 4 items, Up at index 0 gives 3.
        next = current == 0 ? count - 1 : current - 1;
        break;
    case B_DOWN_ARROW:
        next = current == count - 1 ? 0 : current + 1;
        break;
    case B_HOME:
        next = 0;
        break;
    case B_END:
        next = count - 1;
        break;
    default:
        return;
    }
    // Disabled items are passed over: they must not become the choice by keyboard.
    int32 step = (bytes[0] == B_UP_ARROW || bytes[0] == B_END) ? -1 : 1;
    for (int32 tries = 0; tries < count && !ItemAt(next)->IsEnabled(); tries++)
        next = (next + step + count) % count;
    if (next != current && ItemAt(next)->IsEnabled())
        Choose(next);
}
