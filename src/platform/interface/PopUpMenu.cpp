#include "PopUpMenu.h"

#include "GuiScale.h"
#include "MenuItem.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>

#include <vector>

BPopUpMenu::BPopUpMenu(const char*) {}

BPopUpMenu::~BPopUpMenu() = default;

void BPopUpMenu::AddItem(BMenuItem* item)
{
    if (item != nullptr)
        fItems.emplace_back(item);
}

BMenuItem* BPopUpMenu::Go(BPoint screenWhere)
{
    // The toolkit's menu: the items that are not separators (a separator becomes the line
    // under the item before it), then an empty item.
    std::vector<Fl_Menu_Item> menu;
    std::vector<BMenuItem*> shown;
    for (const std::unique_ptr<BMenuItem>& item : fItems) {
        if (item->IsSeparator()) {
            if (!menu.empty())
                menu.back().flags |= FL_MENU_DIVIDER;
            continue;
        }
        Fl_Menu_Item entry{};
        entry.text = item->Label();
        entry.flags = item->IsEnabled() ? 0 : FL_MENU_INACTIVE;
        menu.push_back(entry);
        shown.push_back(item.get());
    }
    if (shown.empty())
        return nullptr;
    menu.push_back(Fl_Menu_Item{});
    // The toolkit places a pop-up relative to the window of the current event.
    int x = Scaled(screenWhere.x) - (Fl::event_x_root() - Fl::event_x());
    int y = Scaled(screenWhere.y) - (Fl::event_y_root() - Fl::event_y());
    const Fl_Menu_Item* chosen = menu.data()->popup(x, y);
    if (chosen == nullptr)
        return nullptr;
    return shown[size_t(chosen - menu.data())];
}
