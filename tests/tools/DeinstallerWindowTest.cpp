// The deinstaller's window over a scratch installation: what it lists, the product panel,
// and what "Remove" and "Cancel" do to the disk.
#include "DeinstallerWindow.h"
#include "GuiPump.h"

#include "Application.h"
#include "Bitmap.h"
#include "Button.h"
#include "Configuration.h"
#include "Deinstaller.h"
#include "InstallImage.h"
#include "ListItem.h"
#include "ListView.h"
#include "MainThread.h"
#include "Message.h"
#include "Node.h"
#include "Scratch.h"
#include "ScriptedAlertPresenter.h"
#include "StringView.h"

#include <FL/Fl_Widget.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl_Double_Window.H>

// Last: the X11 headers it brings define names that other headers use.
#include "Screenshot.h"

namespace
{

using guitest::Pump;
using guitest::Settle;

namespace fs = std::filesystem;

// The installation tag is written into each placed entry's InstallBy attribute and given to the
// deinstaller as VQC:tag. Entries holding this value belong to this installation. An entry tagged
// otherwise, like Changed below, is listed as kept.
constexpr const char* kTag = "Example;1.0;2026-01-01;Maker;help@example.com;";

// Records the quit requests the window makes instead of ending anything.
class TestApp : public BApplication
{
public:
    TestApp() : BApplication("application/x-vnd.Velquor-deinstaller-test") {}
    // Answering no keeps the test process running after the window closes. The count lets a test
    // see that closing asked the application to quit.
    bool QuitRequested() override
    {
        fQuitRequests++;
        return false;
    }
    int fQuitRequests = 0;
};

// ASSERT_* inside a void helper returns only from the helper, so SetUp goes on after a failed tag.
// The streamed path names the entry that failed.
void Tag(const std::string& path, const std::string& value = kTag)
{
    BNode node(path.c_str());
    ASSERT_EQ(node.InitCheck(), B_OK) << path;
    ASSERT_EQ(node.WriteAttrString("InstallBy", &value), B_OK) << path;
}

bool IsOpen(const BWindow* window)
{
    // Only pointers are compared and the window is never dereferenced, so this can be asked safely
    // after the window has quit.
    const std::vector<BWindow*> windows = BWindow::Windows();
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// Clicks a button the way the toolkit does.
void Click(BWindow* window, const char* name)
{
    BView* view = window->FindView(name);
    ASSERT_NE(view, nullptr) << name;
    // do_callback runs the widget's callback directly, as a click would, without synthesising
    // mouse events.
    view->Widget()->do_callback();
}

// An installation over a scratch folder: two placed entries, one changed since (tagged by
// another installation), and one saved entry to put back.
class DeinstallerWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here leaves fApp null, which TearDown checks to know nothing was set up.
        if (!MainThread::Init())
            GTEST_SKIP() << "no display";
        scratch::WriteFile(fDest / "Tool", "placed tool");
        // Writing Docs/guide.txt creates the Docs folder. The folder is tagged as well, so it
        // counts as placed and is listed with its one inner item.
        scratch::WriteFile(fDest / "Docs/guide.txt", "placed guide");
        scratch::WriteFile(fDest / "Changed", "edited by the user");
        scratch::WriteFile(fDest / "Saved Files/Settings", "old settings");
        Tag(fDest / "Tool");
        Tag(fDest / "Docs");
        Tag(fDest / "Docs/guide.txt");
        // This tag belongs to another installation, so the plan keeps Changed with "changed since
        // installation".
        Tag(fDest / "Changed", "Other;2.0;;;;");

        BMessage& message = fMessage;
        message.AddString(config::kAppName, "Example");
        message.AddString(config::kVersion, "1.0");
        message.AddString(config::kReleaseDate, "2026-01-01");
        message.AddString(config::kCompany, "Maker");
        message.AddString(config::kSupportEmail, "help@example.com");
        message.AddBool(config::kEditBootscript, false);
        message.AddBool(config::kEditSetupEnv, false);
        // BRect bounds include both ends, so 0..149 by 0..199 gives a 150 x 200 picture, the size
        // the panel is later expected to have.
        BBitmap image(BRect(0, 0, 149, 199), B_RGB32);
        BMessage archive;
        image.Archive(&archive);
        message.AddMessage(config::kAboutImage, &archive);
        message.AddString("VQC:install_folder", "");
        message.AddString("VQC:tag", kTag);
        // Only top-level names get their own plan line. Docs/guide.txt is folded into Docs as "(1
        // item)".
        for (const char* name : {"Tool", "Docs", "Docs/guide.txt", "Changed"})
            message.AddString("VQC:installed", fDest / name);
        // The saved copy and the place it came from give the Restore line. If that place is taken
        // again, the entry is kept instead.
        message.AddString("VQC:saved", fDest / "Saved Files/Settings");
        message.AddString("VQC:saved_from", fDest / "Settings");
        // The application is created last, after the display check, so a skipped test never
        // constructs one.
        fApp = std::make_unique<TestApp>();
    }

    void Open()
    {
        // The configuration must be set before Plan, and the window is built from the planned
        // deinstaller, so its lines exist as soon as it is shown. The window writes its outcome
        // into fStatus: 0 after removal or cancel, 1 when some entry could not be removed.
        fDeinstaller.SetConfiguration(fMessage);
        fDeinstaller.Plan();
        fWindow = new DeinstallerWindow(fDeinstaller, &fStatus);
        fWindow->Show();
        // Settling runs the window's pending work, so its views exist before tests look them up.
        Settle();
    }

    void TearDown() override
    {
        if (fApp == nullptr)
            return;
        // Remove and Cancel close the window themselves, so Quit is called only on a window still
        // open. Settle lets the close finish before the application is destroyed.
        if (fWindow != nullptr && IsOpen(fWindow))
            fWindow->Quit();
        Settle();
        fApp.reset();
    }

    // The plan's lines, whole (the list shows long ones shortened).
    std::vector<std::string> Lines() const { return fWindow->Lines(); }

    // The lines as the list shows them.
    std::vector<std::string> ShownLines() const
    {
        std::vector<std::string> lines;
        auto* list = dynamic_cast<BListView*>(fWindow->FindView("plan_list"));
        // With no list view the result is empty, so a size assertion fails instead of crashing.
        // Each item is taken to be a BStringItem.
        if (list == nullptr)
            return lines;
        for (int32 i = 0; i < list->CountItems(); i++)
            lines.push_back(static_cast<BStringItem*>(list->ItemAt(i))->Text());
        return lines;
    }

    std::string Status() const
    {
        auto* view = dynamic_cast<BStringView*>(fWindow->FindView("status"));
        // A placeholder string keeps a missing view readable in the failure message.
        return view != nullptr ? view->Text() : "<missing>";
    }

    ScriptedAlertPresenter fAlerts;
    // Members are built in declaration order and destroyed in reverse. So fAlerts exists before
    // the scope routes the window's alerts to it, and it outlives that scope.
    ScopedAlertPresenter fScope{&fAlerts};
    scratch::Dir fDest{"deinstaller-window"};
    BMessage fMessage{0};
    Deinstaller fDeinstaller;
    std::unique_ptr<TestApp> fApp;
    DeinstallerWindow* fWindow = nullptr;
    // The window does not write -1 in these tests, so a test can tell whether an outcome was
    // reported.
    int fStatus = -1;
};

TEST_F(DeinstallerWindowTest, ListsThePlanBesideTheProductPanel)
{
    Open();
    EXPECT_EQ(std::string(fWindow->Title()), "Example 1.0 Deinstaller");
    // One removal line per top-level entry, with a count of what is inside.
    const std::vector<std::string> expected = {
        "Remove " + fDest / "Docs" + " (1 item)",
        "Remove " + fDest / "Tool",
        "Keep " + fDest / "Changed" + " (changed since installation)",
        "Restore " + fDest / "Saved Files/Settings" + " -> " + fDest / "Settings",
    };
    std::vector<std::string> lines = Lines();
    // Order is checked in LinesShowInOrderShortenedInTheMiddleToFitTheList; here only the set of
    // lines matters.
    std::vector<std::string> sortedLines = lines, sortedExpected = expected;
    std::sort(sortedLines.begin(), sortedLines.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sortedLines, sortedExpected);
    EXPECT_EQ(Status(), "Ready to remove.");

    // The panel and the plan's box share the window's background view.
    BView* box = fWindow->FindView("plan_box");
    ASSERT_NE(box, nullptr);
    InstallImage* panel = nullptr;
    // The image panel has no name, so it is found by type among the children of the plan box's
    // parent.
    for (int32 i = 0; panel == nullptr && i < box->Parent()->CountChildren(); i++)
        panel = dynamic_cast<InstallImage*>(box->Parent()->ChildAt(i));
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->AppName(), "Example");
    ASSERT_NE(panel->Image(), nullptr);
    EXPECT_EQ(panel->Image()->Bounds(), BRect(0, 0, 149, 199));
    // The panel ends before the box begins, so it sits beside the plan, not over it.
    EXPECT_LT(panel->Frame().right, box->Frame().left);
    EXPECT_EQ(panel->Frame().Width(), 150);
    EXPECT_EQ(panel->Frame().Height(), 200);
}

TEST_F(DeinstallerWindowTest, RemoveTakesOutThePlanAndSaysSo)
{
    Open();
    // Answers index the buttons in order. With {"Leave It", "Put Back"}, 1 picks "Put Back", so
    // Settings returns with its old content.
    fAlerts.QueueAnswer(1); // put the saved settings back
    Click(fWindow, "remove");
    // Pump keeps the event loop turning until the window has closed, or gives up and reports
    // false.
    ASSERT_TRUE(Pump([&] { return !IsOpen(fWindow); }));
    EXPECT_FALSE(scratch::Exists(fDest / "Tool"));
    EXPECT_FALSE(scratch::Exists(fDest / "Docs"));
    EXPECT_EQ(scratch::ReadFile(fDest / "Changed"), "edited by the user");
    EXPECT_EQ(scratch::ReadFile(fDest / "Settings"), "old settings");
    EXPECT_EQ(fStatus, 0);

    std::vector<RecordedAlert> alerts = fAlerts.Alerts();
    // The first alert asks about the saved entry and names its original place. The second reports
    // completion.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_NE(alerts[0].text.find(fDest / "Settings"), std::string::npos) << alerts[0].text;
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"Leave It", "Put Back"}));
    EXPECT_EQ(alerts[1].text, "Example 1.0 has been removed.");
    EXPECT_EQ(alerts[1].type, B_INFO_ALERT);
    // Quit requests can arrive after the window closes, so the loop settles once more before
    // counting.
    Settle();
    EXPECT_GE(fApp->fQuitRequests, 1);
}

TEST_F(DeinstallerWindowTest, LeavingTheSavedEntryKeepsItInItsFolder)
{
    Open();
    // 0 picks "Leave It", so Settings is not recreated and the saved copy stays in Saved Files.
    fAlerts.QueueAnswer(0);
    Click(fWindow, "remove");
    ASSERT_TRUE(Pump([&] { return !IsOpen(fWindow); }));
    EXPECT_FALSE(scratch::Exists(fDest / "Tool"));
    EXPECT_FALSE(scratch::Exists(fDest / "Settings"));
    EXPECT_EQ(scratch::ReadFile(fDest / "Saved Files/Settings"), "old settings");
}

TEST_F(DeinstallerWindowTest, CancelRemovesNothing)
{
    Open();
    Click(fWindow, "cancel");
    ASSERT_TRUE(Pump([&] { return !IsOpen(fWindow); }));
    EXPECT_EQ(scratch::ReadFile(fDest / "Tool"), "placed tool");
    EXPECT_EQ(scratch::ReadFile(fDest / "Docs/guide.txt"), "placed guide");
    EXPECT_EQ(scratch::ReadFile(fDest / "Saved Files/Settings"), "old settings");
    EXPECT_FALSE(scratch::Exists(fDest / "Settings"));
    // Cancel neither asks about the saved entry nor reports completion, yet it still reports
    // status 0.
    EXPECT_EQ(fAlerts.CountAlerts(), 0);
    EXPECT_EQ(fStatus, 0);
    Settle();
    EXPECT_GE(fApp->fQuitRequests, 1);
}

TEST_F(DeinstallerWindowTest, FailuresAreNamedInTheCompletionAlert)
{
    // A relative path among the installed entries cannot be removed. The other entries still are,
    // and the run ends with status 1 and a stop alert naming the failing entry.
    fMessage.AddString("VQC:installed", "relative/entry");
    Open();
    fAlerts.QueueAnswer(1);
    Click(fWindow, "remove");
    ASSERT_TRUE(Pump([&] { return !IsOpen(fWindow); }));
    EXPECT_FALSE(scratch::Exists(fDest / "Tool"));
    EXPECT_EQ(fStatus, 1);
    RecordedAlert last = fAlerts.LastAlert();
    EXPECT_EQ(last.type, B_STOP_ALERT);
    // rfind from position 0 matches only at the start, so this checks that the text begins with
    // the phrase.
    EXPECT_EQ(last.text.rfind("Example 1.0 could not be removed completely:", 0), 0u) << last.text;
    EXPECT_NE(last.text.find("relative/entry"), std::string::npos) << last.text;
}

TEST_F(DeinstallerWindowTest, WithoutAProductNameTheTitleIsTheFileName)
{
    // Without an application name, the title falls back to the running program's file name, here
    // test_tools.
    fMessage.RemoveName(config::kAppName);
    Open();
    EXPECT_EQ(std::string(fWindow->Title()), "test_tools");
}

} // namespace

TEST_F(DeinstallerWindowTest, LinesShowInOrderShortenedInTheMiddleToFitTheList)
{
    Open();
    // The plan's removals come first, in name order, then what is kept and restored.
    std::vector<std::string> lines = Lines();
    // Four lines: the Docs and Tool removals in name order, then the kept Changed line, then the
    // Restore line.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Remove " + fDest / "Docs" + " (1 item)");
    EXPECT_EQ(lines[1], "Remove " + fDest / "Tool");
    EXPECT_EQ(lines[2].rfind("Keep ", 0), 0u);
    EXPECT_EQ(lines[3].rfind("Restore ", 0), 0u);

    // This removal line runs well over a hundred characters, wider than the list, while its start
    // and its final file name are short.
    std::string deep = "Remove Documentation/" + std::string(120, 'd') + "/Last chapter.txt";
    // ShowLines replaces the list's contents. Lines still returns each line whole; only the
    // displayed items are shortened.
    fWindow->ShowLines({"Remove Tool (1 item)", deep});
    Settle();
    EXPECT_EQ(fWindow->Lines(), (std::vector<std::string>{"Remove Tool (1 item)", deep}));
    std::vector<std::string> shown = ShownLines();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Remove Tool (1 item)");
    auto* list = dynamic_cast<BListView*>(fWindow->FindView("plan_list"));
    // This byte sequence is the marker the list shows where text was cut out.
    EXPECT_NE(shown[1].find("\xE2\x80\xA6"), std::string::npos);
    EXPECT_EQ(shown[1].rfind("Remove Doc", 0), 0u) << shown[1];
    // The last 11 characters are the end of the file name, so the cut fell in the middle and both
    // ends survived.
    EXPECT_EQ(shown[1].substr(shown[1].size() - 11), "chapter.txt") << shown[1];
    // The width is measured with the list's own font, so the shortened line fits without clipping.
    EXPECT_LE(list->StringWidth(shown[1].c_str()), list->Bounds().Width());
}

TEST_F(DeinstallerWindowTest, KeptRowsGiveTheirReasonAndNeverLookAlike)
{
    // Marked not removable by the package; a placed folder that holds a file of the user's;
    // a saved entry whose place is taken again.
    scratch::WriteFile(fDest / "Settings.conf", "kept");
    // Three more kept reasons are set up here. Settings.conf is installed but recorded as not
    // removable. A user's file inside Docs keeps that folder. A new Settings file takes the place
    // the saved copy would return to.
    fMessage.AddString("VQC:installed", fDest / "Settings.conf");
    fMessage.AddString(config::kRecordNotRemovable, fDest / "Settings.conf");
    scratch::WriteFile(fDest / "Docs/notes of mine.txt", "the user's");
    scratch::WriteFile(fDest / "Settings", "new settings");
    Open();
    std::vector<std::string> kept;
    for (const std::string& line : Lines()) {
        if (line.rfind("Keep ", 0) == 0)
            kept.push_back(line);
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{
                        "Keep " + fDest / "Changed" + " (changed since installation)",
                        "Keep " + fDest / "Docs" + " (holds other files)",
                        "Keep " + fDest / "Saved Files/Settings" + " (original place taken)",
                        "Keep " + fDest / "Settings.conf" + " (not removable)",
                    }));

    // Long rows that differ only deep inside keep their file names whole and stay apart.
    std::string folders = "/" + std::string(60, 'a') + "/" + std::string(60, 'b') + "/";
    std::vector<std::string> rows = {
        "Keep " + folders + "one/Settings.conf (not removable)",
        "Keep " + folders + "two/Settings.conf (not removable)",
    };
    // The two rows share 120 characters of folder names and differ only in "one" versus "two".
    // Shortening must still keep them apart, and keep each file name and reason whole.
    fWindow->ShowLines(rows);
    Settle();
    std::vector<std::string> shown = ShownLines();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0], shown[1]);
    for (const std::string& line : shown) {
        EXPECT_NE(line.find("/Settings.conf (not removable)"), std::string::npos) << line;
        EXPECT_NE(line.find("\xE2\x80\xA6"), std::string::npos) << line;
    }
}

TEST_F(DeinstallerWindowTest, Screenshot)
{
    // Runs only when a screenshot folder is configured through the environment; otherwise the test
    // is skipped.
    if (!guitest::TakingScreenshots())
        GTEST_SKIP() << "VELQUOR_SCREENSHOT_DIR names no folder";
    Open();
    EXPECT_TRUE(guitest::Shot(fWindow->FlWindow(), "deinstaller"));
}
