/*
 * Runs the menu field on a toolkit choice widget: the field keeps its own item list and marks, and
 * Refresh rebuilds the toolkit's menu array from them after every change. When the user picks an
 * entry, the widget calls Chosen, which passes the picked position to Choose; Choose checks the
 * item, marks it and posts a copy of its message with the index added. While the widget has focus,
 * Up, Down, Home and End go to the view's KeyDown instead of the choice.
 */
#include "MenuField.h"

#include "GuiScale.h"
#include "Window.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstring>

// The toolkit's menu array, rebuilt from the items; labels point into the items.
struct BMenuField::Entries {
    // One entry per field item, followed by a zeroed terminator. The widget reads this array in
    // place, so it has to stay alive and unchanged until the next Refresh replaces it.
    std::vector<Fl_Menu_Item> items;
    // The escaped labels. They are all built before any entry takes a pointer into them, because
    // growing the vector could move short strings and leave those pointers dangling.
    std::vector<std::string> labels;
};

namespace
{

// A choice that leaves the arrow keys to the menu field's view.
class ChoiceWidget : public Fl_Choice
{
public:
    ChoiceWidget() : Fl_Choice(0, 0, 1, 1) {}

    // Focused, the toolkit paints the chosen item like a selected one; the field shows it
    // plainly with a dotted focus box instead, as the desktop does.
    void draw() override
    {
        bool focused = Fl::focus() == this;
        // The selection color is saved and restored around the base draw, so the background color
        // is used only for this one paint.
        Fl_Color selection = selection_color();
        if (focused)
            selection_color(FL_BACKGROUND2_COLOR);
        Fl_Choice::draw();
        selection_color(selection);
        DrawArrow();
        if (focused) {
            fl_color(FL_BLACK);
            fl_line_style(FL_DOT);
            // The dotted box sits 3 pixels inside the widget and stops short of the arrow box.
            fl_rect(x() + 3, y() + 3, w() - 6 - ArrowWidth(), h() - 6);
            fl_line_style(0);
        }
    }

    // The toolkit's arrow box stops growing at 20 pixels; this one follows the scale.
    int ArrowWidth() const
    {
        // For example, with a border of 2 and a height of 30, the inner height is 26, and the
        // width is capped at Scaled(20).
        int height = h() - 2 * Fl::box_dy(FL_DOWN_BOX);
        return std::min(height, Scaled(20));
    }

    void DrawArrow()
    {
        int dx = Fl::box_dx(FL_DOWN_BOX), dy = Fl::box_dy(FL_DOWN_BOX);
        int height = h() - 2 * dy, width = ArrowWidth();
        int left = x() + w() - width - dx, top = y() + dy;
        draw_box(FL_UP_BOX, left, top, width, height, color());
        // The triangle is 2*side wide and side high, centred in the arrow box. With a width of 20,
        // side is (20-4)/3 = 5 and x1 is left + (20-10-1)/2 = left + 4.
        int side = std::max(1, (width - 4) / 3);
        int x1 = left + (width - 2 * side - 1) / 2;
        int y1 = top + (height - side - 1) / 2;
        // The arrow is drawn greyed while the widget or one of its parents is inactive.
        fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
        fl_polygon(x1, y1, x1 + 2 * side, y1, x1 + side, y1 + side);
    }
    int handle(int event) override
    {
        // Other keys, and keys while the widget lacks focus, take the choice's own handling.
        if (event == FL_KEYBOARD && Fl::focus() == this) {
            char key = 0;
            switch (Fl::event_key()) {
            case FL_Up:
                key = B_UP_ARROW;
                break;
            case FL_Down:
                key = B_DOWN_ARROW;
                break;
            case FL_Home:
                key = B_HOME;
                break;
            case FL_End:
                key = B_END;
                break;
            default:
                break;
            }
            // Returning 1 marks the key as used, so the choice does not move its value as well.
            // fView is null until the field's constructor sets it.
            if (key != 0 && fView != nullptr) {
                // KeyDown gets a one-byte key with a terminator after it.
                char bytes[2] = {key, 0};
                fView->KeyDown(bytes, 1);
                return 1;
            }
        }
        return Fl_Choice::handle(event);
    }

    BView* fView = nullptr;
};

// Menu labels are drawn as given: the toolkit's '&' and '@' markers are escaped.
std::string Escape(const std::string& label)
{
    // Each marker is doubled so the toolkit shows it as a plain character; for example "A&B"
    // becomes "A&&B".
    std::string out;
    for (char c : label) {
        if (c == '&')
            out += "&&";
        else if (c == '@')
            out += "@@";
        else
            out += c;
    }
    return out;
}

} // namespace

BMenuField::BMenuField(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags, new ChoiceWidget),
      fEntries(std::make_unique<Entries>())
{
    // The widget needs its view so it can forward keys to it.
    static_cast<ChoiceWidget*>(Widget())->fView = this;
    Widget()->callback(Chosen, this);
    SetFontSize(12);
    // Gives the widget a valid menu array (only the terminator) before any item is added.
    Refresh();
}

BMenuField::~BMenuField()
{
    // Items given back by RemoveItem are no longer in fItems, so they are not deleted here.
    for (BMenuItem* item : fItems)
        delete item;
}

bool BMenuField::AddItem(BMenuItem* item, int32 index)
{
    if (item == nullptr)
        return false;
    // Any index out of range, -1 included, appends; index 7 with 3 items inserts at 3.
    if (index < 0 || index > CountItems())
        index = CountItems();
    fItems.insert(fItems.begin() + index, item);
    Refresh();
    return true;
}

BMenuItem* BMenuField::RemoveItem(int32 index)
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    BMenuItem* item = fItems[index];
    fItems.erase(fItems.begin() + index);
    Refresh();
    return item;
}

BMenuItem* BMenuField::ItemAt(int32 index) const
{
    return index >= 0 && index < CountItems() ? fItems[index] : nullptr;
}

int32 BMenuField::IndexOf(const BMenuItem* item) const
{
    auto it = std::find(fItems.begin(), fItems.end(), item);
    return it == fItems.end() ? -1 : int32(it - fItems.begin());
}

BMenuItem* BMenuField::FindItem(const char* label) const
{
    for (BMenuItem* item : fItems) {
        // A null label matches nothing, and separators are skipped, so an empty label never finds
        // a separator.
        if (label != nullptr && !item->IsSeparator() && std::strcmp(item->Label(), label) == 0)
            return item;
    }
    return nullptr;
}

BMenuItem* BMenuField::FindMarked() const
{
    for (BMenuItem* item : fItems) {
        if (item->IsMarked())
            return item;
    }
    return nullptr;
}

void BMenuField::Mark(BMenuItem* item)
{
    // A null item matches no entry, so every item is unmarked.
    for (BMenuItem* each : fItems)
        each->SetMarked(each == item);
    Refresh();
}

void BMenuField::SetItemEnabled(BMenuItem* item, bool enabled)
{
    if (item != nullptr)
        item->SetEnabled(enabled);
    Refresh();
}

void BMenuField::SetEnabled(bool enabled)
{
    fEnabled = enabled;
    Refresh();
}

void BMenuField::Choose(int32 index)
{
    BMenuItem* item = ItemAt(index);
    // Only what the user could pick: no separator, no disabled item, nothing while the
    // field is disabled.
    if (item == nullptr || item->IsSeparator() || !item->IsEnabled() || !fEnabled)
        return;
    Mark(item);
    // Without a message or a window, choosing only marks the item.
    if (item->Message() != nullptr && Window() != nullptr) {
        BMessage copy(*item->Message());
        // The index tells the handler which position was chosen.
        copy.AddInt32("index", index);
        Window()->PostMessage(copy);
    }
}

void BMenuField::Refresh()
{
    Entries& entries = *fEntries;
    entries.labels.clear();
    entries.items.clear();
    for (BMenuItem* item : fItems)
        entries.labels.push_back(Escape(item->Label()));
    int marked = -1;
    for (size_t i = 0; i < fItems.size(); i++) {
        Fl_Menu_Item entry{};
        entry.text = entries.labels[i].c_str();
        entry.labelsize_ = Font().FlSize();
        entry.labelfont_ = Font().FlFont();
        int flags = 0;
        if (!fItems[i]->IsEnabled())
            flags |= FL_MENU_INACTIVE;
        // The divider goes on the entry above a separator, because the separator's own entry is
        // invisible.
        if (i + 1 < fItems.size() && fItems[i + 1]->IsSeparator())
            flags |= FL_MENU_DIVIDER;
        // The separator keeps an invisible entry, so menu positions stay equal to item indexes.
        if (fItems[i]->IsSeparator())
            flags |= FL_MENU_INVISIBLE;
        entry.flags = flags;
        // If several items are marked, the last one is shown.
        if (fItems[i]->IsMarked())
            marked = int(i);
        entries.items.push_back(entry);
    }
    entries.items.push_back(Fl_Menu_Item{});
    if (Widget() == nullptr)
        return;
    auto* choice = dynamic_cast<Fl_Choice*>(Widget());
    if (choice == nullptr)
        return;
    choice->menu(entries.items.data());
    if (marked >= 0)
        choice->value(marked);
    else
        choice->value(static_cast<const Fl_Menu_Item*>(nullptr));
    choice->textsize(Font().FlSize());
    if (fEnabled)
        choice->activate();
    else
        choice->deactivate();
    Invalidate();
}

void BMenuField::Chosen(Fl_Widget* widget, void* data)
{
    auto* field = static_cast<BMenuField*>(data);
    // The widget's value is a position in the menu array. It is also the item index, because
    // separators keep their entries.
    int index = static_cast<Fl_Choice*>(widget)->value();
    field->Choose(index);
}
