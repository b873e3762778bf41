/*
 * Composes a label control with a LibMenuField child placed just left of the divider. Every item
 * operation forwards to that field, which owns the items and the mark.
 */
#include "LibMenuButton.h"

#include "LibMenuField.h"
#include "LibRect.h"

LibMenuButton::LibMenuButton(BPoint where, const char* name, const char* label, float divider,
                             float width, uint32 resizingMode)
    : LibLabelControl(LibRect(where.x, where.y, divider + width, 25), divider, name, label, 3, ":",
                      resizingMode)
{
    // LibRect takes a size, so the control is divider + width wide and 25 high. The menu starts 3
    // units left of the divider at y 1, width wide and 23 high. With divider 80 and width 120, it
    // spans x 77 to 197 in a control 200 wide.
    fMenu = new LibMenuField(LibRect(divider - 3, 1, width, 23), "menu");
    AddChild(fMenu);
}

void LibMenuButton::SetEnabled(bool enabled)
{
    // Label and menu change together: the label greys and the menu stops taking input.
    LibLabelControl::SetEnabled(enabled);
    fMenu->SetEnabled(enabled);
}

void LibMenuButton::MakeFocus(bool focus)
{
    // The menu is what takes keys; the label beside it never holds the focus.
    fMenu->MakeFocus(focus);
}

void LibMenuButton::AddItem(const char* label, BMessage* message, const long& index)
{
    fMenu->Add(label, message, index);
}

void LibMenuButton::Clear()
{
    fMenu->Clear();
}

LibString LibMenuButton::Text() const
{
    return fMenu->Text();
}

void LibMenuButton::SetText(const char* label)
{
    fMenu->SetText(label);
}

void LibMenuButton::SetEnableItem(const char* label, const bool& enabled)
{
    fMenu->SetEnableItem(label, enabled);
}

void LibMenuButton::SetEnableItemAt(const long& index, const bool& enabled)
{
    // Works by position, so several items sharing one label can each be reached, unlike the label
    // lookup in SetEnableItem.
    fMenu->SetItemEnabled(fMenu->ItemAt(int32(index)), enabled);
}

void LibMenuButton::SetItem(const long& index)
{
    fMenu->SetItem(index);
}

long LibMenuButton::CurrentSelection() const
{
    return fMenu->CurrentSelection();
}

long LibMenuButton::CountItems() const
{
    return fMenu->CountItems();
}

bool LibMenuButton::RemoveItem(const char* label)
{
    return fMenu->RemoveItem(label);
}

bool LibMenuButton::InMenu(const char* label) const
{
    return fMenu->InMenu(label);
}

bool LibMenuButton::ReplaceItem(const char* label, const char* newLabel)
{
    return fMenu->ReplaceItem(label, newLabel);
}

void LibMenuButton::AddSeparatorItem()
{
    fMenu->AddSeparatorItem();
}
