#include "LibMenuField.h"

#include "GuiScale.h"
#include "WidgetTestSupport.h"

#include <FL/Fl.H>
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
