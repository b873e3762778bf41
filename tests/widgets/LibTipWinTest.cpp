/*
 * Exercises a LibTipWin on a real display: its drawn border, its size fitted to its text, its
 * placement by PopTo, hiding on a pulse or on deactivation, and that showing it leaves another
 * window active. Each test makes its own tip and calls widgettest::Settle after each change so
 * that queued window work runs before anything is checked. Each test ends with Quit followed by
 * another Settle.
 */
#include "LibTipWin.h"

#include "AppDefs.h"
#include "View.h"
#include "WidgetTestSupport.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <gtest/gtest.h>

TEST(LibTipWin, DrawsAThinBorderAroundItsText)
{
    REQUIRE_DISPLAY();
    auto* tip = new LibTipWin;
    tip->SetText("Change destination folder");
    tip->Show();
    widgettest::Settle();
    Fl::flush();
    Fl_Window* shown = tip->FlWindow();
    shown->make_current();
    int w = shown->w(), h = shown->h();
    // fl_read_image returns w * h * 3 bytes, red, green and blue per pixel, row by row; the lambda
    // below indexes into them, and they are freed with delete[].
    uchar* pixels = fl_read_image(nullptr, 0, 0, w, h);
    ASSERT_NE(pixels, nullptr);
    auto at = [&](int x, int y) { return pixels + (y * w + x) * 3; };
    // The corners and the middle of each edge are the border's dark grey, not the tip's
    // yellow or the text.
    for (auto [x, y] : {std::pair{0, 0},
                        {w - 1, 0},
                        {0, h - 1},
                        {w - 1, h - 1},
                        {w / 2, 0},
                        {w / 2, h - 1},
                        {0, h / 2},
                        {w - 1, h / 2}}) {
        // Under 128 in red and equal red and blue marks a dark grey; a yellow background or
        // coloured text would have a blue channel unlike its red.
        EXPECT_LT(at(x, y)[0], 128) << x << "," << y;
        EXPECT_EQ(at(x, y)[0], at(x, y)[2]) << x << "," << y;
    }
    delete[] pixels;
    tip->Quit();
    widgettest::Settle();
}

TEST(LibTipWin, SizesItselfToItsTextAndGoesWhereItIsPopped)
{
    REQUIRE_DISPLAY();
    auto* tip = new LibTipWin;
    EXPECT_TRUE(tip->IsHidden());
    tip->SetText("Change destination folder");
    EXPECT_STREQ(tip->Text(), "Change destination folder");
    // The expected width is the first child's string width for this text plus 3 pixels. The height
    // is a fixed 13.
    float width = tip->ChildAt(0)->StringWidth("Change destination folder") + 3;
    EXPECT_EQ(tip->Bounds().Width(), width);
    EXPECT_EQ(tip->Bounds().Height(), 13);
    // Its text fills it.
    EXPECT_EQ(tip->ChildAt(0)->Frame().Width(), width);
    tip->SetText("Go");
    EXPECT_LT(tip->Bounds().Width(), width);
    tip->PopTo(BPoint(140, 90), 0);
    widgettest::Settle();
    EXPECT_EQ(tip->Frame().left, 140);
    EXPECT_EQ(tip->Frame().top, 90);
    tip->Quit();
    widgettest::Settle();
}

TEST(LibTipWin, HidesAtItsTextsPulseOrWhenDeactivated)
{
    REQUIRE_DISPLAY();
    auto* tip = new LibTipWin;
    tip->SetText("Help");
    tip->Pop();
    // 4000000 microseconds is four seconds; posting B_PULSE directly makes the tip handle a pulse
    // without waiting that long.
    tip->SetPulseRate(4000000);
    widgettest::Settle();
    ASSERT_FALSE(tip->IsHidden());
    tip->PostMessage(B_PULSE);
    widgettest::Settle();
    EXPECT_TRUE(tip->IsHidden());
    // Hiding stops the pulse, so no pulse runs while the tip is away.
    EXPECT_EQ(tip->PulseRate(), 0);
    tip->Pop();
    widgettest::Settle();
    ASSERT_FALSE(tip->IsHidden());
    // Called directly, as when the tip stops being the active window.
    tip->WindowActivated(false);
    widgettest::Settle();
    EXPECT_TRUE(tip->IsHidden());
    // Hiding a hidden tip is harmless.
    tip->Hide();
    tip->WindowActivated(true);
    widgettest::Settle();
    EXPECT_TRUE(tip->IsHidden());
    tip->Quit();
    widgettest::Settle();
}

TEST(LibTipWin, NeverTakesTheFocusFromTheWindowItHelps)
{
    REQUIRE_DISPLAY();
    auto* window = new widgettest::RecordingWindow;
    window->Show();
    widgettest::Settle();
    ASSERT_TRUE(window->IsActive());
    auto* tip = new LibTipWin;
    tip->SetText("Help");
    tip->Pop();
    widgettest::Settle();
    EXPECT_FALSE(tip->IsHidden());
    EXPECT_FALSE(tip->IsActive());
    EXPECT_TRUE(window->IsActive());
    tip->Quit();
    delete window;
    widgettest::Settle();
}
