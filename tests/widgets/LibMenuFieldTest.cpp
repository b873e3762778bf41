#include "LibMenuField.h"

#include "GuiEvents.h"
#include "GuiScale.h"
#include "GuiTestSupport.h"
#include "WidgetTestSupport.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

using widgettest::RecordingWindow;
using widgettest::Settle;

TEST(LibMenuField, FirstItemIsMarkedAndLabelsFindItems)
{
    REQUIRE_DISPLAY();
    LibMenuField field(BRect(0, 0, 100, 20), "menu");
    EXPECT_EQ(std::string(field.Text().String()), "");
    field.Add("boot", new BMessage(FourCC("vol ")));
    field.Add("usb & co", new BMessage(FourCC("vol ")));
    field.Add("@net", new BMessage(FourCC("vol ")), 0);
    EXPECT_EQ(std::string(field.Text().String()), "boot");
    EXPECT_EQ(field.CurrentSelection(), 1);
    field.SetText("@net");
    EXPECT_EQ(field.CurrentSelection(), 0);
    EXPECT_TRUE(field.ReplaceItem("@net", "net"));
    EXPECT_TRUE(field.InMenu("net"));
    EXPECT_TRUE(field.RemoveItem("net"));
    EXPECT_FALSE(field.InMenu("net"));
    field.Clear();
    EXPECT_EQ(field.CountItems(), 0);
    EXPECT_EQ(field.CurrentSelection(), -1);
}

TEST(LibMenuField, KeysWrapAroundAndPassOverDisabledItems)
{
    REQUIRE_DISPLAY();
    auto* window = new RecordingWindow;
    auto* field = new LibMenuField(BRect(0, 0, 100, 20), "menu");
    window->AddChild(field);
    for (const char* label : {"a", "b", "c", "d"})
        field->Add(label, new BMessage(FourCC("vol ")));
    field->SetEnableItem("b", false);
    const char up[] = {B_UP_ARROW}, down[] = {B_DOWN_ARROW}, end[] = {B_END}, home[] = {B_HOME};
    field->KeyDown(up, 1);
    EXPECT_EQ(std::string(field->Text().String()), "d");
    field->KeyDown(down, 1);
    EXPECT_EQ(std::string(field->Text().String()), "a");
    field->KeyDown(down, 1);
    EXPECT_EQ(std::string(field->Text().String()), "c");
    field->KeyDown(home, 1);
    field->KeyDown(end, 1);
    EXPECT_EQ(std::string(field->Text().String()), "d");
    Settle();
    EXPECT_EQ(window->fReceived.size(), 5u);
    delete window;
}

TEST(LibMenuField, TheArrowGrowsWithTheScale)
{
    REQUIRE_DISPLAY();
    float before = GuiScale();
    SetGuiScale(2);
    auto* window = new widgettest::RecordingWindow;
    auto* menu = new LibMenuField(BRect(10, 10, 140, 33), "menu");
    menu->Add("Boot", new BMessage(FourCC("vol0")));
    window->AddChild(menu);
    window->Show();
    widgettest::Settle();
    Fl::flush();
    Fl_Widget* choice = menu->Widget();
    window->FlWindow()->make_current();
    // The arrow's dark pixels in the right part of the field: a triangle about a third of
    // the doubled arrow box wide.
    // Inside the field's frame, over the right part.
    int w = Scaled(22), h = choice->h() - 8;
    uchar* pixels =
        fl_read_image(nullptr, choice->x() + choice->w() - 4 - w, choice->y() + 4, w, h);
    ASSERT_NE(pixels, nullptr);
    int dark = 0;
    for (int i = 0; i < w * h; i++)
        dark += pixels[i * 3] < 60 && pixels[i * 3 + 1] < 60 && pixels[i * 3 + 2] < 60;
    delete[] pixels;
    window->Quit();
    widgettest::Settle();
    SetGuiScale(before);
    // The toolkit's own arrow stops at a 20-pixel box (a triangle of about 30 dark
    // pixels); doubled with the scale it has about four times as many.
    EXPECT_GE(dark, 90) << dark;
}

namespace
{

constexpr uint32 kChosen = FourCC("chos");

// A shown window with a field of the labels, each item's message carrying its label.
struct ShownField {
    explicit ShownField(std::initializer_list<const char*> labels)
    {
        window = new RecordingWindow;
        field = new LibMenuField(BRect(10, 10, 160, 33), "menu");
        window->AddChild(field);
        for (const char* label : labels) {
            auto* message = new BMessage(kChosen);
            message->AddString("label", label);
            field->Add(label, message);
        }
        window->Show();
        Settle();
    }
    ~ShownField() { delete window; }

    Fl_Choice* Choice() const { return static_cast<Fl_Choice*>(field->Widget()); }

    // The labels of the messages received so far, then forgets them.
    std::vector<std::string> Chosen()
    {
        std::vector<std::string> labels;
        for (const BMessage& message : window->fReceived) {
            if (message.what == kChosen)
                labels.push_back(message.GetString("label"));
        }
        window->fReceived.clear();
        return labels;
    }

    RecordingWindow* window;
    LibMenuField* field;
};

using Labels = std::vector<std::string>;

} // namespace

TEST(LibMenuField, APickFromThePopUpMarksTheItemAndPostsItsMessage)
{
    REQUIRE_DISPLAY();
    ShownField shown({"Boot", "Backup", "Photos"});
    // The user opens the menu with a click, moves down twice and takes the item with
    // Return, all inside the menu's own event loop.
    int steps = 0;
    guitest::Repeat keys([&] {
        Fl_Window* menu = Fl::grab();
        if (menu == nullptr)
            return false;
        Fl::e_keysym = steps < 2 ? FL_Down : FL_Enter;
        Fl::e_text = const_cast<char*>("");
        Fl::e_length = 0;
        Fl::handle(FL_KEYBOARD, menu);
        return ++steps == 3;
    });
    guitest::ClickView(shown.field);
    Settle();
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(std::string(shown.field->Text().String()), "Photos");
    ASSERT_EQ(shown.window->fReceived.size(), 1u);
    EXPECT_EQ(shown.window->fReceived[0].GetInt32("index"), 2);
    EXPECT_EQ(shown.Chosen(), Labels({"Photos"}));
    // Taking the marked item again is no change and posts nothing.
    shown.Choice()->picked(shown.Choice()->menu() + 2);
    Settle();
    EXPECT_TRUE(shown.Chosen().empty());
}

TEST(LibMenuField, DisabledItemsAndSeparatorsCannotBeChosen)
{
    REQUIRE_DISPLAY();
    ShownField shown({"a", "b"});
    shown.field->AddSeparatorItem();
    shown.field->Add("c", new BMessage(kChosen));
    shown.field->SetEnableItem("b", false);
    // The separator has no label to be found by, and counts as an item.
    EXPECT_FALSE(shown.field->InMenu(""));
    EXPECT_EQ(shown.field->CountItems(), 4);
    const Fl_Menu_Item* items = shown.Choice()->menu();
    EXPECT_FALSE(items[1].active());
    EXPECT_TRUE(items[1].flags & FL_MENU_DIVIDER);
    EXPECT_FALSE(items[2].visible());
    // Keys through the toolkit pass over both.
    Fl::focus(shown.Choice());
    guitest::PressKey(shown.window, FL_Down);
    Settle();
    EXPECT_EQ(shown.field->CurrentSelection(), 3);
    guitest::PressKey(shown.window, FL_Up);
    Settle();
    EXPECT_EQ(shown.field->CurrentSelection(), 0);
    // Set by label, a disabled item is still shown as the mark (the program's choice).
    shown.field->SetText("b");
    EXPECT_EQ(std::string(shown.field->Text().String()), "b");
    shown.field->SetEnableItem("b", true);
    guitest::PressKey(shown.window, FL_End);
    Settle();
    EXPECT_EQ(std::string(shown.field->Text().String()), "c");
}

TEST(LibMenuField, ADisabledFieldTakesNoKeysOrClicks)
{
    REQUIRE_DISPLAY();
    ShownField shown({"a", "b"});
    // Disabled while it has the focus, as when an installation starts.
    Fl::focus(shown.Choice());
    shown.field->SetEnabled(false);
    EXPECT_FALSE(shown.Choice()->active());
    guitest::PressKey(shown.window, FL_Down);
    guitest::ClickView(shown.field);
    Settle();
    // Keys handed to the view itself change nothing either.
    const char down[] = {B_DOWN_ARROW};
    shown.field->KeyDown(down, 1);
    Settle();
    EXPECT_EQ(shown.field->CurrentSelection(), 0);
    EXPECT_TRUE(shown.Chosen().empty());
    shown.field->SetEnabled(true);
    EXPECT_TRUE(shown.Choice()->active());
    shown.field->KeyDown(down, 1);
    Settle();
    EXPECT_EQ(shown.Chosen(), Labels({"b"}));
}

TEST(LibMenuField, LabelsAreShownAsGivenAndFoundAsGiven)
{
    REQUIRE_DISPLAY();
    ShownField shown({"R&D", "@home", "a/b"});
    EXPECT_TRUE(shown.field->InMenu("R&D"));
    shown.field->SetText("@home");
    EXPECT_EQ(std::string(shown.field->Text().String()), "@home");
    // The toolkit would read '&' as a shortcut mark and '@' as a symbol.
    const Fl_Menu_Item* items = shown.Choice()->menu();
    EXPECT_STREQ(items[0].label(), "R&&D");
    EXPECT_STREQ(items[1].label(), "@@home");
    EXPECT_STREQ(items[2].label(), "a/b");
    // Renaming the marked item keeps its mark and its message.
    EXPECT_TRUE(shown.field->ReplaceItem("@home", "Home & away"));
    EXPECT_EQ(std::string(shown.field->Text().String()), "Home & away");
    EXPECT_STREQ(shown.Choice()->menu()[1].label(), "Home && away");
    EXPECT_FALSE(shown.field->ReplaceItem("@home", "again"));
    EXPECT_FALSE(shown.field->RemoveItem("missing"));
    EXPECT_EQ(shown.field->CountItems(), 3);
}

TEST(LibMenuField, RemovingItemsKeepsTheMarkOnItsItem)
{
    REQUIRE_DISPLAY();
    ShownField shown({"a", "b", "c"});
    shown.field->SetText("c");
    EXPECT_TRUE(shown.field->RemoveItem("a"));
    EXPECT_EQ(shown.field->CurrentSelection(), 1);
    EXPECT_EQ(shown.Choice()->value(), 1);
    shown.field->SetItem(0);
    EXPECT_EQ(std::string(shown.field->Text().String()), "b");
    // An index past the end, or of a separator, changes nothing.
    shown.field->SetItem(5);
    EXPECT_EQ(std::string(shown.field->Text().String()), "b");
    shown.field->AddSeparatorItem();
    shown.field->SetItem(2);
    EXPECT_EQ(std::string(shown.field->Text().String()), "b");
    EXPECT_EQ(shown.field->CurrentSelection(), 0);
    EXPECT_TRUE(shown.Chosen().empty());
}
