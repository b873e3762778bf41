// LibMenuButton: a labelled menu field ("Label:" then the pop-up menu) whose item
// operations forward to its LibMenuField "menu". Main thread.
#pragma once

#include "LibLabelControl.h"
#include "LibString.h"

class BMessage;
class LibMenuField;

class LibMenuButton : public LibLabelControl
{
public:
    LibMenuButton(BPoint where, const char* name, const char* label, float divider, float width,
                  uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP);

    void SetEnabled(bool enabled) override;
    // Gives the focus to the menu, or takes it away from it.
    void MakeFocus(bool focus = true);
    LibMenuField* MenuField() const { return fMenu; }

    void AddItem(const char* label, BMessage* message, const long& index = -1);
    void Clear();
    LibString Text() const;
    void SetText(const char* label);
    void SetEnableItem(const char* label, const bool& enabled);
    // By position, for menus whose labels repeat.
    void SetEnableItemAt(const long& index, const bool& enabled);
    void SetItem(const long& index);
    long CurrentSelection() const;
    long CountItems() const;
    bool RemoveItem(const char* label);
    bool InMenu(const char* label) const;
    bool ReplaceItem(const char* label, const char* newLabel);
    void AddSeparatorItem();

private:
    LibMenuField* fMenu;
};
