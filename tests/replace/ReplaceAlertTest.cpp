// The replace dialog: its texts and facts, and the dialog on screen asked from a worker.

#include "ReplaceAlert.h"
#include "GuiEvents.h"
#include "GuiPump.h"
#include "LibWindow.h"

#include "AppDefs.h"
#include "BitmapView.h"
#include "CheckBox.h"
#include "LibBitmap.h"
#include "LibThread.h"
#include "MainThread.h"
#include "Node.h"
#include "Path.h"
#include "Scratch.h"
#include "StringView.h"
#include "TextView.h"
#include "Window.h"
#include "Zone.h"

#include <gtest/gtest.h>

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Widget.H>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

// Last: the X11 headers it brings define names that other headers use.
#include "ViewPixels.h"

namespace fs = std::filesystem;

namespace
{

using guitest::Pump;
using namespace guitest;

// Returns the first open window named ReplaceAlert, or nullptr once it is quitting or gone, so
// Pump can wait both for the dialog to appear and for it to close.
BWindow* Dialog()
{
    for (BWindow* window : BWindow::Windows()) {
        if (!window->IsQuitting() && std::string(window->Name()) == "ReplaceAlert")
            return window;
    }
    return nullptr;
}

std::string Text(BWindow* window, const char* name)
{
    // A missing view, or one that is not a string view, reads as <missing>, so the expectation
    // fails with that text instead of dereferencing null.
    auto* view = dynamic_cast<BStringView*>(window->FindView(name));
    return view != nullptr ? view->Text() : "<missing>";
}

// Asks the question on a worker thread, as the engine does.
class Asker : public LibThread
{
public:
    Asker(std::string incoming, std::string existing, bool box)
        : fIncoming(std::move(incoming)), fExisting(std::move(existing)), fBox(box)
    {
    }
    // Runs on the worker thread: Go blocks until the dialog is answered or closed, and the answer
    // and box state are stored before fDone, so a reader that sees fDone true also sees both.
    int32 Action() override
    {
        ReplaceAlert alert{BPath(fIncoming.c_str()), BPath(fExisting.c_str()), fBox};
        fAnswer = alert.Go();
        fApplyToAll = alert.ApplyToAll();
        fDone = true;
        return 0;
    }
    std::string fIncoming, fExisting;
    bool fBox;
    // -2 means no answer yet; the tests expect 0 for Don't Replace, 1 for Replace and -1 when a
    // stop closed the dialog. The fields are atomic because the main thread reads them while the
    // worker writes.
    std::atomic<int32> fAnswer{-2};
    std::atomic<bool> fApplyToAll{false};
    std::atomic<bool> fDone{false};
};

class ReplaceAlertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Old Tool is 9 bytes and new Tool 15, shown as 9.0 and 15.0 bytes; Folder holds two
        // 2048-byte files, one a level deeper, so its summed size is not zero.
        scratch::WriteFile(fOld / "Tool", "old tool\n");
        scratch::WriteFile(fNew / "Tool", "brand new tool\n");
        scratch::WriteFile(fOld / "Folder/a.txt", std::string(2048, 'a'));
        scratch::WriteFile(fOld / "Folder/deep/b.txt", std::string(2048, 'b'));
    }
    scratch::Dir fOld{"old"};
    scratch::Dir fNew{"new"};
};

} // namespace

TEST_F(ReplaceAlertTest, NamesTheExistingEntryByKind)
{
    // The third argument decides whether the apply-to-all box is offered; ApplyToAll is false
    // before any answer.
    ReplaceAlert file(BPath((fNew / "Tool").c_str()), BPath((fOld / "Tool").c_str()), true);
    EXPECT_EQ(file.Text(), "The file 'Tool' already exists. Do you wish to replace existing");
    EXPECT_EQ(file.Title(), "ReplaceAlert");
    EXPECT_EQ(file.ButtonLabel(0), "Don't Replace");
    EXPECT_EQ(file.ButtonLabel(1), "Replace");
    // The shortcuts match the keys posted later: r gives answer 1 and d answer 0, the indexes of
    // the buttons.
    EXPECT_EQ(file.Shortcut(0), 'd');
    EXPECT_EQ(file.Shortcut(1), 'r');
    EXPECT_EQ(file.Type(), B_WARNING_ALERT);

    ReplaceAlert folder(BPath((fNew / "Tool").c_str()), BPath((fOld / "Folder").c_str()), false);
    EXPECT_EQ(folder.Text(), "The folder 'Folder' already exists. Do you wish to replace existing");
    EXPECT_FALSE(folder.ApplyToAll());
}

TEST_F(ReplaceAlertTest, FactsOfAFolderSumItsContents)
{
    // Dates are shown in local time: stamp the folder and read it in a fixed zone, so the
    // text does not depend on the hour or the machine's zone.
    Zone utc("UTC");
    BNode node((fOld / "Folder").c_str());
    ASSERT_EQ(node.SetCreationTime(1700000000), B_OK); // Tue Nov 14 2023 22:13:20 UTC
    // For a folder, ReadFacts gives kind Folder, no version, the containing folder as folder, and
    // a size summed from the files below it.
    ReplaceAlert::Facts facts = ReplaceAlert::ReadFacts((fOld / "Folder").c_str());
    EXPECT_EQ(facts.kind, "Folder");
    EXPECT_EQ(facts.version, "");
    EXPECT_EQ(facts.folder, fOld.Path());
    EXPECT_NE(facts.size, "0.0 bytes");
    EXPECT_NE(facts.created.find(", "), std::string::npos);
    EXPECT_EQ(facts.created, "Tue, Nov 14 2023, 10:13:20 PM");

    // A path that does not exist still yields facts: zero size, time zero shown as a date, and no
    // version.
    ReplaceAlert::Facts missing = ReplaceAlert::ReadFacts((fOld / "missing").c_str());
    EXPECT_EQ(missing.size, "0.0 bytes");
    EXPECT_EQ(missing.modified, "Thu, Jan 1 1970, 0:00:00 AM");
    EXPECT_EQ(missing.version, "");
}

TEST_F(ReplaceAlertTest, IconsDifferByKind)
{
    LibBitmap folder(BRect(0, 0, 31, 31), B_CMAP8), file(BRect(0, 0, 31, 31), B_CMAP8);
    folder.SetTo((fOld / "Folder").c_str(), B_LARGE_ICON);
    file.SetTo((fOld / "Tool").c_str(), B_LARGE_ICON);
    // The icons are compared byte for byte, so two kinds drawn alike would fail.
    std::vector<uint8> a(folder.Bits(), folder.Bits() + folder.BitsLength());
    std::vector<uint8> b(file.Bits(), file.Bits() + file.BitsLength());
    EXPECT_NE(a, b);
    // Corners stay transparent.
    EXPECT_EQ(a[0], 0xff);
    EXPECT_EQ(b[0], 0xff);
}

TEST_F(ReplaceAlertTest, ShownFromAWorkerAndAnsweredByKey)
{
    if (!MainThread::Init())
        GTEST_SKIP() << "no display";
    Asker asker(fNew / "Tool", fOld / "Tool", true);
    asker.Go("install", nullptr, 10);
    BWindow* dialog = nullptr;
    // Pump runs GUI events until the predicate holds and returns whether it did, so this waits for
    // the worker's dialog to be shown.
    ASSERT_TRUE(Pump([&] { return (dialog = Dialog()) != nullptr; }));
    EXPECT_EQ(Text(dialog, "to_creation_label"), "Created :");
    // to_ is the existing old Tool at 9 bytes, from_ the incoming new Tool at 15 bytes.
    EXPECT_EQ(Text(dialog, "to_size"), "9.0 bytes");
    EXPECT_EQ(Text(dialog, "from_size"), "15.0 bytes");
    EXPECT_EQ(Text(dialog, "with"), "With");
    // Frames are fixed layout coordinates; the values column starts at x 90, which the label check
    // in a later test relies on.
    EXPECT_EQ(dialog->FindView("to_image")->Frame(), BRect(0, 65, 31, 96));
    EXPECT_EQ(dialog->FindView("from_image")->Frame(), BRect(0, 170, 31, 201));
    EXPECT_EQ(dialog->FindView("to_creation")->Frame(), BRect(90, 35, 245, 50));
    EXPECT_EQ(dialog->FindView("from_modified")->Frame().Width(), 220);
    EXPECT_EQ(dialog->FindView("future_collisions")->Frame().top, 235);

    // The box toggled on and off again leaves apply-to-all off.
    auto* box = dynamic_cast<BCheckBox*>(dialog->FindView("future_collisions"));
    ASSERT_NE(box, nullptr);
    // Setting the value and running the widget callback stands in for a click; Drain runs what the
    // callbacks queued, so the box is back off before the key is posted.
    static_cast<Fl_Check_Button*>(box->Widget())->value(1);
    box->Widget()->do_callback();
    static_cast<Fl_Check_Button*>(box->Widget())->value(0);
    box->Widget()->do_callback();
    MainThread::Drain();

    BMessage key(B_KEY_DOWN);
    key.AddInt32("modifiers", 0);
    key.AddInt32("key", 0);
    key.AddString("bytes", "r");
    // A key press of r chooses Replace.
    dialog->PostMessage(key);
    ASSERT_TRUE(Pump([&] { return asker.fDone.load(); }));
    EXPECT_EQ(asker.fAnswer.load(), 1);
    EXPECT_FALSE(asker.fApplyToAll.load());
    asker.Kill();
}

TEST_F(ReplaceAlertTest, AStopRequestClosesTheDialog)
{
    if (!MainThread::Init())
        GTEST_SKIP() << "no display";
    Asker asker(fNew / "Tool", fOld / "Folder", false);
    asker.Go("install", nullptr, 10);
    BWindow* dialog = nullptr;
    ASSERT_TRUE(Pump([&] { return (dialog = Dialog()) != nullptr; }));
    // Built with false, the dialog has no apply-to-all box, and the existing Folder shows its
    // kind.
    EXPECT_EQ(dialog->FindView("future_collisions"), nullptr);
    EXPECT_EQ(Text(dialog, "to_kind"), "Folder");
    // Kill runs on its own thread while this one keeps pumping events, so the dialog can close
    // while Kill is under way; the answer -1 marks the stop.
    std::thread stopper([&] { asker.Kill(); });
    ASSERT_TRUE(Pump([&] { return Dialog() == nullptr; }));
    stopper.join();
    EXPECT_EQ(asker.fAnswer.load(), -1);
}

TEST_F(ReplaceAlertTest, TheApplyToAllBoxTicksByClickOnBoxOrLabelAndBySpace)
{
    if (!MainThread::Init())
        GTEST_SKIP() << "no display";
    Asker asker(fNew / "Tool", fOld / "Tool", true);
    asker.Go("install", nullptr, 10);
    BWindow* dialog = nullptr;
    ASSERT_TRUE(Pump([&] { return (dialog = Dialog()) != nullptr; }));
    // Settle lets the window finish showing before views are measured or clicked.
    guitest::Settle();
    auto* box = dynamic_cast<BCheckBox*>(dialog->FindView("future_collisions"));
    ASSERT_NE(box, nullptr);
    // Every row label is shown whole ("Modified :" is the longest).
    for (const char* name : {"to_modified_label", "from_modified_label", "to_creation_label"}) {
        auto* label = dynamic_cast<BStringView*>(dialog->FindView(name));
        ASSERT_NE(label, nullptr);
        EXPECT_LE(label->StringWidth(label->Text()), label->Frame().Width()) << name;
        // The row values start at x 90, so every label must end left of that.
        EXPECT_LT(label->Frame().right, 90) << name;
    }

    // Clicking at x 6 hits the box, at half the widget's width its label; each click toggles the
    // value.
    ClickView(box, 6); // the box itself
    guitest::Settle();
    EXPECT_EQ(box->Value(), B_CONTROL_ON);
    ClickView(box, box->Widget()->w() / 2); // its label
    guitest::Settle();
    EXPECT_EQ(box->Value(), B_CONTROL_OFF);

    // Tab reaches the box; Space ticks it.
    for (int i = 0; i < 12 && Fl::focus() != box->Widget(); i++)
        PressKey(dialog, FL_Tab, "\t");
    // Tab is pressed at most twelve times to reach the box; the assert fails if it never gets
    // focus.
    ASSERT_EQ(Fl::focus(), box->Widget());
    PressKey(dialog, ' ', " ");
    guitest::Settle();
    EXPECT_EQ(box->Value(), B_CONTROL_ON);
    // From the box Tab walks the buttons left to right; the title is the program's.
    std::vector<std::string> walked;
    for (int i = 0; i < 2; i++) {
        PressKey(dialog, FL_Tab, "\t");
        BView* focus = dialog->CurrentFocus();
        walked.push_back(focus != nullptr ? focus->Name() : "<none>");
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"dont_replace", "replace"}));
    // The window is found by its name ReplaceAlert, but its shown title is the program's.
    EXPECT_EQ(std::string(dialog->Title()), LibWindow::ProgramTitle());

    ClickView(dialog->FindView("replace"));
    ASSERT_TRUE(Pump([&] { return asker.fDone.load(); }));
    EXPECT_EQ(asker.fAnswer.load(), 1);
    // Replace clicked after Space ticked the box gives answer 1 with apply-to-all on.
    EXPECT_TRUE(asker.fApplyToAll.load());
    asker.Kill();
}

TEST_F(ReplaceAlertTest, TheWarningSignIsAYellowTriangleWithABlackMarkOnAGreyStripe)
{
    if (!MainThread::Init())
        GTEST_SKIP() << "no display";
    Asker asker(fNew / "Tool", fOld / "Tool", false);
    asker.Go("install", nullptr, 10);
    BWindow* dialog = nullptr;
    ASSERT_TRUE(Pump([&] { return (dialog = Dialog()) != nullptr; }));
    Settle();
    guitest::WindowPixels pixels(dialog);
    auto is = [](int red, int green, int blue) {
        return [=](guitest::Pixel p) { return p.red == red && p.green == green && p.blue == blue; };
    };
    auto dark = [](guitest::Pixel p) { return p.red < 100 && p.green < 100 && p.blue < 100; };
    // The sign's square starts at (18, 6) and is 32 wide; the stripe is 30 wide.
    int x = Scaled(18), y = Scaled(6), s = Scaled(32);
    // Scaled maps the unscaled layout to the display's scale; with s = 32 unscaled, yellow must
    // cover more than 256 and fewer than 512 of the 1024 pixels, as a triangle fills about half
    // its square less its outline and mark.
    int yellow = pixels.Count(x, y, s, s, is(255, 203, 0));
    EXPECT_GT(yellow, s * s / 4);
    EXPECT_LT(yellow, s * s / 2);
    // Its top corners lie outside the triangle: stripe grey at the left, panel at the right.
    EXPECT_TRUE(is(184, 184, 184)(pixels.At(x + 1, y + 1)));
    EXPECT_FALSE(is(255, 203, 0)(pixels.At(x + s - 2, y + 1)));
    // The outline runs along the bottom edge; the mark stands in the middle.
    EXPECT_GT(pixels.Count(x, y + s - 2, s, 2, dark), s * 3 / 4);
    // A band 6 wide through the middle, from a third of the way down, must hold dark mark pixels,
    // while a patch left of the mark inside the triangle holds none.
    EXPECT_GT(pixels.Count(x + s / 2 - Scaled(3), y + s / 3, Scaled(6), s / 2, dark), 8);
    EXPECT_EQ(pixels.Count(x + Scaled(8), y + Scaled(20), Scaled(4), Scaled(6), dark), 0);
    // Below the square, a block 30 wide and 40 high is all stripe grey.
    EXPECT_EQ(pixels.Count(0, y + s + Scaled(4), Scaled(30), Scaled(40), is(184, 184, 184)),
              Scaled(30) * Scaled(40));
    BMessage key(B_KEY_DOWN);
    key.AddInt32("modifiers", 0);
    key.AddInt32("key", 0);
    key.AddString("bytes", "d");
    // A key press of d chooses Don't Replace, answer 0.
    dialog->PostMessage(key);
    ASSERT_TRUE(Pump([&] { return asker.fDone.load(); }));
    EXPECT_EQ(asker.fAnswer.load(), 0);
    asker.Kill();
}
