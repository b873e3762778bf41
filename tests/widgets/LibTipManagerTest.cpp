#include "LibTipManager.h"

#include "AppDefs.h"
#include "Application.h"
#include "GuiEvents.h"
#include "LibPictureButton.h"
#include "LibTipWin.h"
#include "WidgetTestSupport.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <thread>
#include <vector>

using widgettest::RecordingWindow;

namespace
{

// An application that hands tip messages to its tip manager, as the installer's does,
// and keeps a copy of every message. Tests may take the waiting out of tips.
class TipApp : public BApplication
{
public:
    TipApp() : BApplication("application/x-vnd.velquor-tip-test") {}

    void MessageReceived(BMessage* message) override
    {
        fReceived.push_back(*message);
        if (message->what != kTipMessage)
            return;
        if (fNoDelay)
            message->AddInt16("sdelay", 0);
        fTips.MessageReceived(message);
    }

    LibTipManager fTips;
    std::vector<BMessage> fReceived;
    bool fNoDelay = true;
};

const uint8 kPixels[24 * 24] = {};

class Tips : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!MainThread::Init())
            GTEST_SKIP() << "no display";
        fApp = std::make_unique<TipApp>();
        // The application frees its windows when it goes.
        fWindow = new RecordingWindow;
        fButton = new LibPictureButton(BPoint(20, 20), 24, 24, "folder", kPixels, kPixels,
                                       FourCC("open"));
        fButton->AddTip(kTipMessage, "Change destination folder");
        fWindow->AddChild(fButton);
        fWindow->Show();
        Settle();
    }
    void TearDown() override { fApp.reset(); }

    static void Settle() { guitest::Settle(); }

    LibTipWin* Tip() const { return fApp->fTips.TipWindow(); }
    bool TipShown() const { return Tip() != nullptr && !Tip()->IsHidden(); }
    // Runs the events until the tip is shown (the tip's own thread shows it).
    bool WaitForTip()
    {
        return guitest::Pump([this] { return TipShown(); });
    }
    // Waits, without handling any event, until the tip's thread has ended.
    void WaitForTipThread()
    {
        while (fApp->fTips.Status() != 0)
            std::this_thread::yield();
    }

    // Moves the pointer to (x, y) of the window, as the toolkit reports it.
    void MovePointer(int x, int y)
    {
        Fl_Window* window = fWindow->FlWindow();
        Fl::e_x = x;
        Fl::e_y = y;
        Fl::e_x_root = window->x() + x;
        Fl::e_y_root = window->y() + y;
        Fl::e_state = 0;
        Fl::handle(FL_MOVE, window);
        Settle();
    }
    void PointAtButton()
    {
        Fl_Widget* widget = fButton->Widget();
        MovePointer(widget->x() + widget->w() / 2, widget->y() + widget->h() / 2);
    }

    int TipMessages(bool show) const
    {
        int count = 0;
        for (const BMessage& message : fApp->fReceived)
            count += message.what == kTipMessage && message.GetBool("show") == show;
        return count;
    }

    std::unique_ptr<TipApp> fApp;
    RecordingWindow* fWindow = nullptr;
    LibPictureButton* fButton = nullptr;
};

} // namespace

TEST_F(Tips, PointingAtAButtonShowsItsTipBesideIt)
{
    PointAtButton();
    ASSERT_EQ(TipMessages(true), 1);
    ASSERT_TRUE(WaitForTip());
    EXPECT_STREQ(Tip()->Text(), "Change destination folder");
    // Just right of the button's top edge, on the screen.
    BPoint corner = fButton->ConvertToScreen(BPoint(fButton->Bounds().right + 5, 1));
    EXPECT_EQ(Tip()->Frame().left, corner.x);
    EXPECT_EQ(Tip()->Frame().top, corner.y);
    // Sized to its text.
    EXPECT_GE(Tip()->Bounds().Width(), fButton->StringWidth("Change destination folder"));
    // The tip takes no focus: the window keeps being the active one.
    EXPECT_TRUE(fWindow->IsActive());
    // Moving within the button asks for nothing more.
    Fl_Widget* widget = fButton->Widget();
    MovePointer(widget->x() + 2, widget->y() + 2);
    EXPECT_EQ(TipMessages(true), 1);
    EXPECT_EQ(TipMessages(false), 0);
}

TEST_F(Tips, LeavingTheButtonHidesTheTip)
{
    PointAtButton();
    ASSERT_TRUE(WaitForTip());
    MovePointer(1, 1);
    EXPECT_EQ(TipMessages(false), 1);
    EXPECT_FALSE(TipShown());
    // Pointing again shows it again.
    PointAtButton();
    EXPECT_TRUE(WaitForTip());
}

TEST_F(Tips, ClickingTheButtonHidesTheTip)
{
    PointAtButton();
    ASSERT_TRUE(WaitForTip());
    guitest::ClickView(fButton);
    Settle();
    EXPECT_GE(TipMessages(false), 1);
    EXPECT_FALSE(TipShown());
}

TEST_F(Tips, ATipLeftAloneGoesAtItsPulse)
{
    PointAtButton();
    ASSERT_TRUE(WaitForTip());
    EXPECT_GT(Tip()->PulseRate(), 0);
    // The pulse the tip window sets itself, handed over at once.
    Tip()->PostMessage(B_PULSE);
    Settle();
    EXPECT_FALSE(TipShown());
    EXPECT_EQ(Tip()->PulseRate(), 0);
}

TEST_F(Tips, AHideBeforeTheDelayEndsMeansNoTip)
{
    // The ordinary delay: the hide comes while the tip's thread still waits.
    fApp->fNoDelay = false;
    PointAtButton();
    MovePointer(1, 1);
    WaitForTipThread();
    Settle();
    EXPECT_FALSE(TipShown());
}

TEST_F(Tips, AHideAfterTheTipWasDueStillWins)
{
    // The tip's thread has ended and asked for the tip to be shown, but that request has
    // not been handled yet when the hide comes.
    BMessage show = fButton->TipMessage(true);
    show.AddInt16("sdelay", 0);
    fApp->fTips.MessageReceived(&show);
    WaitForTipThread();
    BMessage hide = fButton->TipMessage(false);
    fApp->fTips.MessageReceived(&hide);
    Settle();
    EXPECT_FALSE(TipShown());
    // So does a newer tip: only the last one asked for is shown.
    fApp->fTips.MessageReceived(&show);
    WaitForTipThread();
    BMessage other = fButton->TipMessage(true);
    other.ReplaceString("tip", "Another tip");
    other.AddInt16("sdelay", 0);
    fApp->fTips.MessageReceived(&other);
    ASSERT_TRUE(WaitForTip());
    EXPECT_STREQ(Tip()->Text(), "Another tip");
}

TEST_F(Tips, NoTipsWhileTipsAreOff)
{
    fApp->fTips.ShowTips(false);
    EXPECT_FALSE(fApp->fTips.IsEnabled());
    PointAtButton();
    WaitForTipThread();
    Settle();
    EXPECT_FALSE(TipShown());
    fApp->fTips.ToggleTips();
    EXPECT_TRUE(fApp->fTips.IsEnabled());
    MovePointer(1, 1);
    PointAtButton();
    ASSERT_TRUE(WaitForTip());
    // Turned off while a tip is shown, the tip still goes when the pointer leaves.
    fApp->fTips.ToggleTips();
    MovePointer(1, 1);
    EXPECT_FALSE(TipShown());
}

TEST_F(Tips, AButtonWithoutTipTextOrInAnInactiveWindowAsksForNone)
{
    fButton->AddTip(kTipMessage, "");
    PointAtButton();
    MovePointer(1, 1);
    EXPECT_EQ(TipMessages(true), 0);
    EXPECT_EQ(TipMessages(false), 0);
    fButton->AddTip(kTipMessage, "Change destination folder");
    // Another window in front: the installer's window is not the active one.
    auto* other = new RecordingWindow;
    other->Show();
    Settle();
    ASSERT_FALSE(fWindow->IsActive());
    PointAtButton();
    EXPECT_EQ(TipMessages(true), 0);
}

TEST_F(Tips, TheTipMessageCarriesTextAndPlace)
{
    BMessage show = fButton->TipMessage(true);
    EXPECT_EQ(show.what, kTipMessage);
    EXPECT_TRUE(show.GetBool("show"));
    EXPECT_EQ(show.GetString("tip"), "Change destination folder");
    BPoint where;
    ASSERT_EQ(show.FindPoint("loc", &where), B_OK);
    EXPECT_EQ(where, fButton->ConvertToScreen(BPoint(fButton->Bounds().right + 5, 1)));
    BMessage hide = fButton->TipMessage(false);
    EXPECT_FALSE(hide.GetBool("show"));
    EXPECT_FALSE(hide.HasString("tip"));
}

TEST_F(Tips, ATipDueAfterItsWindowWasFreedIsLeftAlone)
{
    BMessage show = fButton->TipMessage(true);
    show.AddInt16("sdelay", 0);
    fApp->fTips.MessageReceived(&show);
    WaitForTipThread();
    // As when the application's run ends: its windows are freed, the tip's among them,
    // while the showing is still to be handled.
    delete Tip();
    Settle();
    EXPECT_EQ(BWindow::Windows().size(), 1u);
}
