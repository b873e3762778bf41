/*
 * Tests LibWindow's placement arithmetic and its help key. PositionFor is checked as a pure
 * function of an anchor, the window's bounds, its type, the screen frame and an optional frame to
 * place beside. The HelpKey fixture runs a real application that keeps every kHelpRequestMessage
 * it gets: Shift-F1 in a window names the view under the pointer and its ancestors, with the
 * inserts the window adds. The last tests cover Pop, ScreenChanged and SetPosition on real
 * windows.
 */
#include "LibWindow.h"

#include "Application.h"
#include "GuiEvents.h"
#include "Screen.h"
#include "View.h"
#include "WidgetTestSupport.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

TEST(LibWindow, CentresOnTheScreen)
{
    // Bounds 455 wide and 257 high on a 639 by 479 screen: x = (639 - 455) / 2 = 92 and y = (479 -
    // 257) / 2 = 111.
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
    // A titled window in the top left cell sits 10 from the left edge and 30 from the top.
    EXPECT_EQ(topLeft.x, 10);
    EXPECT_EQ(topLeft.y, 30);
    BPoint bordered =
        LibWindow::PositionFor(LibWindow::kTopRight, bounds, B_BORDERED_WINDOW, screen, nullptr);
    // A bordered window gets the same 10 from the side but no room above: 639 - 99 - 10 = 530 and
    // y = 0.
    EXPECT_EQ(bordered.x, 639 - 99 - 10);
    EXPECT_EQ(bordered.y, 0);
    BPoint bottom =
        LibWindow::PositionFor(LibWindow::kBottomCenter, bounds, B_TITLED_WINDOW, screen, nullptr);
    // The bottom cell keeps 10 from the bottom edge: 479 - 49 - 10 = 420.
    EXPECT_EQ(bottom.y, 479 - 49 - 10);
}

TEST(LibWindow, RelativePlacesStayOnTheScreen)
{
    BRect screen(0, 0, 639, 479), bounds(0, 0, 99, 49);
    BRect nearTop(100, 10, 300, 100);
    BPoint above =
        LibWindow::PositionFor(LibWindow::kTopCenter, bounds, B_TITLED_WINDOW, screen, &nearTop);
    // Above a frame whose top is 10 there is no room, so y ends at 25; x centres on the frame's
    // middle, 200, less half the 99 width.
    EXPECT_EQ(above.y, 25);
    EXPECT_EQ(above.x, 200 - 49.5f);
    BRect nearLeft(20, 200, 100, 300);
    BPoint left =
        LibWindow::PositionFor(LibWindow::kMiddleLeft, bounds, B_TITLED_WINDOW, screen, &nearLeft);
    // Left of a frame starting at x 20 a 99 wide window would leave the screen, so it is held 5
    // from the left edge.
    EXPECT_EQ(left.x, 5);
    BRect nearRight(500, 400, 630, 470);
    BPoint corner = LibWindow::PositionFor(LibWindow::kBottomRight, bounds, B_TITLED_WINDOW, screen,
                                           &nearRight);
    // Beside a frame near the bottom right corner, the window is held 5 from the right and bottom
    // edges: x = 639 - 99 - 5 = 535, y = 479 - 49 - 5 = 425. Relative places keep 5 from the edges
    // where grid cells keep 10.
    EXPECT_EQ(corner.x, 639 - 99 - 5);
    EXPECT_EQ(corner.y, 479 - 49 - 5);
}

namespace
{

// Records what the windows ask of the application.
class HelpApp : public BApplication
{
public:
    HelpApp() : BApplication("application/x-vnd.velquor-help-key-test") {}
    // Only help requests are kept; every other message is dropped.
    void MessageReceived(BMessage* message) override
    {
        if (message->what == kHelpRequestMessage)
            fRequests.push_back(*message);
    }
    std::vector<BMessage> fRequests;
};

// A window with a box holding a button-sized view; it adds the page it shows to help
// requests.
class PageWindow : public LibWindow
{
public:
    PageWindow()
        : LibWindow(BRect(0, 0, 299, 199), "Installer", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
                    0)
    {
        fBox = new BView(BRect(10, 10, 200, 150), "box", B_FOLLOW_NONE, B_WILL_DRAW);
        fInner = new BView(BRect(20, 20, 80, 50), "inner", B_FOLLOW_NONE, B_WILL_DRAW);
        fBox->AddChild(fInner);
        AddChild(fBox);
    }
    // Returning false sends the request without an "inserts" message; returning true makes the
    // page string part of it.
    bool InsertHelpRequest(BView*, BMessage& inserts) override
    {
        if (fPage.empty())
            return false;
        inserts.AddString("page", fPage.c_str());
        return true;
    }

    BView* fBox;
    BView* fInner;
    std::string fPage;
};

class HelpKey : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!MainThread::Init())
            GTEST_SKIP() << "no display";
        fApp = std::make_unique<HelpApp>();
        // Shown at once so the toolkit window exists before pointer events are faked.
        fWindow = new PageWindow; // the application frees it
        fWindow->Show();
        guitest::Settle();
    }
    void TearDown() override { fApp.reset(); }

    // Sets the toolkit's event position to dx, dy inside the view's widget, with root coordinates
    // offset by the window's own position, then delivers FL_MOVE so the window learns what lies
    // under the pointer. No Settle follows; PressF1 settles after the key.
    void PointAt(BView* view, int dx = 2, int dy = 2)
    {
        Fl_Window* window = fWindow->FlWindow();
        Fl::e_x = view->Widget()->x() + dx;
        Fl::e_y = view->Widget()->y() + dy;
        Fl::e_x_root = window->x() + Fl::e_x;
        Fl::e_y_root = window->y() + Fl::e_y;
        Fl::handle(FL_MOVE, window);
    }
    void PressF1(int state)
    {
        guitest::PressKey(fWindow, FL_F + 1, "", state);
        guitest::Settle();
    }
    std::vector<std::string> Views(const BMessage& request)
    {
        std::vector<std::string> views;
        // Reads the repeated "view" strings in index order until one is missing; index 0 is the
        // innermost view.
        for (int32 i = 0; request.HasString("view", i); i++)
            views.push_back(request.GetString("view", i, ""));
        return views;
    }

    std::unique_ptr<HelpApp> fApp;
    PageWindow* fWindow = nullptr;
};

} // namespace

TEST_F(HelpKey, ShiftF1NamesTheViewUnderThePointerAndItsAncestors)
{
    PointAt(fWindow->fInner);
    PressF1(FL_SHIFT);
    ASSERT_EQ(fApp->fRequests.size(), 1u);
    const BMessage& request = fApp->fRequests[0];
    EXPECT_EQ(request.GetString("window"), "Installer");
    EXPECT_EQ(Views(request), std::vector<std::string>({"inner", "box"}));
    EXPECT_FALSE(request.HasMessage("inserts"));
    // Over the box beside the inner view, the box alone.
    PointAt(fWindow->fBox, 150, 100);
    // Set after the first request, so only the second one carries inserts.
    fWindow->fPage = "install";
    PressF1(FL_SHIFT);
    ASSERT_EQ(fApp->fRequests.size(), 2u);
    EXPECT_EQ(Views(fApp->fRequests[1]), std::vector<std::string>({"box"}));
    BMessage inserts;
    ASSERT_EQ(fApp->fRequests[1].FindMessage("inserts", &inserts), B_OK);
    EXPECT_EQ(inserts.GetString("page"), "install");
}

TEST_F(HelpKey, F1AloneOrShiftWithAnotherKeyAsksNothing)
{
    PointAt(fWindow->fInner);
    PressF1(0);
    guitest::PressKey(fWindow, FL_F + 2, "", FL_SHIFT);
    guitest::PressKey(fWindow, 'h', "H", FL_SHIFT);
    guitest::Settle();
    EXPECT_TRUE(fApp->fRequests.empty());
}

TEST_F(HelpKey, OnlyViewsStillThereAreNamed)
{
    Fl_Window* window = fWindow->FlWindow();
    // Two pixels in from the window's bottom right corner lies outside the box (10..200 by
    // 10..150), so no view is under the pointer and no request is sent.
    Fl::e_x = window->w() - 2;
    Fl::e_y = window->h() - 2;
    Fl::handle(FL_MOVE, window);
    PressF1(FL_SHIFT);
    EXPECT_TRUE(fApp->fRequests.empty());
    // A view that goes stops being the one under the pointer: the box under it is.
    PointAt(fWindow->fInner);
    // Removed and deleted while the pointer still rests on it, with no new move event before the
    // key.
    fWindow->fBox->RemoveChild(fWindow->fInner);
    delete fWindow->fInner;
    PressF1(FL_SHIFT);
    ASSERT_EQ(fApp->fRequests.size(), 1u);
    EXPECT_EQ(Views(fApp->fRequests[0]), std::vector<std::string>({"box"}));
}

TEST_F(HelpKey, PopShowsAHiddenWindowAndAScreenChangeCentresIt)
{
    fWindow->Hide();
    guitest::Settle();
    ASSERT_TRUE(fWindow->IsHidden());
    fWindow->Pop();
    guitest::Settle();
    EXPECT_FALSE(fWindow->IsHidden());
    fWindow->Hide();
    guitest::Settle();
    BScreen screen;
    // Called directly with the screen's own frame; the hidden window is expected at the same place
    // PositionFor gives for kCenter.
    fWindow->ScreenChanged(screen.Frame(), B_RGB32);
    guitest::Settle();
    BPoint centre = LibWindow::PositionFor(LibWindow::kCenter, fWindow->Bounds(), B_TITLED_WINDOW,
                                           screen.Frame(), nullptr);
    EXPECT_EQ(fWindow->Frame().left, centre.x);
    EXPECT_EQ(fWindow->Frame().top, centre.y);
}

TEST(LibWindow, SetPositionPlacesBesideAnotherWindowWithinTheScreen)
{
    REQUIRE_DISPLAY();
    auto* main = new LibWindow(BRect(200, 150, 499, 349), "main", B_TITLED_WINDOW_LOOK,
                               B_NORMAL_WINDOW_FEEL, 0);
    auto* side =
        new LibWindow(BRect(0, 0, 99, 49), "side", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    BScreen screen;
    BRect mainFrame = main->Frame();
    // Placed beside the main window's frame on the current screen, which the expected value below
    // computes the same way.
    side->SetPosition(LibWindow::kMiddleRight, main);
    BPoint expected = LibWindow::PositionFor(LibWindow::kMiddleRight, side->Bounds(),
                                             B_TITLED_WINDOW, screen.Frame(), &mainFrame);
    EXPECT_EQ(side->Frame().left, expected.x);
    EXPECT_EQ(side->Frame().top, expected.y);
    // For this small window on a screen with room, middle right means 20 pixels right of the main
    // window's right edge.
    EXPECT_EQ(side->Frame().left, mainFrame.right + 20);
    side->SetPosition(LibWindow::kBottomRight, nullptr);
    BRect frame = side->Frame();
    // With no window to stand beside, the grid cell's 10 pixel margin from the screen's right and
    // bottom edges applies.
    EXPECT_EQ(frame.right, screen.Frame().right - 10);
    EXPECT_EQ(frame.bottom, screen.Frame().bottom - 10);
    delete side;
    delete main;
}
