#include "MenuField.h"

#include "WidgetTestSupport.h"

#include <FL/Fl_Choice.H>
#include <FL/Fl_Menu_Item.H>

using widgettest::RecordingWindow;
using widgettest::Settle;

namespace
{

constexpr uint32 kPicked = FourCC("pick");

// A field in a window with items "a", "b", "c", none marked.
struct Field {
    Field()
    {
        window = new RecordingWindow;
        field = new BMenuField(BRect(10, 10, 150, 33), "field");
        window->AddChild(field);
        for (const char* label : {"a", "b", "c"}) {
            auto* message = new BMessage(kPicked);
            message->AddString("label", label);
            field->AddItem(new BMenuItem(label, message));
        }
    }
    ~Field() { delete window; }
    Fl_Choice* Choice() const { return static_cast<Fl_Choice*>(field->Widget()); }

    RecordingWindow* window;
    BMenuField* field;
};

} // namespace

TEST(BMenuField, ChoosingMarksTheItemAndPostsACopyOfItsMessage)
{
    REQUIRE_DISPLAY();
    Field shown;
    EXPECT_EQ(shown.field->FindMarked(), nullptr);
    EXPECT_EQ(shown.Choice()->mvalue(), nullptr);
    shown.field->Choose(1);
    Settle();
    EXPECT_EQ(shown.field->FindMarked(), shown.field->ItemAt(1));
    EXPECT_EQ(shown.Choice()->value(), 1);
    ASSERT_EQ(shown.window->fReceived.size(), 1u);
    const BMessage& posted = shown.window->fReceived[0];
    EXPECT_EQ(posted.what, kPicked);
    EXPECT_EQ(posted.GetString("label"), "b");
    EXPECT_EQ(posted.GetInt32("index"), 1);
    // The item's own message is untouched: choosing it again posts the same fields.
    EXPECT_FALSE(shown.field->ItemAt(1)->Message()->HasInt32("index"));
}

TEST(BMenuField, DisabledItemsSeparatorsAndADisabledFieldAreNotChosen)
{
    REQUIRE_DISPLAY();
    Field shown;
    shown.field->Mark(shown.field->ItemAt(0));
    shown.field->SetItemEnabled(shown.field->ItemAt(2), false);
    shown.field->AddItem(BMenuItem::Separator(), 1);
    shown.field->Choose(1); // the separator
    shown.field->Choose(3); // "c", disabled
    shown.field->Choose(7);
    EXPECT_EQ(shown.field->FindMarked(), shown.field->ItemAt(0));
    shown.field->SetEnabled(false);
    shown.field->Choose(2);
    EXPECT_EQ(shown.field->FindMarked(), shown.field->ItemAt(0));
    Settle();
    EXPECT_TRUE(shown.window->fReceived.empty());
    shown.field->SetEnabled(true);
    shown.field->Choose(2);
    EXPECT_EQ(shown.field->FindMarked(), shown.field->ItemAt(2));
}

TEST(BMenuField, TheToolkitMenuFollowsTheItems)
{
    REQUIRE_DISPLAY();
    Field shown;
    shown.field->Mark(shown.field->ItemAt(2));
    // An item added before the marked one moves the shown choice along with it.
    shown.field->AddItem(new BMenuItem("first", nullptr), 0);
    EXPECT_EQ(shown.Choice()->value(), 3);
    EXPECT_STREQ(shown.Choice()->text(), "c");
    // Removed items are given back, not freed; the mark goes with a removed item.
    BMenuItem* removed = shown.field->RemoveItem(3);
    ASSERT_NE(removed, nullptr);
    EXPECT_STREQ(removed->Label(), "c");
    delete removed;
    EXPECT_EQ(shown.field->FindMarked(), nullptr);
    EXPECT_EQ(shown.Choice()->mvalue(), nullptr);
    EXPECT_EQ(shown.field->RemoveItem(9), nullptr);
    // A renamed item shows its new name after a refresh.
    shown.field->ItemAt(0)->SetLabel("renamed");
    shown.field->Refresh();
    EXPECT_STREQ(shown.Choice()->menu()[0].label(), "renamed");
    // Unmarking all.
    shown.field->Mark(shown.field->ItemAt(1));
    shown.field->Mark(nullptr);
    EXPECT_EQ(shown.field->FindMarked(), nullptr);
    EXPECT_EQ(shown.Choice()->mvalue(), nullptr);
}
