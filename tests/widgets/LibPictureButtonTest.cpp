/*
 * These tests cover a picture button built from raw 8 x 8 pixel arrays: the picture made for each
 * state, the message a click posts, and focus as the toolkit reports it. Each kind of picture is
 * filled with its own distinct byte value, so the tests can tell which array each picture came
 * from.
 */
#include "LibPictureButton.h"

#include "GuiEvents.h"
#include "Picture.h"
#include "WidgetTestSupport.h"

#include <FL/Fl.H>

using widgettest::RecordingWindow;
using widgettest::Settle;

namespace
{

// This is the message code the buttons post. Clicks() counts only messages with this code.
constexpr uint32 kOpenFolder = FourCC("ofol");

// 8 x 8 pictures: up all 1, down all 2, disabled all 3.
struct Pixels {
    // Each array holds 64 bytes, one per pixel of an 8 x 8 picture.
    uint8 up[64], down[64], disabled[64];
    Pixels()
    {
        std::fill(up, up + 64, 1);
        std::fill(down, down + 64, 2);
        std::fill(disabled, disabled + 64, 3);
    }
};

// Counts only the messages with kOpenFolder, ignoring anything else the window has recorded.
int Clicks(const RecordingWindow* window)
{
    int count = 0;
    for (const BMessage& message : window->fReceived)
        count += message.what == kOpenFolder;
    return count;
}

} // namespace

TEST(LibPictureButton, ItsPicturesAreMadeFromThePixels)
{
    REQUIRE_DISPLAY();
    Pixels pixels;
    LibPictureButton button(BPoint(5, 6), 8, 8, "folder", pixels.up, pixels.down, kOpenFolder,
                            pixels.disabled);
    // The frame is inclusive: a button at (5, 6) that is 8 pixels wide and high ends at 5 + 8 − 1
    // = 12 and 6 + 8 − 1 = 13.
    EXPECT_EQ(button.Frame(), BRect(5, 6, 12, 13));
    ASSERT_NE(button.EnabledOff(), nullptr);
    ASSERT_NE(button.EnabledOn(), nullptr);
    ASSERT_NE(button.DisabledOff(), nullptr);
    // Indexes 63, 0 and 10 sample the last, first and a middle byte of each bitmap.
    EXPECT_EQ(button.EnabledOff()->Bitmap()->Bits()[63], 1);
    EXPECT_EQ(button.EnabledOn()->Bitmap()->Bits()[0], 2);
    EXPECT_EQ(button.DisabledOff()->Bitmap()->Bits()[10], 3);
    // Without disabled pixels there is no disabled picture.
    LibPictureButton plain(BPoint(0, 0), 8, 8, "plain", pixels.up, pixels.down, kOpenFolder);
    EXPECT_EQ(plain.DisabledOff(), nullptr);
}

TEST(LibPictureButton, AClickPostsItsMessageUnlessDisabled)
{
    REQUIRE_DISPLAY();
    Pixels pixels;
    auto* window = new RecordingWindow;
    auto* button = new LibPictureButton(BPoint(20, 20), 8, 8, "folder", pixels.up, pixels.down,
                                        kOpenFolder, pixels.disabled);
    window->AddChild(button);
    window->Show();
    Settle();
    guitest::ClickView(button);
    Settle();
    ASSERT_EQ(Clicks(window), 1);
    // The posted message carries a "source" string that equals the button's name.
    EXPECT_EQ(window->fReceived.back().GetString("source"), "folder");
    button->SetEnabled(false);
    guitest::ClickView(button);
    Settle();
    // The count stays at 1, so the click on the disabled button posted nothing.
    EXPECT_EQ(Clicks(window), 1);
    delete window;
}

TEST(LibPictureButton, FocusIsWhatTheToolkitSays)
{
    REQUIRE_DISPLAY();
    Pixels pixels;
    auto* window = new RecordingWindow;
    auto* first =
        new LibPictureButton(BPoint(20, 20), 8, 8, "first", pixels.up, pixels.down, kOpenFolder);
    auto* second =
        new LibPictureButton(BPoint(40, 20), 8, 8, "second", pixels.up, pixels.down, kOpenFolder);
    window->AddChild(first);
    window->AddChild(second);
    window->Show();
    Settle();
    first->MakeFocus();
    EXPECT_TRUE(first->HasFocus());
    // Tab moves the focus on: the first button no longer has it.
    guitest::PressKey(window, FL_Tab, "\t");
    EXPECT_TRUE(second->HasFocus());
    EXPECT_FALSE(first->HasFocus());
    second->MakeFocus(false);
    EXPECT_FALSE(second->HasFocus());
    delete window;
}
