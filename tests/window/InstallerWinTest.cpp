// The installer window driven as a user drives it: its buttons, lists, volume and folder
// choices, a real installation from a package written into a copy of the installer, the
// replace dialog and stopping.

#include "WindowTestSupport.h"

#include "Alert.h"
#include "AppDefs.h"
#include "BackgroundView.h"
#include "Bitmap.h"
#include "Box.h"
#include "CheckBox.h"
#include "FltkAlertPresenter.h"
#include "InstallImage.h"
#include "LibFileInfo.h"
#include "LibFilePanel.h"
#include "LibMenuField.h"
#include "LibPath.h"
#include "LibPictureButton.h"
#include "LibString.h"
#include "LibStringView.h"
#include "LibVolumeMenu.h"
#include "ListView.h"
#include "NodeMonitor.h"
#include "ProcessFacts.h"
#include "ReplaceAlertPrompt.h"
#include "ReplacePrompt.h"
#include "ScriptedAlertPresenter.h"
#include "StopContext.h"
#include "StringView.h"
#include "TextView.h"
#include "Volume.h"
#include "VolumeRoster.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>
// Last: the X11 headers it brings define names that other headers use.
#include "WindowProperties.h"

using namespace wintest;

namespace
{

// Takes a picture of the screen when VELQUOR_SCREENSHOT_DIR names a folder.
void Shot(BWindow* window, const char* name)
{
    // Does nothing unless the variable names a non-empty folder.
    const char* folder = getenv("VELQUOR_SCREENSHOT_DIR");
    if (folder == nullptr || *folder == '\0')
        return;
    window->Show();
    Settle();
    // Shown, settled and flushed, so that the window is drawn on screen before the picture is
    // taken.
    Fl::flush();
    Settle();
    // Pictures the whole root window with the import command; a non-zero exit fails the test and
    // prints the command.
    std::string command = std::string("import -window root '") + folder + "/" + name + ".png'";
    EXPECT_EQ(system(command.c_str()), 0) << command;
}

// A replace prompt that waits until the worker is stopped.
class BlockingPrompt : public ReplacePrompt
{
public:
    // Marks itself asked, registers a waker on the stop context, then blocks until that waker has
    // run; only a stop of the run ends the wait. The waker is cleared before a default
    // ReplaceAnswer is returned, so a later stop does not touch this prompt.
    ReplaceAnswer Ask(const char*, const char*, bool, StopContext* stop) override
    {
        std::unique_lock<std::mutex> lock(fLock);
        fAsked = true;
        // The waker takes fLock itself, so the lock is not held while it is registered.
        lock.unlock();
        if (stop != nullptr)
            stop->SetWaker([this] {
                std::lock_guard<std::mutex> guard(fLock);
                fWoken = true;
                fChanged.notify_all();
            });
        lock.lock();
        // The predicate makes spurious wake-ups wait again; fAsked stays true afterwards, so Asked
        // keeps reporting that the prompt was reached.
        fChanged.wait(lock, [this] { return fWoken; });
        lock.unlock();
        if (stop != nullptr)
            stop->ClearWaker();
        return {};
    }
    bool Asked()
    {
        std::lock_guard<std::mutex> guard(fLock);
        return fAsked;
    }

private:
    std::mutex fLock;
    std::condition_variable fChanged;
    bool fAsked = false;
    bool fWoken = false;
};

// Skips windows that are already quitting, so a dialog on its way out is not found; returns the
// first match, or null when none matches.
BWindow* FindWindowTitled(const char* title)
{
    for (BWindow* window : BWindow::Windows()) {
        // A dialog is found by its title or by its own name.
        if (!window->IsQuitting() &&
            (std::string(window->Title()) == title || std::string(window->Name()) == title))
            return window;
    }
    return nullptr;
}

// Each test writes three source files, starts a TestApp and builds packages from those files in
// fWork with the Package helper. Open points the program's idea of its own executable at the built
// installer, makes an InstallerWin, runs it and loads its resources. fAlerts answers every alert
// from a queue and records it, through fScope, for the whole test.
class InstallerWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (scratch::BuildDir().empty())
            GTEST_SKIP() << "run under CTest, which names the build folder";
        if (!MainThread::Init())
            GTEST_SKIP() << "no display";
        // The stub is the installer that packages are written into; without it no test can build
        // one.
        ASSERT_TRUE(fs::exists(StubPath())) << StubPath();
        scratch::WriteFile(fSources / "Tool", "#!/bin/sh\necho new tool\n");
        scratch::WriteFile(fSources / "Docs/Guide/intro.txt", "Read me.\n");
        scratch::WriteFile(fSources / "Extra.txt", "new extra\n");
        fApp = std::make_unique<TestApp>();
        Settle();
    }

    void TearDown() override
    {
        if (fApp != nullptr) {
            // The window's run is killed before the application goes, so no installation work is
            // left going while it is freed.
            if (fApp->fWindow != nullptr)
                fApp->fWindow->Engine().Kill();
            Settle();
            fApp.reset();
        }
        // Reset even when SetUp skipped, so a prompt or path set by one test does not reach the
        // next.
        SetReplacePrompt(nullptr);
        SetExecutablePathOverride("");
    }

    // The usual package: Tool (both types), Docs (Standard), Extra.txt (no type).
    Package Standard(const char* license = "Use it well.")
    {
        Package package(fWork.Path());
        package.Config().ReplaceString(config::kLicense, license);
        package.Config().AddInt32(config::kDeinstallerSize, 100);
        // Tool and Docs get type metadata and Extra.txt none; the recorded sizes 1000, 2000 and
        // 4000 and the deinstaller's 100 are what the sizing test adds up.
        BMessage minimum = Meta("False"), optional = Meta("True");
        package.AddItem(fSources / "Tool", 1000, &minimum);
        package.AddItem(fSources / "Docs", 2000, &optional);
        package.AddItem(fSources / "Extra.txt", 4000, nullptr);
        return package;
    }

    // Tool replaces the user's file, then the run waits in Extra.txt's prompt and is
    // stopped there: the stop is confirmed and "Undo the changes made so far?" answered
    // with undoAnswer (0 "Keep", 1 "Undo"). The alerts shown from the stop on.
    std::vector<RecordedAlert> StopInTheSecondItem(int32 undoAnswer)
    {
        // Old copies in the home folder give both items something to replace: Tool by its Replace
        // rule, Extra.txt by its Prompt rule, which blocks in BlockingPrompt.
        scratch::WriteFile(scratch::Home() + "/Tool", "old tool\n");
        scratch::WriteFile(scratch::Home() + "/Extra.txt", "old extra\n");
        Package package(fWork.Path());
        package.Config().AddBool(config::kOptSaveReplaced, true);
        BMessage replace = Meta("False", "User", "Replace");
        package.AddItem(fSources / "Tool", 100, &replace);
        BMessage prompt = Meta("False", "User", "Prompt");
        package.AddItem(fSources / "Extra.txt", 100, &prompt);
        BlockingPrompt blocking;
        SetReplacePrompt(&blocking);
        InstallerWin* window = Open(package.Build());
        UseDestination(window, fDestination.Path());
        // The first click is Agree, the second Install.
        Click(window, "button");
        Settle();
        Click(window, "button");
        EXPECT_TRUE(Pump([&] { return blocking.Asked(); }));
        Settle();
        // Tool is already replaced when the run waits, so there is a change to keep or undo.
        EXPECT_EQ(scratch::ReadFile(scratch::Home() + "/Tool"), "#!/bin/sh\necho new tool\n");
        fAlerts.Clear();
        fAlerts.QueueAnswer(1);          // "Stop" when asked to confirm
        fAlerts.QueueAnswer(0);          // the stop alert's "OK"
        fAlerts.QueueAnswer(undoAnswer); // "Keep" or "Undo"
        Click(window, "button");         // "Stop"
        // Three alerts are expected: the confirmation, the stop notice and the question about
        // undoing.
        EXPECT_TRUE(Pump([&] { return fAlerts.CountAlerts() >= 3; }));
        // Cleared before returning, since blocking lives on this function's stack.
        SetReplacePrompt(nullptr);
        return fAlerts.Alerts();
    }

    // With load false the test calls LoadResources itself, to check what it returns.
    InstallerWin* Open(const std::string& installer, bool load = true)
    {
        SetExecutablePathOverride(installer);
        auto* window = new InstallerWin(installer.c_str());
        fApp->fWindow = window;
        window->Run();
        if (load) {
            EXPECT_TRUE(window->LoadResources());
        }
        Settle();
        return window;
    }

    // Resolves the path to an entry_ref, gives it to the engine, then has the window refresh its
    // destination display. A path that cannot be resolved fails the test and returns from this
    // helper only.
    void UseDestination(InstallerWin* window, const std::string& path)
    {
        entry_ref ref;
        ASSERT_TRUE(LibGetEntryRef(path.c_str(), ref));
        window->Engine().SetDestination(ref);
        window->SetDestinationPath();
    }

    static std::vector<int32> Selected(InstallerWin* window)
    {
        auto* list = ViewOf<BListView>(window, "custom_list");
        std::vector<int32> selected;
        for (int32 i = 0; i < list->CountItems(); i++) {
            if (list->IsItemSelected(i))
                selected.push_back(i);
        }
        return selected;
    }

    static std::string Text(BWindow* window, const char* name)
    {
        auto* view = ViewOf<BStringView>(window, name);
        // A missing view reads as "<missing>", so comparisons fail instead of dereferencing null.
        return view != nullptr ? view->Text() : "<missing>";
    }

    ScriptedAlertPresenter fAlerts;
    ScopedAlertPresenter fScope{&fAlerts};
    scratch::Dir fSources{"sources"};
    scratch::Dir fWork{"work"};
    scratch::Dir fDestination{"destination"};
    std::unique_ptr<TestApp> fApp;
};

} // namespace

namespace
{

// The size text the window shows for the engine's figure of a selection (the figure the
// disk check measures the volume against).
std::string FigureFor(InstallerWin* window, const std::vector<bool>& selected)
{
    LibString text;
    // Built with the same conversion the window shows, from the engine's figure, so the strings
    // compare equal only if the window shows that figure.
    LibConvertBytes(long(window->Engine().RequiredBytes(selected)), text, 1);
    return text.String();
}

} // namespace

TEST_F(InstallerWindow, TitleIsTheInstallersFileName)
{
    // Build("Setup") names the installer file; the title follows the file while the window's own
    // name stays "InstallerWin". Resources are not loaded.
    std::string installer = Standard().Build("Setup");
    InstallerWin* window = Open(installer, false);
    EXPECT_STREQ(window->Title(), "Setup");
    EXPECT_STREQ(window->Name(), "InstallerWin");
    // No Command-W shortcut is offered.
    EXPECT_FALSE(window->HasShortcut('w', B_COMMAND_KEY));
    EXPECT_EQ(InstallerTitle(nullptr).empty(), false);
}

TEST_F(InstallerWindow, BuildsTheNamedViewsAtTheirPlaces)
{
    InstallerWin* window = Open(Standard().Build());
    BView* folder = window->FindView("folder");
    ASSERT_NE(folder, nullptr);
    std::vector<std::string> path;
    // Climbs from the folder button through each parent to the top view.
    for (BView* view = folder; view != nullptr; view = view->Parent())
        path.push_back(view->Name());
    EXPECT_EQ(path, (std::vector<std::string>{"folder", "install_box", "bgview"}));
    EXPECT_EQ(window->Bounds(), BRect(0, 0, 455, 257));
    // Frames are in each parent's coordinates: the folder button's 10, 175 is inside install_box,
    // which is inside bgview.
    EXPECT_EQ(window->FindView("InstallImage")->Frame(), BRect(10, 16, 160, 216));
    EXPECT_EQ(window->FindView("license_box")->Frame(), BRect(165, 10, 445, 216));
    EXPECT_EQ(window->FindView("install_box")->Frame(), BRect(165, 10, 445, 216));
    EXPECT_EQ(window->FindView("license_text")->Frame(), BRect(2, 2, 247, 183));
    EXPECT_EQ(window->FindView("install_type")->Frame(), BRect(2, 2, 72, 109));
    EXPECT_EQ(window->FindView("file_label")->Frame(), BRect(102, 15, 152, 30));
    EXPECT_EQ(window->FindView("volume")->Frame(), BRect(10, 146, 200, 171));
    EXPECT_EQ(folder->Frame(), BRect(10, 175, 33, 198));
    EXPECT_EQ(window->FindView("destination")->Frame(), BRect(35, 180, 275, 195));
    EXPECT_EQ(window->FindView("inst_box")->Frame(), BRect(10, 225, 350, 250));
    EXPECT_EQ(window->FindView("button")->Frame(), BRect(360, 223, 440, 243));
    EXPECT_EQ(window->DefaultButton(), window->FindView("button"));
    EXPECT_STREQ(ViewOf<LibPictureButton>(window, "folder")->TipText(),
                 "Change destination folder");
    // Shift-F1 names the view and its parents.
    BMessage help = window->HelpRequest(folder);
    EXPECT_EQ(help.GetString("window"), "InstallerWin");
    EXPECT_EQ(help.GetString("view", 2, ""), "bgview");
}

TEST_F(InstallerWindow, OpensOnTheLicenceAndAgreeShowsTheInstallationPage)
{
    InstallerWin* window = Open(Standard().Build());
    // A package with a licence opens on the licence page, whose main button reads Agree.
    EXPECT_EQ(window->Stage(), InstallerWin::InstallStage::kLicense);
    EXPECT_STREQ(ViewOf<BButton>(window, "button")->Label(), "Agree");
    EXPECT_EQ(Text(window, "instruction"), "Read license and select Agree button");
    EXPECT_FALSE(window->FindView("license_box")->IsHidden());
    EXPECT_TRUE(window->FindView("install_box")->IsHidden());
    EXPECT_STREQ(ViewOf<BTextView>(window, "license_text")->Text(), "Use it well.");
    Shot(window, "licence");

    Click(window, "button");
    Settle();
    EXPECT_EQ(window->Stage(), InstallerWin::InstallStage::kDestination);
    EXPECT_STREQ(ViewOf<BButton>(window, "button")->Label(), "Install");
    EXPECT_EQ(Text(window, "instruction"), "Select destination folder and press Install");
    EXPECT_TRUE(window->FindView("license_box")->IsHidden());
    EXPECT_FALSE(window->FindView("install_box")->IsHidden());
    Shot(window, "installation");
}

TEST_F(InstallerWindow, AnEmptyLicenceOpensOnTheInstallationPage)
{
    // With an empty licence there is nothing to agree to, so the window starts on the destination
    // page.
    InstallerWin* window = Open(Standard("").Build());
    EXPECT_EQ(window->Stage(), InstallerWin::InstallStage::kDestination);
    EXPECT_STREQ(ViewOf<BButton>(window, "button")->Label(), "Install");
    EXPECT_FALSE(window->FindView("install_box")->IsHidden());
}

TEST_F(InstallerWindow, InstallTypesSelectTheirItemsAndTheSizeFollows)
{
    InstallerWin* window = Open(Standard().Build());
    auto* types = ViewOf<BListView>(window, "install_type");
    auto* items = ViewOf<BListView>(window, "custom_list");
    auto* button = ViewOf<BButton>(window, "button");
    // Opening selects the first type, Standard, which holds Tool and Docs, rows 0 and 1;
    // Extra.txt, in no type, stays unselected.
    EXPECT_EQ(Selected(window), (std::vector<int32>{0, 1}));
    // The figure the disk check measures the volume against: at least the items and the
    // deinstaller, and more for the run's journal, log and records.
    EXPECT_EQ(Text(window, "install_size"), FigureFor(window, {true, true, false}));
    // More than 1000 + 2000 + 100 = 3100 bytes: the two items and the deinstaller, with the run's
    // other files on top.
    EXPECT_GT(window->Engine().RequiredBytes({true, true, false}), 1000 + 2000 + 100);
    EXPECT_TRUE(button->IsEnabled());

    // The second type holds Tool alone.
    types->Select(1);
    Settle();
    EXPECT_EQ(Selected(window), (std::vector<int32>{0}));
    EXPECT_EQ(Text(window, "install_size"), FigureFor(window, {true, false, false}));

    // An item chosen by hand is added; the type list keeps its type.
    items->Select(2, true);
    Settle();
    EXPECT_EQ(Selected(window), (std::vector<int32>{0, 2}));
    EXPECT_EQ(Text(window, "install_size"), FigureFor(window, {true, false, true}));
    // Adding Extra.txt raises the figure by more than its recorded 4000 bytes.
    EXPECT_GT(window->Engine().RequiredBytes({true, false, true}),
              window->Engine().RequiredBytes({true, false, false}) + 4000);
    EXPECT_EQ(types->CurrentSelection(), 1);

    // Choosing the type again drops the hand-picked item.
    types->Select(0);
    Settle();
    types->Select(1);
    Settle();
    EXPECT_EQ(Selected(window), (std::vector<int32>{0}));

    items->DeselectAll();
    Settle();
    EXPECT_EQ(Text(window, "install_size"), FigureFor(window, {false, false, false}));
    // With nothing selected there is nothing to install, so the main button is disabled.
    EXPECT_FALSE(button->IsEnabled());

    // A cleared type list falls back to "Standard".
    types->DeselectAll();
    Settle();
    EXPECT_EQ(types->CurrentSelection(), 0);
    EXPECT_EQ(Selected(window), (std::vector<int32>{0, 1}));
    EXPECT_TRUE(button->IsEnabled());
}

TEST_F(InstallerWindow, ClickingAnItemSelectsItAndShiftClickAddsIt)
{
    InstallerWin* window = Open(Standard().Build());
    window->Show();
    Click(window, "button");
    Settle();
    auto* items = ViewOf<BListView>(window, "custom_list");
    Fl_Widget* widget = items->Widget();
    // Rows are taken as 18 pixels high before scaling, and each click lands 5 pixels into its row.
    // The push and release go straight to the list widget with the given modifier state and button
    // 1; the state is cleared afterwards so that a Shift does not reach later events.
    auto clickRow = [&](int row, int state) {
        Fl::e_x = widget->x() + Scaled(20);
        Fl::e_y = widget->y() + Scaled(row * 18.0f + 5);
        Fl::e_state = state;
        Fl::e_keysym = FL_Button + 1;
        widget->handle(FL_PUSH);
        widget->handle(FL_RELEASE);
        Fl::e_state = 0;
        Settle();
    };
    clickRow(2, 0);
    EXPECT_EQ(Selected(window), (std::vector<int32>{2}));
    // Shift adds the clicked row to the selection instead of replacing it.
    clickRow(0, FL_SHIFT);
    EXPECT_EQ(Selected(window), (std::vector<int32>{0, 2}));
    EXPECT_EQ(Text(window, "install_size"), FigureFor(window, {true, false, true}));
}

TEST_F(InstallerWindow, AFolderHoldingTheInstallationFolderIsAskedAbout)
{
    // Sample is the folder the package installs into, as Sample/Tool in later runs shows, so
    // choosing fDestination hits an existing installation folder.
    fs::create_directories(fDestination / "Sample");
    InstallerWin* window = Open(Standard().Build());
    Click(window, "button");
    Settle();
    // Kept to check that cancelling leaves the destination as it was.
    entry_ref before = window->Engine().Destination();

    auto* folder = ViewOf<LibPictureButton>(window, "folder");
    folder->Invoke();
    Settle();
    LibFilePanel* panel = window->FilePanel();
    EXPECT_TRUE(panel->IsShowing());
    std::string parent = fs::path(fDestination.Path()).parent_path();
    std::string leaf = fs::path(fDestination.Path()).filename();
    panel->SetPanelDirectory(parent.c_str());
    ASSERT_TRUE(panel->SelectEntry(leaf.c_str()));

    fAlerts.Clear();
    // Answer 0 is Cancel: the destination stays and the panel stays open.
    fAlerts.QueueAnswer(0);
    panel->Open();
    Settle();
    ASSERT_EQ(fAlerts.CountAlerts(), 1);
    EXPECT_EQ(fAlerts.LastAlert().text, "The folder 'Sample' already exists in the destination "
                                        "folder.\nDo you wish to replace?");
    EXPECT_EQ(fAlerts.LastAlert().buttons, (std::vector<std::string>{"Cancel", "Replace"}));
    EXPECT_EQ(window->Engine().Destination(), before);
    EXPECT_TRUE(panel->IsShowing());

    // Answer 1 is Replace: the destination is taken and the panel closes.
    fAlerts.QueueAnswer(1);
    panel->Open();
    Settle();
    EXPECT_EQ(window->Engine().DestinationPath(), fDestination.Path());
    EXPECT_FALSE(panel->IsShowing());
    // FullText is the whole path; the displayed Text may be shortened to fit.
    std::string shown = ViewOf<LibStringView>(window, "destination")->FullText();
    EXPECT_EQ(shown, fDestination.Path());
}

TEST_F(InstallerWindow, AgreeAndVolumeChoiceInformAboutAnExistingInstallationFolder)
{
    InstallerWin* window = Open(Standard().Build());
    std::string home = window->Engine().DestinationPath();
    ASSERT_FALSE(home.empty());
    // Made in the default destination, so Agree finds it: the alert only informs, with OK alone,
    // and the page still advances.
    fs::create_directories(home + "/Sample");
    fAlerts.Clear();
    Click(window, "button");
    Settle();
    ASSERT_EQ(fAlerts.CountAlerts(), 1);
    EXPECT_EQ(fAlerts.LastAlert().text,
              "The folder 'Sample' already exists in the destination folder.");
    EXPECT_EQ(fAlerts.LastAlert().buttons, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(window->Stage(), InstallerWin::InstallStage::kDestination);

    auto* volumes = ViewOf<LibVolumeMenu>(window, "volume");
    BVolume volume;
    if (!volumes->GetCurrentVolume(volume))
        GTEST_SKIP() << "no listed volume holds the home folder here";
    fAlerts.Clear();
    // Choosing the volume again repeats the check and fills in the free space figure.
    window->PostMessage(kVolumeSelected);
    Settle();
    EXPECT_EQ(fAlerts.CountAlerts(), 1);
    EXPECT_NE(Text(window, "volume_size"), "0 bytes");
    fs::remove_all(home + "/Sample");
}

TEST_F(InstallerWindow, InstallRunsToItsEndAndAsksTheApplicationToQuit)
{
    InstallerWin* window = Open(Standard().Build());
    UseDestination(window, fDestination.Path());
    Click(window, "button");
    Settle();
    Click(window, "button");
    // The second click is Install; the stage changes while the run proceeds.
    ASSERT_TRUE(Pump([&] { return window->Stage() == InstallerWin::InstallStage::kInstalling; }));
    EXPECT_STREQ(ViewOf<BButton>(window, "button")->Label(), "Stop");
    // The folder button is disabled for the whole run.
    EXPECT_FALSE(ViewOf<LibPictureButton>(window, "folder")->IsEnabled());
    ASSERT_TRUE(Pump([&] { return fApp->fQuitRequests > 0; }));
    EXPECT_TRUE(fs::exists(fDestination / "Sample/Tool"));
    EXPECT_TRUE(fs::exists(fDestination / "Sample/Docs/Guide/intro.txt"));
    // Extra.txt belongs to no type and was not selected, so it is not installed.
    EXPECT_FALSE(fs::exists(fDestination / "Sample/Extra.txt"));
    EXPECT_TRUE(fs::exists(fDestination / "Sample/Log"));
    // A finished installation is not reported as stopped.
    for (const RecordedAlert& alert : fAlerts.Alerts())
        EXPECT_EQ(alert.text.find("stopped"), std::string::npos) << alert.text;
}

TEST_F(InstallerWindow, AFailedRunReturnsToInstall)
{
    Package package(fWork.Path());
    BMessage meta = Meta("False");
    package.AddItem(fSources / "Tool", 100, &meta, false);
    InstallerWin* window = Open(package.Build());
    UseDestination(window, fDestination.Path());
    Click(window, "button");
    Settle();
    Click(window, "button");
    // The run has ended and the page is back.
    ASSERT_TRUE(Pump([&] {
        return window->Engine().HasEnded() &&
               window->Stage() == InstallerWin::InstallStage::kDestination;
    }));
    EXPECT_STREQ(ViewOf<BButton>(window, "button")->Label(), "Install");
    EXPECT_EQ(Text(window, "instruction"), "Select destination folder and press Install");
    EXPECT_TRUE(ViewOf<LibPictureButton>(window, "folder")->IsEnabled());
    EXPECT_EQ(fApp->fQuitRequests, 0);
    // Closed now, the program says that items failed, as the unattended mode does.
    EXPECT_EQ(window->ExitStatus(), 4);
}

// Uses the real ReplaceAlertPrompt, whose dialog window FindWindowTitled finds as "ReplaceAlert".
// Both items carry the Prompt rule and older files wait in the home folder, so the run asks twice,
// about Tool first.
class ReplaceDialog : public InstallerWindow
{
protected:
    // Tool and Extra.txt both go to the home folder, where older ones wait.
    InstallerWin* OpenConflicts()
    {
        scratch::WriteFile(scratch::Home() + "/Tool", "old tool\n");
        scratch::WriteFile(scratch::Home() + "/Extra.txt", "old extra\n");
        Package package(fWork.Path());
        BMessage meta = Meta("False", "User", "Prompt");
        package.AddItem(fSources / "Tool", 100, &meta);
        package.AddItem(fSources / "Extra.txt", 100, &meta);
        SetReplacePrompt(&fPrompt);
        InstallerWin* window = Open(package.Build());
        UseDestination(window, fDestination.Path());
        Click(window, "button");
        Settle();
        Click(window, "button");
        return window;
    }

    // The dialog asking about the entry named leaf.
    BWindow* WaitForDialog(const char* leaf)
    {
        // Pumps until a ReplaceAlert window exists whose text_view names the quoted leaf. The
        // quotes keep one file's name from matching inside a text about another. If the wait times
        // out, the EXPECT fails and the window found last, or null, is returned.
        BWindow* dialog = nullptr;
        std::string quoted = std::string("'") + leaf + "'";
        EXPECT_TRUE(Pump([&] {
            dialog = FindWindowTitled("ReplaceAlert");
            auto* text = dialog != nullptr ? ViewOf<BTextView>(dialog, "text_view") : nullptr;
            return text != nullptr && std::string(text->Text()).find(quoted) != std::string::npos;
        }));
        Settle();
        return dialog;
    }

    void TearDown() override
    {
        // Made before the home files are removed and the base TearDown runs.
        scratch::Dir cleanup("unused");
        fs::remove(scratch::Home() + "/Tool");
        fs::remove(scratch::Home() + "/Extra.txt");
        InstallerWindow::TearDown();
    }

    // Registered in OpenConflicts; the base TearDown unregisters it after the run is killed and
    // before the fixture, and with it this prompt, is destroyed.
    ReplaceAlertPrompt fPrompt;
};

TEST_F(ReplaceDialog, AnsweredOneWayThenTheOther)
{
    InstallerWin* window = OpenConflicts();
    BWindow* dialog = WaitForDialog("Tool");
    ASSERT_NE(dialog, nullptr);
    auto* text = ViewOf<BTextView>(dialog, "text_view");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->Text(), "The file 'Tool' already exists. Do you wish to replace existing");
    EXPECT_EQ(Text(dialog, "to_kind"), "Unknown");
    // The old Tool holds "old tool\n", 9 bytes.
    EXPECT_EQ(Text(dialog, "to_size"), "9.0 bytes");
    EXPECT_EQ(Text(dialog, "to_path_label"), "Path :");
    EXPECT_NE(dialog->FindView("future_collisions"), nullptr);
    Shot(dialog, "replace");
    // Replacing Tool and keeping Extra.txt leaves the home folder with one new file and one old
    // one, as checked at the end.
    Click(dialog, "replace");

    dialog = WaitForDialog("Extra.txt");
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(ViewOf<BTextView>(dialog, "text_view")->Text(),
                 "The file 'Extra.txt' already exists. Do you wish to replace existing");
    Click(dialog, "dont_replace");
    // Either outcome ends the wait: a finished run asks the application to quit, one that fails
    // returns to the destination page.
    ASSERT_TRUE(Pump([&] {
        return fApp->fQuitRequests > 0 ||
               window->Stage() == InstallerWin::InstallStage::kDestination;
    }));
    EXPECT_EQ(scratch::ReadFile(scratch::Home() + "/Tool"), "#!/bin/sh\necho new tool\n");
    EXPECT_EQ(scratch::ReadFile(scratch::Home() + "/Extra.txt"), "old extra\n");
}

TEST_F(ReplaceDialog, ApplyToAllAnswersTheNextCollisionToo)
{
    InstallerWin* window = OpenConflicts();
    BWindow* dialog = WaitForDialog("Tool");
    ASSERT_NE(dialog, nullptr);
    auto* box = ViewOf<BCheckBox>(dialog, "future_collisions");
    ASSERT_NE(box, nullptr);
    // Setting the value alone does not call the widget's callback, so it is called by hand, as a
    // click would.
    static_cast<Fl_Check_Button*>(box->Widget())->value(1);
    box->Widget()->do_callback();
    Settle();
    Click(dialog, "replace");
    ASSERT_TRUE(Pump([&] {
        return fApp->fQuitRequests > 0 ||
               window->Stage() == InstallerWin::InstallStage::kDestination;
    }));
    // The answer covered Extra.txt too, so no second dialog is left open.
    EXPECT_EQ(FindWindowTitled("ReplaceAlert"), nullptr);
    EXPECT_EQ(scratch::ReadFile(scratch::Home() + "/Tool"), "#!/bin/sh\necho new tool\n");
    EXPECT_EQ(scratch::ReadFile(scratch::Home() + "/Extra.txt"), "new extra\n");
}

TEST_F(ReplaceDialog, StopWhileTheDialogWaitsClosesItAndTellsTheUser)
{
    InstallerWin* window = OpenConflicts();
    BWindow* dialog = WaitForDialog("Tool");
    ASSERT_NE(dialog, nullptr);
    fAlerts.Clear();
    // Only the confirmation is scripted; later alerts get the presenter's default answer.
    fAlerts.QueueAnswer(1);  // "Stop" when asked to confirm
    Click(window, "button"); // "Stop"
    ASSERT_TRUE(Pump([&] { return fAlerts.CountAlerts() > 1; }));
    // After the confirmation the stop is told; the offer to undo may follow it.
    EXPECT_EQ(fAlerts.Alerts()[1].text, "Installation was stopped before it could complete.");
    Settle();
    EXPECT_EQ(FindWindowTitled("ReplaceAlert"), nullptr);
    EXPECT_FALSE(window->Engine().IsRunning());
    // The dialog was never answered, so Tool was never replaced.
    EXPECT_EQ(scratch::ReadFile(scratch::Home() + "/Tool"), "old tool\n");
}

TEST_F(InstallerWindow, StopWhileTheWorkerWaitsInAPromptKillsIt)
{
    scratch::WriteFile(scratch::Home() + "/Tool", "old tool\n");
    Package package(fWork.Path());
    BMessage meta = Meta("False", "User", "Prompt");
    package.AddItem(fSources / "Tool", 100, &meta);
    BlockingPrompt prompt;
    SetReplacePrompt(&prompt);
    InstallerWin* window = Open(package.Build());
    UseDestination(window, fDestination.Path());
    Click(window, "button");
    Settle();
    Click(window, "button");
    // The worker now waits in BlockingPrompt, which only a stop wakes.
    ASSERT_TRUE(Pump([&] { return prompt.Asked(); }));
    Settle();
    EXPECT_EQ(window->Stage(), InstallerWin::InstallStage::kInstalling);
    Shot(window, "running");
    fAlerts.Clear();
    fAlerts.QueueAnswer(1); // "Stop" when asked to confirm
    Click(window, "button");
    ASSERT_TRUE(Pump([&] { return fAlerts.CountAlerts() > 1; }));
    // After the confirmation the stop is told; the offer to undo may follow it.
    EXPECT_EQ(fAlerts.Alerts()[1].text, "Installation was stopped before it could complete.");
    EXPECT_FALSE(window->Engine().IsRunning());
    // A stopped run still asks the application to quit.
    EXPECT_GE(fApp->fQuitRequests, 1);
    fs::remove(scratch::Home() + "/Tool");
}

TEST_F(InstallerWindow, AMissingConfigurationIsReportedAndEndsTheApplication)
{
    std::string installer = fWork / "Broken";
    // A bare copy of the stub has no package written into it, so it carries no configuration.
    fs::copy_file(StubPath(), installer);
    InstallerWin* window = Open(installer, false);
    fAlerts.Clear();
    EXPECT_FALSE(window->LoadResources());
    Settle();
    ASSERT_EQ(fAlerts.CountAlerts(), 1);
    EXPECT_EQ(fAlerts.LastAlert().text, "Error obtaining configuration in installer. The "
                                        "installer was improperly built.");
    EXPECT_GE(fApp->fQuitRequests, 1);
}

TEST_F(InstallerWindow, LongTextsAndOddPackagesStayInsideTheWindow)
{
    Package package(fWork.Path());
    std::string license;
    // 3000 words with a line break after every 40th, then 5000 x's with no break, which must be
    // wrapped inside the text rect.
    for (int i = 0; i < 3000; i++)
        license += "word" + std::to_string(i) + (i % 40 == 39 ? "\n" : " ");
    license += std::string(5000, 'x');
    package.Config().ReplaceString(config::kLicense, license.c_str());
    package.Config().ReplaceString(config::kAppName, std::string(200, 'N').c_str());
    // An image of another size than the panel's.
    BBitmap image(BRect(0, 0, 299, 99), B_RGB32);
    BMessage archive;
    image.Archive(&archive);
    package.Config().AddMessage(config::kAboutImage, &archive);
    std::string longName = fSources / std::string(200, 'L');
    scratch::WriteFile(longName, "x");
    package.AddItem(longName, 1, nullptr);
    InstallerWin* window = Open(package.Build());
    window->Show();
    Settle();
    Fl::flush();

    auto* text = ViewOf<BTextView>(window, "license_text");
    EXPECT_GT(text->CountLines(), 100);
    float width = text->TextRect().Width();
    // Every 7th line is checked against the text rect's width, with one pixel to spare.
    for (int32 i = 0; i < text->CountLines(); i += 7)
        EXPECT_LE(text->Font().StringWidth(text->LineAt(i).c_str()), width + 1) << i;
    // Scrolling far down moves the text only if it is taller than its view.
    text->ScrollTo(BPoint(0, 1e9));
    EXPECT_GT(text->ScrollOffset(), 0);

    // No item belongs to a type: nothing is selected, Agree is disabled.
    EXPECT_TRUE(Selected(window).empty());
    EXPECT_FALSE(ViewOf<BButton>(window, "button")->IsEnabled());

    std::string deep = fDestination.Path();
    // Grown by 40-letter folders until the path is at least 300 characters long.
    while (deep.size() < 300)
        deep += "/" + std::string(40, 'd');
    fs::create_directories(deep);
    UseDestination(window, deep);
    auto* destination = ViewOf<LibStringView>(window, "destination");
    std::string shown = destination->Text();
    // The shown path is shortened at its start: it begins with the ellipsis and keeps the path's
    // last 10 bytes.
    EXPECT_EQ(shown.rfind("\xE2\x80\xA6", 0), 0u);
    EXPECT_EQ(deep.substr(deep.size() - 10), shown.substr(shown.size() - 10));
    EXPECT_LE(destination->StringWidth(shown.c_str()),
              destination->Frame().right - destination->Frame().left);

    // The panel toggles between the image and the texts.
    InstallImage* panel = window->ProductPanel();
    EXPECT_TRUE(panel->ShowsImage());
    // Each click on the panel switches between the image and the texts.
    panel->MouseDown(BPoint(5, 5));
    EXPECT_FALSE(panel->ShowsImage());
    panel->MouseDown(BPoint(5, 5));
    EXPECT_TRUE(panel->ShowsImage());
    Settle();
    Fl::flush();
}

TEST_F(InstallerWindow, EngineMessagesUpdateTheInstructionAndOthersAreIgnored)
{
    InstallerWin* window = Open(Standard().Build());
    BMessage status(kStatusMessage);
    status.AddString("message", "Installing Tool...");
    window->PostMessage(status);
    Settle();
    EXPECT_EQ(Text(window, "instruction"), "Installing Tool...");
    // Progress in bytes follows the text on the same line.
    status.AddInt64(kStatusBytesDone, 420);
    status.AddInt64(kStatusBytesTotal, 1000);
    window->PostMessage(status);
    Settle();
    // 420 of 1000 bytes done is 42 percent.
    EXPECT_EQ(Text(window, "instruction"), "Installing Tool... 42%");
    // A status message with no text clears the instruction.
    window->PostMessage(BMessage(kStatusMessage));
    Settle();
    EXPECT_EQ(Text(window, "instruction"), "");

    // A thread change and a node monitor message without an opcode are ignored: neither ends the
    // application.
    BMessage other(kThreadChangeMessage);
    other.AddString("name", "tip");
    other.AddInt32("status", 0);
    window->PostMessage(other);
    BMessage monitor(B_NODE_MONITOR);
    window->PostMessage(monitor);
    Settle();
    EXPECT_EQ(fApp->fQuitRequests, 0);
}

TEST_F(InstallerWindow, StopAfterAPlacedItemAsksToUndoAndUndoPutsTheOriginalBack)
{
    // Answer 1 to the undo question is "Undo".
    std::vector<RecordedAlert> alerts = StopInTheSecondItem(1);
    ASSERT_GE(alerts.size(), 3u);
    EXPECT_EQ(alerts[1].text, "Installation was stopped before it could complete.");
    EXPECT_EQ(alerts[2].text, "Undo the changes made so far?");
    EXPECT_EQ(alerts[2].buttons, (std::vector<std::string>{"Keep", "Undo"}));
    EXPECT_EQ(scratch::ReadFile(scratch::Home() + "/Tool"), "old tool\n");
    EXPECT_EQ(scratch::ReadFile(scratch::Home() + "/Extra.txt"), "old extra\n");
    // The undo also takes away the installation folder the run made.
    EXPECT_FALSE(fs::exists(fDestination / "Sample"));
    fs::remove(scratch::Home() + "/Tool");
    fs::remove(scratch::Home() + "/Extra.txt");
}

TEST_F(InstallerWindow, KeepAfterAStopLeavesWhatWasPlaced)
{
    // Answer 0 to the undo question is "Keep".
    std::vector<RecordedAlert> alerts = StopInTheSecondItem(0);
    ASSERT_GE(alerts.size(), 3u);
    EXPECT_EQ(alerts.back().text, "Undo the changes made so far?");
    EXPECT_EQ(scratch::ReadFile(scratch::Home() + "/Tool"), "#!/bin/sh\necho new tool\n");
    // kOptSaveReplaced makes the run keep the replaced Tool in Sample/Saved Files, where Keep
    // leaves it.
    EXPECT_EQ(scratch::ReadFile(fDestination / "Sample/Saved Files/Tool"), "old tool\n");
    fs::remove(scratch::Home() + "/Tool");
    fs::remove(scratch::Home() + "/Extra.txt");
}

// From here on the window is driven by toolkit events: pointer clicks, keys and the
// close box, delivered through the toolkit as the display would deliver them.

namespace
{

constexpr const char* kStoppedText = "Installation was stopped before it could complete.";
constexpr const char* kConfirmStopText =
    "Stop the installation? What was installed so far stays in place.";

// Tests whether the dialog and the widget intersect in screen coordinates. The widget's position
// is relative to its window, so the window's origin is added; rectangles that only touch at an
// edge count as apart.
bool Overlap(Fl_Window* dialog, Fl_Window* window, Fl_Widget* widget)
{
    int bx = window->x() + widget->x(), by = window->y() + widget->y();
    return !(dialog->x() >= bx + widget->w() || bx >= dialog->x() + dialog->w() ||
             dialog->y() >= by + widget->h() || by >= dialog->y() + dialog->h());
}

} // namespace

TEST_F(ReplaceDialog, StopReachesTheWindowWhileTheDialogWaitsAndTheDialogLeavesItFree)
{
    InstallerWin* window = OpenConflicts();
    window->Show();
    BWindow* dialog = WaitForDialog("Tool");
    ASSERT_NE(dialog, nullptr);
    BView* button = window->FindView("button");
    // The dialog must leave the Stop button free to be clicked.
    EXPECT_FALSE(Overlap(dialog->FlWindow(), window->FlWindow(), button->Widget()));

    fAlerts.Clear();
    fAlerts.QueueAnswer(1); // "Stop" when asked to confirm
    WaitUntilPressable(window, "button");
    ClickView(button);
    ASSERT_TRUE(Pump([&] { return fAlerts.CountAlerts() > 1; }));
    // The first alert asks for confirmation and the second, after Stop was answered, tells the
    // user.
    EXPECT_EQ(fAlerts.Alerts()[0].text, kConfirmStopText);
    EXPECT_EQ(fAlerts.Alerts()[1].text, kStoppedText);
    ASSERT_TRUE(Pump([&] { return FindWindowTitled("ReplaceAlert") == nullptr; }));
    EXPECT_FALSE(window->Engine().IsRunning());
    EXPECT_EQ(scratch::ReadFile(scratch::Home() + "/Tool"), "old tool\n");
}

TEST_F(ReplaceDialog, TheCloseBoxStopsTheInstallationWhileTheDialogWaits)
{
    InstallerWin* window = OpenConflicts();
    window->Show();
    ASSERT_NE(WaitForDialog("Tool"), nullptr);
    fAlerts.Clear();
    // The window's close box, pressed while the run waits in the dialog.
    CloseBox(window);
    ASSERT_TRUE(Pump([&] { return fAlerts.CountAlerts() > 0; }));
    Settle();
    // Closing does not ask: it stops and says so (the offer to undo may follow).
    EXPECT_EQ(fAlerts.Alerts().front().text, kStoppedText);
    // No confirmation is asked when closing.
    for (const RecordedAlert& alert : fAlerts.Alerts())
        EXPECT_NE(alert.text, kConfirmStopText);
    ASSERT_TRUE(Pump([&] { return FindWindowTitled("ReplaceAlert") == nullptr; }));
    EXPECT_FALSE(window->Engine().IsRunning());
    EXPECT_GE(fApp->fQuitRequests, 1);
    EXPECT_EQ(scratch::ReadFile(scratch::Home() + "/Tool"), "old tool\n");
}

TEST_F(InstallerWindow, ADoubleClickOnTheMainButtonCountsOnce)
{
    InstallerWin* window = Open(Standard().Build());
    UseDestination(window, fDestination.Path());
    window->Show();
    Settle();
    BView* button = window->FindView("button");

    // Agree double-clicked shows the installation page and installs nothing.
    ClickView(button);
    // The second call's extra arguments make it the second click of a double click.
    ClickView(button, -1, -1, 0, 1);
    Settle();
    EXPECT_EQ(window->Stage(), InstallerWin::InstallStage::kDestination);
    EXPECT_STREQ(ViewOf<BButton>(window, "button")->Label(), "Install");
    EXPECT_FALSE(fs::exists(fDestination / "Sample"));

    // Install double-clicked installs, and the second click does not stop it.
    WaitUntilPressable(window, "button");
    fAlerts.Clear();
    ClickView(button);
    ClickView(button, -1, -1, 0, 1);
    ASSERT_TRUE(Pump([&] { return fApp->fQuitRequests > 0; }));
    EXPECT_TRUE(fs::exists(fDestination / "Sample/Tool"));
    EXPECT_TRUE(fs::exists(fDestination / "Sample/Docs/Guide/intro.txt"));
    // Had the second click counted as Stop, a confirmation or a stopped notice would show.
    for (const RecordedAlert& alert : fAlerts.Alerts()) {
        EXPECT_EQ(alert.text.find("stopped"), std::string::npos) << alert.text;
        EXPECT_NE(alert.text, kConfirmStopText);
    }
}

TEST_F(InstallerWindow, StopAsksFirstAndContinueKeepsInstalling)
{
    scratch::WriteFile(scratch::Home() + "/Tool", "old tool\n");
    Package package(fWork.Path());
    BMessage meta = Meta("False", "User", "Prompt");
    package.AddItem(fSources / "Tool", 100, &meta);
    BlockingPrompt prompt;
    SetReplacePrompt(&prompt);
    InstallerWin* window = Open(package.Build());
    UseDestination(window, fDestination.Path());
    window->Show();
    Click(window, "button");
    Click(window, "button");
    ASSERT_TRUE(Pump([&] { return prompt.Asked(); }));
    WaitUntilPressable(window, "button");

    fAlerts.Clear();
    // Answer 0 to the confirmation is Continue.
    fAlerts.QueueAnswer(0); // "Continue"
    ClickView(window->FindView("button"));
    Settle();
    ASSERT_EQ(fAlerts.CountAlerts(), 1);
    EXPECT_EQ(fAlerts.LastAlert().text, kConfirmStopText);
    EXPECT_EQ(fAlerts.LastAlert().buttons, (std::vector<std::string>{"Continue", "Stop"}));
    EXPECT_TRUE(window->Engine().IsRunning());
    EXPECT_EQ(window->Stage(), InstallerWin::InstallStage::kInstalling);
    EXPECT_EQ(fApp->fQuitRequests, 0);

    // Return presses the default button too; this time the answer is Stop.
    fAlerts.QueueAnswer(1);
    WaitUntilPressable(window, "button");
    PressKey(window, FL_Enter, "\r");
    ASSERT_TRUE(Pump([&] { return fAlerts.CountAlerts() > 2; }));
    // Index 2: the confirmation answered Continue, the confirmation answered Stop, then the
    // stopped notice.
    EXPECT_EQ(fAlerts.Alerts()[2].text, kStoppedText);
    EXPECT_FALSE(window->Engine().IsRunning());
    fs::remove(scratch::Home() + "/Tool");
}

TEST_F(InstallerWindow, TheSelectionListsAreReadOnlyWhileInstalling)
{
    scratch::WriteFile(scratch::Home() + "/Tool", "old tool\n");
    Package package(fWork.Path());
    BMessage meta = Meta("False", "User", "Prompt");
    BMessage optional = Meta("True");
    package.AddItem(fSources / "Tool", 100, &meta);
    package.AddItem(fSources / "Docs", 2000, &optional);
    BlockingPrompt prompt;
    SetReplacePrompt(&prompt);
    InstallerWin* window = Open(package.Build());
    UseDestination(window, fDestination.Path());
    window->Show();
    Click(window, "button");
    Click(window, "button");
    ASSERT_TRUE(Pump([&] { return prompt.Asked(); }));
    Settle();
    std::vector<int32> before = Selected(window);
    std::string size = Text(window, "install_size");
    ASSERT_FALSE(before.empty());

    // Clicks on the rows, below them, on the types, and keys change nothing.
    BView* items = window->FindView("custom_list");
    // Rows are clicked with Control, a second row plainly, and the blank area below them, then a
    // type row.
    ClickView(items, Scaled(20), Scaled(5), FL_CTRL);
    ClickView(items, Scaled(20), Scaled(23));
    ClickView(items, Scaled(20), items->Widget()->h() - Scaled(3));
    ClickView(window->FindView("install_type"), Scaled(20), Scaled(23));
    // The list gets the keyboard focus so that Space and Down go to it.
    Fl::focus(items->Widget());
    PressKey(window, ' ', " ");
    PressKey(window, FL_Down);
    Settle();
    EXPECT_EQ(Selected(window), before);
    EXPECT_EQ(Text(window, "install_size"), size);
    // The main button stays usable as Stop while the lists are locked.
    EXPECT_TRUE(ViewOf<BButton>(window, "button")->IsEnabled());
    EXPECT_STREQ(ViewOf<BButton>(window, "button")->Label(), "Stop");
    // The worker still waits in BlockingPrompt; killing ends the run before the prompt on this
    // stack goes.
    window->Engine().Kill();
    fs::remove(scratch::Home() + "/Tool");
}

namespace
{

// The application as the installer runs it: a quit request stops a running installation
// and tells the user, then the application ends.
class InstallerLikeApp : public BApplication
{
public:
    InstallerLikeApp() : BApplication("application/x-vnd.Velquor-window-test") {}
    // Stops the running installation, which tells the user, before agreeing to quit.
    bool QuitRequested() override
    {
        if (fWindow != nullptr)
            fWindow->QuitRunning();
        return true;
    }
    InstallerWin* fWindow = nullptr;
};

// The on-screen presenter, noting every alert it is asked for and whether the screen
// could still show it.
class WatchedPresenter : public FltkAlertPresenter
{
public:
    // Records the text, and separately when the application has already ended, then shows the
    // dialog as the on-screen presenter does. The lock is released before showing, so Asked and
    // AfterEnd can be read while the dialog waits.
    int32 Present(const BAlert& alert, StopContext* stop) override
    {
        {
            std::lock_guard<std::mutex> guard(fLock);
            fAsked.push_back(alert.Text());
            if (fEnded)
                fAfterEnd.push_back(alert.Text());
        }
        return FltkAlertPresenter::Present(alert, stop);
    }
    void MarkEnded()
    {
        std::lock_guard<std::mutex> guard(fLock);
        fEnded = true;
    }
    std::vector<std::string> Asked()
    {
        std::lock_guard<std::mutex> guard(fLock);
        return fAsked;
    }
    std::vector<std::string> AfterEnd()
    {
        std::lock_guard<std::mutex> guard(fLock);
        return fAfterEnd;
    }

private:
    std::mutex fLock;
    std::vector<std::string> fAsked, fAfterEnd;
    bool fEnded = false;
};

// Alert dialogs on screen: the toolkit windows that belong to no BWindow.
std::vector<Fl_Window*> AlertDialogs()
{
    // Windows without a BWindow are taken as alert dialogs; only those shown count.
    std::vector<Fl_Window*> found;
    for (Fl_Window* window = Fl::first_window(); window != nullptr;
         window = Fl::next_window(window)) {
        if (BWindow::FromFlWindow(window) == nullptr && window->shown())
            found.push_back(window);
    }
    return found;
}

// The longest label among the dialog's direct children is taken as the message text.
std::string DialogText(Fl_Window* dialog)
{
    std::string text;
    for (int i = 0; i < dialog->children(); i++) {
        Fl_Widget* child = dialog->child(i);
        if (child->label() != nullptr && std::string(child->label()).size() > text.size())
            text = child->label();
    }
    return text;
}

// Clicks the dialog's last (default) button.
void AnswerDefault(Fl_Window* dialog)
{
    // Searches the children from the last; the first button found is clicked at its centre, in the
    // dialog's coordinates.
    for (int i = dialog->children() - 1; i >= 0; i--) {
        Fl_Widget* child = dialog->child(i);
        if (dynamic_cast<Fl_Button*>(child) != nullptr) {
            ClickAt(dialog, child->x() + child->w() / 2, child->y() + child->h() / 2);
            return;
        }
    }
}

// One closing trial: what happened on screen.
struct Trial {
    std::mt19937 random;
    InstallerWin* window = nullptr;
    // Ticks taken so far, 5 milliseconds apart.
    int step = 0;
    // The tick from which the window is closed once installing, 0 to 199.
    int closeAt = 0;
    // Whether a replace dialog seen before the close is answered Replace.
    bool replaceOnSight = false;
    bool closed = false;
    bool runningAtClose = false;
    bool hung = false;              // the application did not end after the close
    std::vector<std::string> shown; // alert texts seen on screen
};

// Runs every 5 milliseconds while the trial's application runs. It records and answers each alert
// on screen with its default button, presses the main button until the run is installing, then
// closes the window once step reaches closeAt. If the application still runs 1000 ticks after the
// close, the trial is marked hung, the run is killed and the application told to quit so that
// app->Run returns.
void TrialTick(void* data)
{
    auto* trial = static_cast<Trial*>(data);
    trial->step++;
    for (Fl_Window* dialog : AlertDialogs()) {
        std::string text = DialogText(dialog);
        // A text is recorded once while it stays on screen across ticks.
        if (!text.empty() && (trial->shown.empty() || trial->shown.back() != text))
            trial->shown.push_back(text);
        AnswerDefault(dialog);
    }
    InstallerWin* window = trial->window;
    if (trial->closed && trial->step > trial->closeAt + 1000 && !trial->hung) {
        trial->hung = true;
        window->Engine().Kill();
        be_app->Quit();
    }
    if (!trial->closed) {
        BWindow* replace = FindWindowTitled("ReplaceAlert");
        if (replace != nullptr && trial->replaceOnSight)
            ClickView(replace->FindView("replace"));
        auto* button = ViewOf<BButton>(window, "button");
        // Before the run, the main button is pressed whenever it is released and enabled: Agree,
        // then Install.
        if (window->Stage() != InstallerWin::InstallStage::kInstalling && !button->IsHeld() &&
            button->IsEnabled())
            ClickView(button);
        else if (window->Stage() == InstallerWin::InstallStage::kInstalling &&
                 trial->step >= trial->closeAt) {
            trial->runningAtClose = window->Engine().IsRunning();
            trial->closed = true;
            CloseBox(window);
        }
    }
    // Armed again each tick; the test removes it after the run.
    Fl::repeat_timeout(0.005, TrialTick, data);
}

} // namespace

TEST_F(InstallerWindow, ClosingAtAnyMomentStopsTheInstallationAndSaysSoOnScreen)
{
    // Each trial runs its own application, so the fixture's is freed first and TearDown then skips
    // it.
    fApp.reset(); // each trial runs its own application
    // 1 MiB of data recorded as 4 MiB, so that runs last long enough for closes to land during the
    // work.
    scratch::WriteFile(fSources / "Big.bin", std::string(1 << 20, 'b'));
    Package package(fWork.Path());
    BMessage prompt = Meta("False", "User", "Prompt");
    BMessage plain = Meta("False");
    package.AddItem(fSources / "Tool", 100, &prompt);
    package.AddItem(fSources / "Docs", 2000, &plain);
    package.AddItem(fSources / "Big.bin", 4 << 20, &plain);
    package.AddItem(fSources / "Extra.txt", 100, &plain);
    std::string installer = package.Build();
    SetExecutablePathOverride(installer);
    ReplaceAlertPrompt replacePrompt;
    SetReplacePrompt(&replacePrompt);

    int stopped = 0, finished = 0;
    // 50 seeded trials; each seed gives the same close tick and replace choice on every run.
    for (int seed = 0; seed < 50; seed++) {
        SCOPED_TRACE("trial " + std::to_string(seed));
        scratch::WriteFile(scratch::Home() + "/Tool", "old tool\n");
        fs::path destination = fDestination / ("trial" + std::to_string(seed));
        fs::create_directories(destination);
        WatchedPresenter presenter;
        Trial trial;
        {
            ScopedAlertPresenter scoped(&presenter);
            auto app = std::make_unique<InstallerLikeApp>();
            trial.random.seed(seed);
            trial.closeAt = int(trial.random() % 200);
            trial.replaceOnSight = trial.random() % 2 == 0;
            auto* window = new InstallerWin(installer.c_str());
            trial.window = window;
            app->fWindow = window;
            window->Run();
            ASSERT_TRUE(window->LoadResources());
            UseDestination(window, destination.string());
            window->Show();
            Fl::add_timeout(0.005, TrialTick, &trial);
            // Blocks until the application quits, through the close or the end of the run;
            // TrialTick drives everything meanwhile.
            app->Run();
            Fl::remove_timeout(TrialTick, &trial);
            // Alerts asked for from here on were asked of a screen that was gone.
            presenter.MarkEnded();
            Settle();
        }
        fs::remove(scratch::Home() + "/Tool");
        EXPECT_FALSE(trial.hung);
        // Nothing was asked of a screen that was gone: no worker went on alone.
        EXPECT_TRUE(presenter.AfterEnd().empty()) << presenter.AfterEnd().front();
        bool toldStopped =
            std::find(trial.shown.begin(), trial.shown.end(), kStoppedText) != trial.shown.end();
        std::vector<std::string> asked = presenter.Asked();
        // Extra.txt is the last item, so its presence means the run completed.
        bool completed = fs::exists(destination / "Sample/Extra.txt");
        // Not closed: the installation ended first and the application with it.
        if (!trial.closed) {
            EXPECT_TRUE(completed);
        }
        if (trial.runningAtClose) {
            // Running when closed: stopped, and the user saw it, unless it had just ended.
            EXPECT_TRUE(toldStopped || completed) << asked.size();
        }
        if (toldStopped)
            stopped++;
        else
            finished++;
    }
    // The seeds close both during the work and after it.
    EXPECT_GT(stopped, 0) << finished << " finished first";
    SetReplacePrompt(nullptr);
}

namespace
{

// How many pixels of the window's area (window pixels) have the colour.
int CountPixels(BWindow* window, int x, int y, int w, int h, uchar red, uchar green, uchar blue)
{
    // Pixels are read from the screen: the window must be shown and drawn there first, which
    // a loaded display may do late.
    for (int tries = 0;
         tries < 200 && (!guitest::IsShownOnScreen(window->FlWindow()) || Fl::damage()); tries++)
        Settle();
    // The loop above settles up to 200 times until the window is on screen with no damage left;
    // this flush draws whatever remains.
    Fl::flush();
    window->FlWindow()->make_current();
    uchar* pixels = fl_read_image(nullptr, x, y, w, h);
    int count = 0;
    // Three bytes per pixel, red, green, blue; each channel must match exactly. A failed read
    // counts 0.
    for (int i = 0; pixels != nullptr && i < w * h; i++) {
        if (pixels[i * 3] == red && pixels[i * 3 + 1] == green && pixels[i * 3 + 2] == blue)
            count++;
    }
    delete[] pixels;
    return count;
}

// How many pixels of the window's area are dark (text drawn smoothly is never quite black).
int CountDarkPixels(BWindow* window, int x, int y, int w, int h)
{
    for (int tries = 0;
         tries < 200 && (!guitest::IsShownOnScreen(window->FlWindow()) || Fl::damage()); tries++)
        Settle();
    Fl::flush();
    window->FlWindow()->make_current();
    uchar* pixels = fl_read_image(nullptr, x, y, w, h);
    int count = 0;
    for (int i = 0; pixels != nullptr && i < w * h; i++) {
        // Below 128 on all three channels counts as dark.
        if (pixels[i * 3] < 128 && pixels[i * 3 + 1] < 128 && pixels[i * 3 + 2] < 128)
            count++;
    }
    delete[] pixels;
    return count;
}

} // namespace

TEST_F(InstallerWindow, AMountNoticeLeavesTheHiddenDiskMenuHidden)
{
    InstallerWin* window = Open(Standard().Build());
    window->Show();
    Settle();
    // The disk menu lies in the destination page, hidden while the licence page shows.
    BView* menu = window->FindView("menu");
    ASSERT_NE(menu, nullptr);
    Fl_Widget* widget = menu->Widget();
    int x = widget->x(), y = widget->y(), w = widget->w(), h = widget->h();
    // A loaded display may map and draw the window late: what is compared is the drawn
    // window, however long the drawing takes.
    int whiteBefore = CountPixels(window, x, y, w, h, 255, 255, 255);
    for (int tries = 0; tries < 200 && whiteBefore <= w * h / 2; tries++) {
        Settle();
        whiteBefore = CountPixels(window, x, y, w, h, 255, 255, 255);
    }
    // Over half white: the licence text's background is drawn where the menu would be.
    ASSERT_GT(whiteBefore, w * h / 2) << "the licence text lies under the menu's place";

    // Each mount notice makes the window refresh its volumes; the hidden menu must stay hidden and
    // undrawn.
    for (int32 opcode : {B_DEVICE_MOUNTED, B_DEVICE_UNMOUNTED}) {
        BMessage notice(B_NODE_MONITOR);
        notice.AddInt32("opcode", opcode);
        window->PostMessage(notice);
        Settle();
        EXPECT_FALSE(widget->visible_r());
        int whiteAfter = CountPixels(window, x, y, w, h, 255, 255, 255);
        // Waits up to 200 settles for the drawing to return to the earlier white count.
        for (int tries = 0; tries < 200 && whiteAfter != whiteBefore; tries++) {
            Settle();
            whiteAfter = CountPixels(window, x, y, w, h, 255, 255, 255);
        }
        EXPECT_EQ(whiteAfter, whiteBefore);
    }
}

TEST_F(InstallerWindow, TheWindowIsNamedForTaskBarsAndOffersNoMinimize)
{
    // No product picture: the first item's icon stands for the product.
    InstallerWin* window = Open(Standard().Build());
    window->Show();
    Settle();
    Fl_Window* shown = window->FlWindow();
    // Functions the window manager is told the window offers.
    unsigned long functions = guitest::WindowFunctions(shown);
    EXPECT_FALSE(functions & guitest::kWmMinimize);
    EXPECT_FALSE(functions & guitest::kWmMaximize);
    EXPECT_FALSE(functions & guitest::kWmResize);
    EXPECT_TRUE(functions & guitest::kWmClose);
    EXPECT_FALSE(guitest::WindowSizeMayChange(shown));
    // The window's class name as the window manager sees it.
    EXPECT_EQ(guitest::WindowClass(shown), "Velquor");
    // The product's picture is the window's icon.
    auto icon = guitest::WindowIconSize(shown);
    EXPECT_GT(icon.first, 0u);
    EXPECT_GT(icon.second, 0u);
}

// Points the volume roster at a scratch mount table holding the boot volume and, while mounted, a
// scratch folder standing for another disk. The disk's folder name is long and has blanks, so the
// menu must shorten it and the table must escape it. The roster's paths are set in SetUp, after
// the base SetUp, and reset in TearDown after the base TearDown has killed the run and freed the
// application.
class OtherDisk : public InstallerWindow
{
protected:
    void SetUp() override
    {
        InstallerWindow::SetUp();
        fs::create_directories(fDisk.Path());
        fs::create_directories(fSys / "dev/block");
        fs::create_directories(fLabels.Path());
        WriteTable(true);
        BVolumeRoster::SetMountTablePath(fSys / "mountinfo");
        BVolumeRoster::SetSysRoot(fSys.Path());
        BVolumeRoster::SetLabelFolder(fLabels.Path());
    }
    void TearDown() override
    {
        InstallerWindow::TearDown();
        BVolumeRoster::SetMountTablePath("");
        BVolumeRoster::SetSysRoot("");
        BVolumeRoster::SetLabelFolder("");
    }
    // The boot volume, and with mounted the other disk at a scratch folder.
    void WriteTable(bool mounted)
    {
        std::string table = "20 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
        std::string point; // blanks are written as the kernel writes them
        for (char c : fDisk.Path())
            point += c == ' ' ? std::string("\\040") : std::string(1, c);
        if (mounted)
            table += "40 20 8:33 / " + point + " rw - ext4 /dev/sdc1 rw\n";
        scratch::WriteFile(fSys / "mountinfo", table);
    }
    void Notice(int32 opcode, BWindow* window)
    {
        BMessage notice(B_NODE_MONITOR);
        notice.AddInt32("opcode", opcode);
        window->PostMessage(notice);
        Settle();
    }

    scratch::Dir fSys{"sys"};
    scratch::Dir fLabels{"labels"};
    scratch::Dir fDisk{"Backup disk of the family photographs 2019"};
};

TEST_F(OtherDisk, StartsAtTheRootOfADiskWithoutHomeAndForgetsItWhenUnmounted)
{
    InstallerWin* window = Open(Standard().Build());
    window->Show();
    Click(window, "button"); // Agree
    Settle();
    std::string home = window->Engine().DestinationPath();
    auto* volumes = ViewOf<LibVolumeMenu>(window, "volume");
    // The boot volume and the disk.
    ASSERT_EQ(volumes->CountItems(), 2);
    // The disk shows the last name of its mount point, shortened in the middle.
    std::string shown = volumes->MenuField()->ItemAt(1)->Label();
    EXPECT_EQ(shown.find('/'), std::string::npos) << shown;
    // What stays on each side of the ellipsis depends on the font and on the widths of the
    // scratch folder's random letters, so only its shape is checked: the name's own start
    // before the ellipsis, its own end after it.
    std::string name = fs::path(fDisk.Path()).filename();
    size_t ellipsis = shown.find("\xE2\x80\xA6");
    ASSERT_NE(ellipsis, std::string::npos) << shown;
    std::string head = shown.substr(0, ellipsis);
    // The ellipsis is 3 bytes in UTF-8.
    std::string tail = shown.substr(ellipsis + 3);
    EXPECT_FALSE(head.empty()) << shown;
    EXPECT_FALSE(tail.empty()) << shown;
    EXPECT_EQ(name.rfind(head, 0), 0u) << shown;
    EXPECT_TRUE(name.size() >= tail.size() &&
                name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
        << shown;
    EXPECT_LE(volumes->MenuField()->StringWidth(shown.c_str()),
              volumes->MenuField()->Frame().Width());

    // Down in the focused menu chooses the disk.
    Fl::focus(volumes->MenuField()->Widget());
    // Down in the focused menu chooses the next item, the disk.
    PressKey(window, FL_Down);
    Settle();
    EXPECT_EQ(volumes->CurrentSelection(), 1);
    EXPECT_EQ(window->Engine().DestinationPath(), fDisk.Path());
    EXPECT_EQ(ViewOf<LibStringView>(window, "destination")->FullText(), fDisk.Path());

    // The disk goes: the page returns to the boot volume and its folder.
    WriteTable(false);
    Notice(B_DEVICE_UNMOUNTED, window);
    EXPECT_EQ(volumes->CountItems(), 1);
    EXPECT_EQ(volumes->CurrentSelection(), 0);
    EXPECT_EQ(window->Engine().DestinationPath(), home);
    EXPECT_EQ(ViewOf<LibStringView>(window, "destination")->FullText(), home);
}

TEST_F(OtherDisk, AMissingFolderIsNamedAndNothingStarts)
{
    InstallerWin* window = Open(Standard().Build());
    window->Show();
    Click(window, "button"); // Agree
    Settle();
    std::string gone = fDestination / "Gone";
    fs::create_directories(gone);
    UseDestination(window, gone);
    fAlerts.Clear();
    WaitUntilPressable(window, "button");
    // Removed just before the click: a mount notice from elsewhere would move the page
    // away from a folder that is gone.
    fs::remove(gone);
    ClickView(window->FindView("button"));
    Settle();
    ASSERT_EQ(fAlerts.CountAlerts(), 1);
    EXPECT_EQ(fAlerts.LastAlert().text,
              "The installation folder '" + gone + "' cannot be found. Choose another folder.");
    EXPECT_EQ(window->Stage(), InstallerWin::InstallStage::kDestination);
    EXPECT_FALSE(window->Engine().IsRunning());
}

TEST_F(InstallerWindow, TabWalksEveryControlInReadingOrder)
{
    InstallerWin* window = Open(Standard().Build());
    window->Show();
    Click(window, "button"); // Agree
    Settle();
    window->FindView("button")->MakeFocus();
    std::vector<std::string> visited;
    // Six presses from the main button go round all five controls and back to the first.
    for (int i = 0; i < 6; i++) {
        PressKey(window, FL_Tab, "\t");
        Settle();
        BView* focus = window->CurrentFocus();
        visited.push_back(focus != nullptr ? focus->Name() : "<none>");
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"install_type", "custom_list", "menu", "folder",
                                                 "button", "install_type"}));
}

TEST_F(InstallerWindow, ReturnOnADisabledMainButtonDoesNothing)
{
    InstallerWin* window = Open(Standard().Build());
    window->Show();
    Click(window, "button"); // Agree
    Settle();
    BView* items = window->FindView("custom_list");
    // A click below the rows clears the selection, which disables the button.
    ClickView(items, Scaled(20), items->Widget()->h() - Scaled(3));
    Settle();
    ASSERT_FALSE(ViewOf<BButton>(window, "button")->IsEnabled());
    BView* before = window->CurrentFocus();
    PressKey(window, FL_Enter, "\r");
    Settle();
    // Return with the main button disabled neither moves the focus nor starts anything.
    EXPECT_EQ(window->CurrentFocus(), before)
        << (window->CurrentFocus() ? window->CurrentFocus()->Name() : "none") << " was "
        << (before ? before->Name() : "none");
    EXPECT_EQ(window->Stage(), InstallerWin::InstallStage::kDestination);
    EXPECT_TRUE(Selected(window).empty());
}

TEST_F(InstallerWindow, SelectedRowsAndTheFocusAreClearlyShown)
{
    InstallerWin* window = Open(Standard().Build());
    window->Show();
    Click(window, "button"); // Agree
    Settle();
    uchar r = 0, g = 0, b = 0;
    Fl::get_color(FL_SELECTION_COLOR, r, g, b);
    BView* items = window->FindView("custom_list");
    Fl_Widget* list = items->Widget();
    ClickView(items, Scaled(40), Scaled(5)); // selects the first row, focuses the list
    Settle();
    ASSERT_EQ(Selected(window), (std::vector<int32>{0}));
    // The selected row is filled with the selection colour.
    int rowPixels = list->w() / 2 * Scaled(8);
    EXPECT_GT(CountPixels(window, list->x() + list->w() / 2, list->y() + Scaled(4), list->w() / 2,
                          Scaled(8), r, g, b),
              rowPixels / 2);
    // The focused list shows a dotted box along its edge: black dots on the white below
    // the rows.
    int bottom = list->y() + list->h() - 2;
    // The dotted edge is black in some pixels but not all: more than a quarter of the row and less
    // than its whole width.
    int black = CountPixels(window, list->x() + 2, bottom, list->w() - 4, 1, 0, 0, 0);
    EXPECT_GT(black, (list->w() - 4) / 4);
    EXPECT_LT(black, list->w() - 4);

    // The focused Disk menu is not painted like a selection.
    BView* menu = window->FindView("menu");
    Fl::focus(menu->Widget());
    menu->Widget()->redraw();
    Settle();
    Fl_Widget* choice = menu->Widget();
    // Less than a quarter of the menu's pixels may be the selection colour.
    EXPECT_LT(CountPixels(window, choice->x(), choice->y(), choice->w(), choice->h(), r, g, b),
              choice->w() * choice->h() / 4);
}

TEST_F(InstallerWindow, TheFolderChooserOpensOverTheWindowOnTheDestination)
{
    InstallerWin* window = Open(Standard().Build());
    UseDestination(window, fDestination.Path());
    window->SetPosition(LibWindow::kCenter, nullptr);
    window->Show();
    Click(window, "button"); // Agree
    Settle();
    ClickView(window->FindView("folder"));
    Settle();
    LibFilePanel* panel = window->FilePanel();
    ASSERT_TRUE(panel->IsShowing());
    Fl_Window* chooser = panel->Window();
    Fl_Window* main = window->FlWindow();
    // Centred over the installer.
    EXPECT_NEAR(chooser->x() + chooser->w() / 2, main->x() + main->w() / 2, 2);
    EXPECT_NEAR(chooser->y() + chooser->h() / 2, main->y() + main->h() / 2, 2);
    // The chooser may be resized, unlike the installer window.
    EXPECT_TRUE(guitest::WindowSizeMayChange(chooser));
    // The destination's folder shows, the destination highlighted: Open keeps it.
    std::string parent = fs::path(fDestination.Path()).parent_path();
    // The panel opens on the destination's parent with the destination highlighted.
    EXPECT_EQ(panel->PanelPath(), parent);
    fAlerts.Clear();
    fAlerts.QueueAnswer(1);
    PressKey(chooser, FL_Enter, "\r"); // Open
    Settle();
    EXPECT_EQ(window->Engine().DestinationPath(), fDestination.Path());

    // A path typed into the field, then a new folder made there and chosen.
    ClickView(window->FindView("folder"));
    Settle();
    Fl_Input* field = nullptr;
    Fl_Button* create = nullptr;
    for (int i = 0; i < chooser->children(); i++) {
        if (auto* input = dynamic_cast<Fl_Input*>(chooser->child(i)))
            field = input;
        auto* button = dynamic_cast<Fl_Button*>(chooser->child(i));
        if (button != nullptr && button->label() != nullptr &&
            std::string(button->label()) == "New Folder")
            create = button;
    }
    ASSERT_NE(field, nullptr);
    ASSERT_NE(create, nullptr);
    field->take_focus();
    field->value("");
    std::string typed = fDestination.Path();
    // Typed a key at a time, as a user types.
    for (char c : typed) {
        char text[2] = {c, 0};
        PressKey(chooser, c, text);
    }
    PressKey(chooser, FL_Enter, "\r");
    Settle();
    EXPECT_EQ(panel->PanelPath(), fDestination.Path());
    ClickAt(chooser, create->x() + 3, create->y() + 3);
    Settle();
    EXPECT_TRUE(fs::is_directory(fDestination / "New Folder"));
    // A second press finds "New Folder" taken and makes "New Folder 2".
    ClickAt(chooser, create->x() + 3, create->y() + 3);
    Settle();
    EXPECT_TRUE(fs::is_directory(fDestination / "New Folder 2"));

    // The folder shown goes before New Folder is pressed: the user is told, and the panel
    // shows the nearest folder left.
    std::string going = fDestination / "Going";
    fs::create_directories(going);
    panel->SetPanelDirectory(going.c_str());
    // Gone after the panel shows it, so New Folder finds no folder to make one in.
    fs::remove(going);
    fAlerts.Clear();
    ClickAt(chooser, create->x() + 3, create->y() + 3);
    Settle();
    ASSERT_EQ(fAlerts.CountAlerts(), 1);
    EXPECT_EQ(
        fAlerts.LastAlert().text.rfind("A new folder could not be made in '" + going + "': ", 0),
        0u)
        << fAlerts.LastAlert().text;
    EXPECT_FALSE(fs::exists(going));
    // The panel falls back to the nearest existing folder above, fDestination.
    EXPECT_EQ(panel->PanelPath(), fDestination.Path());
    ASSERT_TRUE(panel->SelectEntry("New Folder 2"));

    panel->Open();
    Settle();
    EXPECT_EQ(window->Engine().DestinationPath(), fDestination / "New Folder 2");
}

// Where a user starts: a fresh home without the package's default folder, no destination
// chosen, the keyboard only.
class FreshHome : public InstallerWindow
{
protected:
    // Each test starts without the default folder and removes it again afterwards, with Notes.txt.
    void SetUp() override
    {
        InstallerWindow::SetUp();
        fs::remove_all(fApplications);
    }
    void TearDown() override
    {
        InstallerWindow::TearDown();
        fs::remove_all(fApplications);
        fs::remove(scratch::Home() + "/Notes.txt");
    }

    // The usual package with "Applications" as its default folder; Notes.txt goes to the
    // home folder, so that a run changes something outside its installation folder.
    InstallerWin* OpenWithDefaults()
    {
        Package package = Standard();
        package.Config().AddString(config::kOptDefaultFolder, "Applications");
        scratch::WriteFile(fSources / "Notes.txt", "notes\n");
        BMessage home = Meta("False", "User", "Replace");
        package.AddItem(fSources / "Notes.txt", 100, &home);
        InstallerWin* window = Open(package.Build());
        window->Show();
        Settle();
        return window;
    }

    // Return on Agree, Return on Install.
    void AgreeAndInstall(InstallerWin* window)
    {
        PressKey(window, FL_Enter, "\r");
        Settle();
        ASSERT_EQ(window->Stage(), InstallerWin::InstallStage::kDestination);
        WaitUntilPressable(window, "button");
        PressKey(window, FL_Enter, "\r");
    }

    // The default folder, Applications, in the home folder.
    const fs::path fApplications = fs::path(scratch::Home()) / "Applications";
};

TEST_F(FreshHome, ReturnOnAgreeAndInstallInstallsIntoTheDefaultFolder)
{
    InstallerWin* window = OpenWithDefaults();
    // The default folder is the destination though it does not exist yet.
    EXPECT_EQ(window->Engine().DestinationPath(), fApplications.string());
    // A mount elsewhere leaves a destination that is still to be made.
    BMessage notice(B_NODE_MONITOR);
    notice.AddInt32("opcode", B_DEVICE_MOUNTED);
    window->PostMessage(notice);
    Settle();
    EXPECT_EQ(window->Engine().DestinationPath(), fApplications.string());
    // Not made by the notice; it is made when the run starts.
    EXPECT_FALSE(fs::exists(fApplications)) << "made before the installation starts";

    AgreeAndInstall(window);
    ASSERT_TRUE(Pump([&] { return fApp->fQuitRequests > 0; }));
    EXPECT_TRUE(fs::exists(fApplications / "Sample/Tool"));
    EXPECT_TRUE(fs::exists(fApplications / "Sample/Docs/Guide/intro.txt"));
    EXPECT_EQ(window->ExitStatus(), 0);
    for (const RecordedAlert& alert : fAlerts.Alerts())
        EXPECT_EQ(alert.text.find("cannot be found"), std::string::npos) << alert.text;
}

TEST_F(FreshHome, ClosingWhileTheCompletionShowsUndoesNothing)
{
    InstallerWin* window = OpenWithDefaults();
    // Holding keeps shown alerts waiting unanswered, so the completion stays on screen while the
    // window is closed.
    fAlerts.SetHolding(true);
    AgreeAndInstall(window);
    // The completion waits on screen (its status line went just before it).
    ASSERT_TRUE(Pump([&] {
        return fAlerts.CountWaiting() > 0 && Text(window, "instruction") == "Installation Complete";
    })) << Text(window, "instruction");
    CloseBox(window);
    // The close ends the application with the run finished; nothing is stopped or undone.
    ASSERT_TRUE(Pump([&] { return fApp->fQuitRequests > 0 && !window->Engine().IsRunning(); }));
    Settle();
    fAlerts.SetHolding(false);
    EXPECT_EQ(fAlerts.LastAlert().text, "Installation successfully completed.");
    EXPECT_TRUE(fs::exists(fApplications / "Sample/Tool"));
    // Notes.txt, placed outside the installation folder, keeps its new contents.
    EXPECT_EQ(scratch::ReadFile(scratch::Home() + "/Notes.txt"), "notes\n");
    EXPECT_EQ(window->ExitStatus(), 0);
}

TEST_F(FreshHome, StopThenKeepOrUndo)
{
    struct Case {
        // -1 leaves the question to the default button.
        int32 answer; // to "Undo the changes made so far?": the default, or "Undo"
        // Whether the run's changes are expected to stay.
        bool kept;
    };
    for (const Case& c : {Case{-1, true}, Case{1, false}}) {
        SCOPED_TRACE(c.kept ? "keep" : "undo");
        fs::remove_all(fApplications);
        fs::remove(scratch::Home() + "/Extra.txt");
        BlockingPrompt blocking;
        SetReplacePrompt(&blocking);
        // The second item waits in its replace prompt, after Extra.txt was placed.
        Package package(fWork.Path());
        package.Config().AddString(config::kOptDefaultFolder, "Applications");
        BMessage home = Meta("False", "User", "Replace");
        package.AddItem(fSources / "Extra.txt", 100, &home);
        BMessage prompt = Meta("False", "User", "Prompt");
        // Tool's old copy in the home folder gives the second item its prompt.
        scratch::WriteFile(scratch::Home() + "/Tool", "old tool\n");
        package.AddItem(fSources / "Tool", 100, &prompt);
        InstallerWin* window = Open(package.Build());
        window->Show();
        Settle();
        AgreeAndInstall(window);
        ASSERT_TRUE(Pump([&] { return blocking.Asked(); }));
        fAlerts.Clear();
        // Every alert is answered by this rule: the undo question by the case's answer when it is
        // 0 or more, any other alert by its default button.
        fAlerts.SetRule([&c](const BAlert& alert) {
            // Return answers what is not scripted: the default button.
            if (alert.Text() == "Undo the changes made so far?" && c.answer >= 0)
                return c.answer;
            return alert.DefaultButton();
        });
        WaitUntilPressable(window, "button");
        PressKey(window, FL_Enter, "\r"); // Stop, confirmed with Return
        ASSERT_TRUE(
            Pump([&] { return !window->Engine().IsRunning() && fAlerts.CountAlerts() >= 3; }));
        Settle();
        fAlerts.SetRule(nullptr);
        SetReplacePrompt(nullptr);
        // Index 2: the confirmation, the stopped notice, then the undo question.
        EXPECT_EQ(fAlerts.Alerts()[2].text, "Undo the changes made so far?");
        // The default button of the undo question is Keep, so Return keeps.
        EXPECT_EQ(fAlerts.Alerts()[2].buttons[size_t(fAlerts.Alerts()[2].defaultButton)], "Keep");
        // A stopped run ends the program with status 130.
        EXPECT_EQ(window->ExitStatus(), 130);
        EXPECT_EQ(fs::exists(fApplications / "Sample/Log"), c.kept);
        // Undoing also removes the Applications folder the run made.
        EXPECT_EQ(fs::exists(fApplications), c.kept) << "the roots as before";
        EXPECT_EQ(fs::exists(scratch::Home() + "/Extra.txt"), c.kept);
        EXPECT_EQ(scratch::ReadFile(scratch::Home() + "/Tool"), "old tool\n");
        if (!c.kept) {
            EXPECT_EQ(Text(window, "instruction"), "The changes have been undone.");
        }
        fs::remove(scratch::Home() + "/Tool");
        // Cleared before the window quits, so TearDown does not reach it through fApp.
        fApp->fWindow = nullptr;
        window->Quit();
        Settle();
    }
}

TEST_F(FreshHome, TheFolderChooserIsReachedNamedAndAnsweredFromTheKeyboard)
{
    InstallerWin* window = OpenWithDefaults();
    PressKey(window, FL_Enter, "\r"); // Agree
    Settle();
    auto* folder = ViewOf<LibPictureButton>(window, "folder");
    // Up to 8 Tab presses to reach the folder button.
    for (int i = 0; i < 8 && !folder->HasFocus(); i++)
        PressKey(window, FL_Tab, "\t");
    ASSERT_TRUE(folder->HasFocus());
    // The focus is drawn around the button.
    rgb_color mark = ui_color(B_KEYBOARD_NAVIGATION_COLOR);
    Fl_Widget* widget = folder->Widget();
    // Over half of the button's top row is the navigation colour.
    EXPECT_GT(CountPixels(window, widget->x(), widget->y(), widget->w(), 1, mark.red, mark.green,
                          mark.blue),
              widget->w() / 2);

    LibFilePanel* panel = window->FilePanel();
    // Space and Return each open the chooser from the focused button; the panel is hidden before
    // each.
    for (const char* key : {" ", "\r"}) {
        SCOPED_TRACE(key[0] == ' ' ? "Space" : "Return");
        panel->Hide();
        Settle();
        PressKey(window, key[0] == ' ' ? ' ' : FL_Enter, key);
        Settle();
        ASSERT_TRUE(panel->IsShowing());
    }
    Fl_Window* chooser = panel->Window();
    // The chooser is a transient window of the installer window.
    EXPECT_EQ(guitest::TransientFor(chooser), fl_xid(window->FlWindow()));

    Fl_Input* field = nullptr;
    Fl_Button* create = nullptr;
    for (int i = 0; i < chooser->children(); i++) {
        if (auto* input = dynamic_cast<Fl_Input*>(chooser->child(i)))
            field = input;
        auto* button = dynamic_cast<Fl_Button*>(chooser->child(i));
        if (button != nullptr && button->label() != nullptr &&
            std::string(button->label()) == "New Folder")
            create = button;
    }
    ASSERT_NE(field, nullptr);
    ASSERT_NE(create, nullptr);
    // Types the text a key at a time, then Return.
    auto type = [&](const std::string& text) {
        for (char c : text) {
            char one[2] = {c, 0};
            PressKey(chooser, c, one);
        }
        PressKey(chooser, FL_Enter, "\r");
        Settle();
    };
    // A typed folder that does not exist is said so; the chooser stays where it was.
    std::string shown = panel->PanelPath();
    fAlerts.Clear();
    field->take_focus();
    field->value("");
    type(scratch::Home() + "/No such folder");
    ASSERT_EQ(fAlerts.CountAlerts(), 1);
    EXPECT_EQ(fAlerts.LastAlert().text,
              "The folder '" + scratch::Home() + "/No such folder' does not exist.");
    EXPECT_EQ(panel->PanelPath(), shown);

    // New Folder offers the new folder's name in the field: typing over it names it.
    create->do_callback();
    Settle();
    ASSERT_EQ(Fl::focus(), field);
    type("Tools");
    EXPECT_TRUE(fs::is_directory(fs::path(shown) / "Tools"));
    // The typed name replaced "New Folder" instead of making a second folder.
    EXPECT_FALSE(fs::exists(fs::path(shown) / "New Folder"));
    PressKey(chooser, FL_Escape);
    Settle();
    fs::remove_all(fs::path(shown) / "Tools");
}

TEST_F(InstallerWindow, ANewFreeSpaceFigureLeavesNothingOfTheOldOne)
{
    InstallerWin* window = Open(Standard().Build());
    UseDestination(window, fDestination.Path());
    window->Show();
    Click(window, "button"); // Agree
    Settle();
    auto* figure = ViewOf<BStringView>(window, "volume_size");
    Fl_Widget* widget = figure->Widget();
    // What lies left of the figure (the disk menu, the box) as drawn cleanly.
    fl_font(widget->labelfont(), widget->labelsize());
    // The left edge of the figure's text, less a scaled margin of 16, bounds the area left of the
    // figure.
    int right = widget->x() + widget->w() - int(fl_width(figure->Text())) - Scaled(16);
    int width = right - widget->x();
    ASSERT_GT(width, 0);
    int clean = CountDarkPixels(window, widget->x(), widget->y(), width, widget->h());
    // A much longer figure, then the real one again, as after choosing another disk.
    figure->SetText("888888888888888888888888 MB");
    Settle();
    ASSERT_GT(CountDarkPixels(window, widget->x(), widget->y(), width, widget->h()), clean);
    // Shows the real figure again; the area must return to its clean drawing.
    window->SetDestinationPath();
    Settle();
    EXPECT_EQ(CountDarkPixels(window, widget->x(), widget->y(), width, widget->h()), clean);
}
