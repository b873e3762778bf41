// LibMenuField: a menu field managed by label: items are added, found, marked and
// enabled by their labels. Up, down, Home and End move the mark (wrapping at the ends)
// and post the newly marked item's message; a disabled field ignores them. Main thread.
#pragma once

#include "MenuField.h"

#include "LibString.h"

class LibMenuField : public BMenuField
{
public:
    // fontSize 0 keeps the default size.
    LibMenuField(BRect frame, const char* name, int fontSize = 0);

    // Takes the message. index -1 appends; a menu that then holds one item marks it.
    void Add(const char* label, BMessage* message, long index = -1);
    void Clear();
    // The marked item's label, or "".
    LibString Text() const;
    void SetText(const char* label);
    void SetEnableItem(const char* label, const bool& enabled);
    // Marks the item at the index; nothing for an index out of range or a separator.
    void SetItem(const long& index);
    long CurrentSelection() const;
    bool RemoveItem(const char* label);
    bool InMenu(const char* label) const;
    bool ReplaceItem(const char* label, const char* newLabel);
    void AddSeparatorItem();

    void KeyDown(const char* bytes, int32 numBytes) override;
};
