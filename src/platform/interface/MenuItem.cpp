/*
 * Separator builds a disabled, unmarked item with an empty label and no message, which Choose
 * always refuses.
 */
#include "MenuItem.h"

BMenuItem::BMenuItem(const char* label, BMessage* message)
    : fLabel(label != nullptr ? label : ""), fMessage(message)
{
}

BMenuItem::~BMenuItem() = default;

BMenuItem* BMenuItem::Separator()
{
    BMenuItem* item = new BMenuItem("", nullptr);
    item->fSeparator = true;
    item->fEnabled = false;
    return item;
}
