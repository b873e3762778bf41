#include "LibWindow.h"

#include <gtest/gtest.h>

TEST(LibWindow, CentresOnTheScreen)
{
    BPoint at = LibWindow::PositionFor(LibWindow::kCenter, BRect(0, 0, 455, 257), B_TITLED_WINDOW,
                                       BRect(0, 0, 639, 479), nullptr);
    EXPECT_EQ(at.x, 92);
    EXPECT_EQ(at.y, 111);
}

TEST(LibWindow, GridCellsLeaveRoomForTheTab)
{
    BRect screen(0, 0, 639, 479), bounds(0, 0, 99, 49);
    BPoint topLeft =
        LibWindow::PositionFor(LibWindow::kTopLeft, bounds, B_TITLED_WINDOW, screen, nullptr);
    EXPECT_EQ(topLeft.x, 10);
    EXPECT_EQ(topLeft.y, 30);
    BPoint bordered =
        LibWindow::PositionFor(LibWindow::kTopRight, bounds, B_BORDERED_WINDOW, screen, nullptr);
    EXPECT_EQ(bordered.x, 639 - 99 - 10);
    EXPECT_EQ(bordered.y, 0);
    BPoint bottom =
        LibWindow::PositionFor(LibWindow::kBottomCenter, bounds, B_TITLED_WINDOW, screen, nullptr);
    EXPECT_EQ(bottom.y, 479 - 49 - 10);
}

TEST(LibWindow, RelativePlacesStayOnTheScreen)
{
    BRect screen(0, 0, 639, 479), bounds(0, 0, 99, 49);
    BRect nearTop(100, 10, 300, 100);
    BPoint above =
        LibWindow::PositionFor(LibWindow::kTopCenter, bounds, B_TITLED_WINDOW, screen, &nearTop);
    EXPECT_EQ(above.y, 25);
    EXPECT_EQ(above.x, 200 - 49.5f);
    BRect nearLeft(20, 200, 100, 300);
    BPoint left =
        LibWindow::PositionFor(LibWindow::kMiddleLeft, bounds, B_TITLED_WINDOW, screen, &nearLeft);
    EXPECT_EQ(left.x, 5);
    BRect nearRight(500, 400, 630, 470);
    BPoint corner = LibWindow::PositionFor(LibWindow::kBottomRight, bounds, B_TITLED_WINDOW, screen,
                                           &nearRight);
    EXPECT_EQ(corner.x, 639 - 99 - 5);
    EXPECT_EQ(corner.y, 479 - 49 - 5);
}
