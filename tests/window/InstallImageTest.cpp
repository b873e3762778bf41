// The product panel as it looks: its texts running upwards in their colours.

#include "InstallImage.h"

#include "GuiPump.h"
#include "MainThread.h"
#include "Message.h"
#include "Window.h"

#include <gtest/gtest.h>

// Last: the X11 headers it brings define names that other headers use.
#include "ViewPixels.h"

using guitest::Pixel;
using guitest::WindowPixels;

TEST(InstallImage, TextsRunUpwardsInTheirColumnsAndColours)
{
    if (!MainThread::Init())
        GTEST_SKIP() << "no display";
    auto* window = new BWindow(BRect(100, 100, 259, 309), "panel", B_TITLED_WINDOW, 0);
    auto* panel = new InstallImage(BPoint(0, 0), false);
    window->AddChild(panel);
    BMessage none;
    panel->SetImage(none);
    panel->SetAppName("Velquor Demonstration");
    panel->SetVersion("Version 1.0");
    window->Show();
    guitest::Settle();

    int left = Scaled(0), top = Scaled(0), bottom = Scaled(200);
    WindowPixels pixels(window);
    auto blue = [](Pixel p) { return p.blue > 160 && p.red < 120 && p.green < 120; };
    auto dark = [](Pixel p) { return p.red < 110 && p.green < 110 && p.blue < 110; };
    // The name's column lies left of its baseline at 20, the version's left of 50.
    int nameColumn = Scaled(24) - left;
    int blueInColumn = pixels.Count(left, top, nameColumn, bottom - top, blue);
    EXPECT_GT(blueInColumn, 100);
    EXPECT_EQ(pixels.Count(left + nameColumn, top, Scaled(150) - nameColumn, bottom, blue), 0);
    // Upwards: the name's pixels span far more height than width.
    int firstRow = -1, lastRow = -1;
    for (int y = top; y < bottom; y++) {
        if (pixels.Count(left, y, nameColumn, 1, blue) > 0) {
            if (firstRow < 0)
                firstRow = y;
            lastRow = y;
        }
    }
    EXPECT_GT(lastRow - firstRow, 4 * nameColumn);
    EXPECT_GT(pixels.Count(Scaled(30), top, Scaled(22), bottom - top, dark), 40);
    EXPECT_EQ(pixels.Count(Scaled(56), Scaled(4), Scaled(90), Scaled(190), dark), 0);
    window->Lock();
    window->Quit();
    guitest::Settle();
}
