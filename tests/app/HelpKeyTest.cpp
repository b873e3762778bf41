// Shift-F1 over a view of the running installer window opens the help window on that
// view's page; closing the help window and pressing the keys again shows it again.

#include "AppDefs.h"
#include "GuiPump.h"
#include "GuiScale.h"
#include "HelpManager.h"
#include "HelpWindow.h"
#include "InstallApp.h"
#include "InstallerWin.h"
#include "LibTextView.h"
#include "MainThread.h"
#include "ProcessFacts.h"
#include "Scratch.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace
{

using guitest::Pump;

// Moves the pointer over the middle of a view and presses Shift-F1 in its window.
void PressHelpKeysOver(BWindow* window, BView* view)
{
    BPoint middle((view->Bounds().left + view->Bounds().right) / 2,
                  (view->Bounds().top + view->Bounds().bottom) / 2);
    BPoint inWindow = view->ConvertToWindow(middle);
    Fl::e_x = Scaled(inWindow.x);
    Fl::e_y = Scaled(inWindow.y);
    window->FlWindow()->handle(FL_MOVE);
    Fl::e_keysym = FL_F + 1;
    Fl::e_state = FL_SHIFT;
    Fl::e_text = const_cast<char*>("");
    Fl::e_length = 0;
    Fl::handle(FL_KEYDOWN, window->FlWindow());
    Fl::e_state = 0;
}

std::string ShownPage(HelpManager& help)
{
    HelpWindow* window = help.Window();
    if (window == nullptr || window->IsHidden() || window->HelpPane() == nullptr)
        return std::string();
    return window->HelpPane()->Text();
}

} // namespace

TEST(HelpKey, ShiftF1OverTheFolderButtonOpensItsPageAgainAfterClosing)
{
    if (scratch::BuildDir().empty())
        GTEST_SKIP() << "run under CTest, which names the build folder";
    if (!MainThread::Init())
        GTEST_SKIP() << "no display";
    std::string example = scratch::BuildDir() + "/examples/ExampleInstaller";
    if (!fs::exists(example))
        GTEST_SKIP() << "the example installer is not built";

    // A copy of the example installer stands in for the running program.
    scratch::Dir work("helpkey");
    std::string installer = work / "ExampleInstaller";
    fs::copy_file(example, installer);
    SetExecutablePathOverride(installer.c_str());
    {
        auto app = std::make_unique<InstallApp>(installer.c_str());
        app->ReadyToRun();
        InstallerWin* window = app->Window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Pump([&] { return !window->IsHidden(); }));
        BView* folder = window->FindView("folder");
        ASSERT_NE(folder, nullptr);
        // Agree leads to the installation page, where the folder button is.
        window->PostMessage(BMessage(1000));
        ASSERT_TRUE(Pump([&] { return !folder->IsHidden(); }));

        PressHelpKeysOver(window, folder);
        ASSERT_TRUE(Pump([&] { return !ShownPage(app->Help()).empty(); }))
            << "no help window appeared";
        EXPECT_NE(ShownPage(app->Help()).find("The folder button opens a folder chooser"),
                  std::string::npos)
            << ShownPage(app->Help());

        // The close box only hides the help window; the keys show it again.
        HelpWindow* help = app->Help().Window();
        help->PostMessage(B_QUIT_REQUESTED);
        ASSERT_TRUE(Pump([&] { return help->IsHidden(); }));
        PressHelpKeysOver(window, folder);
        ASSERT_TRUE(Pump([&] { return !help->IsHidden(); }));
        EXPECT_NE(ShownPage(app->Help()).find("folder chooser"), std::string::npos);

        app->Help().CloseWindow();
        window->Engine().Kill();
        Pump([] { return false; }, 0.1);
    }
    SetExecutablePathOverride("");
}
