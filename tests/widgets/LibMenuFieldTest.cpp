#include "LibMenuField.h"

#include "WidgetTestSupport.h"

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
