// Pictures of the installer as a user meets it, with the example package: taken only when
// VELQUOR_SCREENSHOT_DIR names a folder (scripts/screenshots runs this at 1x and 2x).

#include "WindowTestSupport.h"

#include "Alert.h"
#include "FilePanel.h"
#include "FltkAlertPresenter.h"
#include "HelpManager.h"
#include "LibFilePanel.h"
#include "LibPath.h"
#include "LibThread.h"
#include "Path.h"
#include "ProcessFacts.h"
#include "ReplaceAlert.h"

#include <FL/Fl_Double_Window.H>

#include <atomic>
#include <thread>

// Last: the X11 headers it brings define names that other headers use.
#include "Screenshot.h"

using namespace wintest;

namespace
{

// The alert dialog on screen (a toolkit window of no BWindow), or null.
Fl_Window* AlertOnScreen()
{
    for (Fl_Window* window = Fl::first_window(); window != nullptr;
         window = Fl::next_window(window)) {
        if (BWindow::FromFlWindow(window) == nullptr && window->shown())
            return window;
    }
    return nullptr;
}

BWindow* WindowTitled(const char* title)
{
    for (BWindow* window : BWindow::Windows()) {
        // A dialog is found by its title or by its own name.
        if (!window->IsQuitting() &&
            (std::string(window->Title()) == title || std::string(window->Name()) == title))
            return window;
    }
    return nullptr;
}

// Asks the replace question from a worker, as the engine does.
class Asker : public LibThread
{
public:
    Asker(std::string incoming, std::string existing)
        : fIncoming(std::move(incoming)), fExisting(std::move(existing))
    {
    }
    int32 Action() override
    {
        ReplaceAlert alert{BPath(fIncoming.c_str()), BPath(fExisting.c_str()), true};
        alert.Go();
        return 0;
    }
    std::string fIncoming, fExisting;
};

} // namespace

TEST(Screenshots, TheInstallerAsTheUserMeetsIt)
{
    if (!guitest::TakingScreenshots())
        GTEST_SKIP() << "VELQUOR_SCREENSHOT_DIR names no folder";
    if (!MainThread::Init())
        GTEST_SKIP() << "no display";
    std::string installer = scratch::BuildDir() + "/examples/ExampleInstaller";
    ASSERT_TRUE(fs::exists(installer)) << installer;
    FltkAlertPresenter presenter;
    ScopedAlertPresenter scoped(&presenter);
    SetExecutablePathOverride(installer);
    scratch::Dir destination("destination");
    {
        TestApp app;
        auto* window = new InstallerWin(installer.c_str());
        app.fWindow = window;
        window->Run();
        ASSERT_TRUE(window->LoadResources());
        window->SetPosition(LibWindow::kCenter, nullptr);
        entry_ref ref;
        ASSERT_TRUE(LibGetEntryRef(destination.Path().c_str(), ref));
        window->Engine().SetDestination(ref);
        window->SetDestinationPath();
        window->Show();
        Settle();
        EXPECT_TRUE(guitest::Shot(window->FlWindow(), "licence"));

        Click(window, "button"); // Agree
        Settle();
        EXPECT_TRUE(guitest::Shot(window->FlWindow(), "installation"));

        window->OpenFolderPanel();
        Settle();
        EXPECT_TRUE(guitest::Shot(window->FilePanel()->Window(), "folder-chooser"));
        window->FilePanel()->Hide();
        Settle();

        // The help topic of the folder button.
        HelpManager help;
        help.SetSignature("application/x-vnd.Harlune.Velq");
        BMessage request(kHelpRequestMessage);
        request.AddString("window", "InstallerWin");
        for (const char* view : {"folder", "install_box", "bgview"})
            request.AddString("view", view);
        help.MessageReceived(&request);
        ASSERT_TRUE(Pump([] { return WindowTitled("Help") != nullptr; }, 10));
        EXPECT_TRUE(guitest::Shot(WindowTitled("Help")->FlWindow(), "help"));
        help.CloseWindow();
        Settle();

        // An alert with a long text, from a worker.
        std::string text = "The installation could not reach the update server at "
                           "https://downloads.example.invalid/products/example/releases/"
                           "1.0/updates/manifest-for-this-machine.json. ";
        for (int i = 0; i < 6; i++)
            text += "Everything else was installed and works without the update. ";
        text += "Write to support.department.of.the.product@example.invalid for help.";
        std::thread worker([&] {
            BAlert alert("Notice", text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
                         B_WARNING_ALERT);
            alert.Go();
        });
        ASSERT_TRUE(Pump([] { return AlertOnScreen() != nullptr; }, 10));
        EXPECT_TRUE(guitest::Shot(AlertOnScreen(), "long-alert"));
        presenter.CloseAll();
        worker.join();

        // The replace dialog.
        scratch::WriteFile(destination / "old/Example", "old\n");
        scratch::WriteFile(destination / "new/Example", "new version\n");
        Asker asker(destination / "new/Example", destination / "old/Example");
        asker.Go("install", nullptr, 10);
        ASSERT_TRUE(Pump([] { return WindowTitled("ReplaceAlert") != nullptr; }, 10));
        EXPECT_TRUE(guitest::Shot(WindowTitled("ReplaceAlert")->FlWindow(), "replace"));
        asker.Kill();
        Settle();

        // The installation runs (here its first check stops on the scratch system's
        // missing libraries; the window reads as while running).
        Click(window, "button"); // Install
        ASSERT_TRUE(Pump([] { return AlertOnScreen() != nullptr; }, 30));
        EXPECT_TRUE(guitest::Shot(window->FlWindow(), "running"));
        presenter.CloseAll();
        window->Engine().Kill();
        Settle();

        // The completion text, as the finished installation shows it.
        std::string done = window->Engine().GetString(config::kCompleteComments);
        std::thread finisher([&] {
            BAlert alert("", done.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
            alert.Go();
        });
        ASSERT_TRUE(Pump([] { return AlertOnScreen() != nullptr; }, 10));
        EXPECT_TRUE(guitest::Shot(AlertOnScreen(), "completion"));
        presenter.CloseAll();
        finisher.join();
        Settle();
    }
    SetExecutablePathOverride("");
}
