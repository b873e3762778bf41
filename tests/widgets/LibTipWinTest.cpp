#include "LibTipWin.h"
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
        EXPECT_LT(at(x, y)[0], 128) << x << "," << y;
        EXPECT_EQ(at(x, y)[0], at(x, y)[2]) << x << "," << y;
    }
    delete[] pixels;
    tip->Quit();
    widgettest::Settle();
}
