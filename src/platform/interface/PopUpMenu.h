// BPopUpMenu: a menu that pops up where the user clicked and answers the item chosen.
// Main thread, inside a mouse hook.
#pragma once

#include "Point.h"

#include <memory>
#include <vector>

class BMenuItem;

class BPopUpMenu
{
public:
    explicit BPopUpMenu(const char* name);
    ~BPopUpMenu();

    // Takes the item.
    void AddItem(BMenuItem* item);
    int32_t CountItems() const { return int32_t(fItems.size()); }

    // Shows the menu with its top left at the point (screen coordinates) and waits; the
    // item chosen (still owned by the menu), or null when the user chose none.
    BMenuItem* Go(BPoint screenWhere);

private:
    std::vector<std::unique_ptr<BMenuItem>> fItems;
};
