#include "LibFilePanel.h"

#include "GuiEvents.h"
#include "GuiTestSupport.h"
#include "Scratch.h"
#include "WidgetTestSupport.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using widgettest::RecordingWindow;
using widgettest::Settle;

namespace
{

constexpr uint32 kFolderChosen = FourCC("fold");
constexpr const char* kFolderType = "application/x-vnd.Be-directory";

// The installer's folder chooser over a scratch tree:
//   Applications/ (with Tools/ and readme), Documents/, link-to-docs -> Documents,
//   .hidden/, notes.txt, run (executable), dangling -> missing
class FolderChooser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!MainThread::Init())
            GTEST_SKIP() << "no display";
        fs::create_directories(fRoot / "Applications/Tools");
        fs::create_directories(fRoot / "Documents");
        fs::create_directories(fRoot / ".hidden");
        scratch::WriteFile(fRoot / "Applications/readme", "text\n");
        scratch::WriteFile(fRoot / "notes.txt", "text\n");
        scratch::WriteFile(fRoot / "run", "#!/bin/sh\n");
        fs::permissions(fRoot / "run", fs::perms::owner_exec, fs::perm_options::add);
        fs::create_directory_symlink("Documents", fRoot / "link-to-docs");
        fs::create_symlink("missing", fRoot / "dangling");
        fWindow = new RecordingWindow;
        fWindow->Show();
        fPanel = std::make_unique<LibFilePanel>(B_OPEN_PANEL, fWindow, kFolderChosen,
                                                B_DIRECTORY_NODE, false);
        fPanel->Filter().AddType(kFolderType);
        fPanel->SetPanelDirectory(fRoot.Path().c_str());
    }
    void TearDown() override
    {
        fPanel.reset();
        delete fWindow;
    }

    // The paths of the refs the window received so far, then forgets them.
    std::vector<std::string> Chosen()
    {
        Settle();
        std::vector<std::string> paths;
        for (const BMessage& message : fWindow->fReceived) {
            if (message.what != kFolderChosen)
                continue;
            entry_ref ref;
            for (int32 i = 0; message.FindRef("refs", i, &ref) == B_OK; i++)
                paths.push_back(ref.Path());
        }
        fWindow->fReceived.clear();
        return paths;
    }

    Fl_Browser* List() const { return Find<Fl_Browser>(); }
    Fl_Input* PathField() const { return Find<Fl_Input>(); }
    Fl_Button* Button(const char* label) const
    {
        return guitest::FindButton(fPanel->Window(), label);
    }
    template <class T> T* Find() const
    {
        Fl_Double_Window* window = fPanel->Window();
        for (int i = 0; i < window->children(); i++) {
            if (T* found = dynamic_cast<T*>(window->child(i)))
                return found;
        }
        return nullptr;
    }
    // Presses a button of the panel with the pointer.
    void Press(const char* label)
    {
        Fl_Button* button = Button(label);
        ASSERT_NE(button, nullptr) << label;
        guitest::ClickAt(fPanel->Window(), button->x() + button->w() / 2,
                         button->y() + button->h() / 2);
        Settle();
    }
    // Clicks the listed line (1 based); clicks 1 makes it a double-click.
    void ClickLine(int line, int clicks = 0)
    {
        Fl_Browser* list = List();
        // Every line is one line of the list's font high (the list is not scrolled).
        int height = fl_height(list->textfont(), list->textsize());
        int y = list->y() + Fl::box_dy(list->box()) + (line - 1) * height + height / 2;
        guitest::ClickAt(fPanel->Window(), list->x() + list->w() / 3, y, 0, clicks);
        Settle();
    }

    scratch::Dir fRoot{"chooser"};
    RecordingWindow* fWindow = nullptr;
    std::unique_ptr<LibFilePanel> fPanel;
};

using Strings = std::vector<std::string>;

} // namespace

TEST_F(FolderChooser, ListsOnlyFoldersAndLinksToFolders)
{
    EXPECT_EQ(fPanel->Entries(), Strings({"Applications", "Documents", "link-to-docs"}));
    EXPECT_EQ(List()->size(), 3);
    EXPECT_EQ(fPanel->PanelPath(), fRoot.Path());
    EXPECT_STREQ(PathField()->value(), fRoot.Path().c_str());
}

TEST_F(FolderChooser, OpenSendsTheHighlightedFolderElseTheOneShownAndStaysOpen)
{
    fPanel->Show();
    Settle();
    Press("Open");
    EXPECT_EQ(Chosen(), Strings({fRoot.Path()}));
    // The window may refuse the choice: the chooser stays for another one.
    EXPECT_TRUE(fPanel->IsShowing());
    ClickLine(2);
    Press("Open");
    EXPECT_EQ(Chosen(), Strings({fRoot / "Documents"}));
    // The refs of the last choice can be read back, once.
    entry_ref ref;
    fPanel->Rewind();
    ASSERT_EQ(fPanel->GetNextSelectedRef(&ref), B_OK);
    EXPECT_EQ(ref.Path(), fRoot / "Documents");
    EXPECT_NE(fPanel->GetNextSelectedRef(&ref), B_OK);
    // Hidden by the window when it accepts; shown again for the next choice.
    fPanel->Hide();
    EXPECT_FALSE(fPanel->IsShowing());
    fPanel->Show();
    EXPECT_TRUE(fPanel->IsShowing());
    EXPECT_EQ(fPanel->PanelPath(), fRoot.Path());
}

TEST_F(FolderChooser, DoubleClickGoesIntoAFolderAndParentComesBack)
{
    fPanel->Show();
    Settle();
    ClickLine(1);
    ClickLine(1, 1);
    EXPECT_EQ(fPanel->PanelPath(), fRoot / "Applications");
    EXPECT_EQ(fPanel->Entries(), Strings({"Tools"}));
    Press("Parent");
    EXPECT_EQ(fPanel->PanelPath(), fRoot.Path());
    // The installer's own way up goes to the same place.
    fPanel->SetPanelDirectory((fRoot / "Applications/Tools").c_str());
    fPanel->SetToParentDirectory();
    EXPECT_EQ(fPanel->PanelPath(), fRoot / "Applications");
    // Through a link the chooser lists where the link leads, under the link's name.
    fPanel->SetPanelDirectory((fRoot / "link-to-docs").c_str());
    EXPECT_EQ(fPanel->PanelPath(), fRoot / "link-to-docs");
    EXPECT_EQ(fPanel->Entries(), Strings({}));
    // The root has no parent: the chooser stays there.
    fPanel->SetPanelDirectory("/");
    fPanel->SetToParentDirectory();
    fPanel->GoToParent();
    EXPECT_EQ(fPanel->PanelPath(), "/");
}

TEST_F(FolderChooser, ATypedFolderIsShownAndAnythingElseRefused)
{
    fPanel->Show();
    Settle();
    Fl_Input* field = PathField();
    auto type = [&](const std::string& text) {
        field->value(text.c_str());
        field->take_focus();
        guitest::PressKey(fPanel->Window(), FL_Enter, "\r");
        Settle();
    };
    type(fRoot / "Applications/Tools/");
    EXPECT_EQ(fPanel->PanelPath(), fRoot / "Applications/Tools");
    type(fRoot / "notes.txt");
    type(fRoot / "no such folder");
    EXPECT_EQ(fPanel->PanelPath(), fRoot / "Applications/Tools");
    // The field shows the folder shown again after a refusal.
    EXPECT_STREQ(field->value(), (fRoot / "Applications/Tools").c_str());
    // A relative path starts from the folder shown, whatever the working folder.
    type("..");
    EXPECT_EQ(fPanel->PanelPath(), fRoot / "Applications");
    type("Tools");
    EXPECT_EQ(fPanel->PanelPath(), fRoot / "Applications/Tools");
    type("../../Documents");
    EXPECT_EQ(fPanel->PanelPath(), fRoot / "Documents");
    EXPECT_TRUE(Chosen().empty());
}

TEST_F(FolderChooser, KeysMoveTheHighlightAndReturnOpens)
{
    fPanel->Show();
    Settle();
    ClickLine(1);
    guitest::PressKey(fPanel->Window(), FL_Down);
    Settle();
    guitest::PressKey(fPanel->Window(), FL_Enter, "\r");
    Settle();
    EXPECT_EQ(Chosen(), Strings({fRoot / "Documents"}));
}

TEST_F(FolderChooser, OpensCentredOverTheWindowItServesAndOnTheScreen)
{
    fWindow->MoveTo(100, 80);
    Settle();
    fPanel->ShowOver(fWindow);
    fPanel->Show();
    Settle();
    Fl_Window* over = fWindow->FlWindow();
    Fl_Double_Window* panel = fPanel->Window();
    int sx = 0, sy = 0, sw = 0, sh = 0;
    Fl::screen_xywh(sx, sy, sw, sh, over->x(), over->y(), over->w(), over->h());
    int x = std::clamp(over->x() + (over->w() - panel->w()) / 2, sx, sx + sw - panel->w());
    int y = std::clamp(over->y() + (over->h() - panel->h()) / 2, sy, sy + sh - panel->h());
    EXPECT_EQ(panel->x(), x);
    EXPECT_EQ(panel->y(), y);
}

TEST_F(FolderChooser, NewFolderIsMadeHighlightedAndNumberedWhenTaken)
{
    fPanel->Show();
    Settle();
    Press("New Folder");
    Press("New Folder");
    EXPECT_TRUE(fs::is_directory(fRoot / "New Folder"));
    EXPECT_TRUE(fs::is_directory(fRoot / "New Folder 2"));
    Press("Open");
    EXPECT_EQ(Chosen(), Strings({fRoot / "New Folder 2"}));
}

TEST_F(FolderChooser, CancelAndTheCloseBoxHideWithoutAChoice)
{
    fPanel->Show();
    Settle();
    Press("Cancel");
    EXPECT_FALSE(fPanel->IsShowing());
    fPanel->Show();
    Settle();
    Fl::handle(FL_CLOSE, fPanel->Window());
    Settle();
    EXPECT_FALSE(fPanel->IsShowing());
    EXPECT_TRUE(Chosen().empty());
}

TEST_F(FolderChooser, NamesWithOddBytesAreListedAndSentAsTheyAre)
{
    const std::vector<std::string> names = {"@b bold", "tab\there", "caf\xc3\xa9", "\xff\xfe raw",
                                            "back\\slash"};
    for (const std::string& name : names)
        fs::create_directory(fRoot / ("Documents/" + name));
    fPanel->SetPanelDirectory((fRoot / "Documents").c_str());
    Strings sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(fPanel->Entries(), sorted);
    // The list shows each name as text: its lines carry no format of their own.
    for (int line = 1; line <= List()->size(); line++)
        EXPECT_EQ(std::string(List()->text(line)), "@." + sorted[line - 1]);
    for (const std::string& name : names) {
        ASSERT_TRUE(fPanel->SelectEntry(name.c_str())) << name;
        fPanel->Open();
        EXPECT_EQ(Chosen(), Strings({fRoot / ("Documents/" + name)})) << name;
    }
    EXPECT_FALSE(fPanel->SelectEntry("missing"));
}

TEST_F(FolderChooser, AHighlightedFolderThatDisappearedIsNotSent)
{
    fPanel->Show();
    Settle();
    ASSERT_TRUE(fPanel->SelectEntry("Documents"));
    fs::remove(fRoot / "link-to-docs");
    fs::remove(fRoot / "Documents");
    Press("Open");
    EXPECT_TRUE(Chosen().empty());
    // The listing shows what is there now, and the chooser is still open.
    EXPECT_EQ(fPanel->Entries(), Strings({"Applications"}));
    EXPECT_TRUE(fPanel->IsShowing());
}

TEST_F(FolderChooser, WhenTheFolderShownDisappearsTheNearestOneLeftIsShown)
{
    fPanel->Show();
    Settle();
    fPanel->SetPanelDirectory((fRoot / "Applications/Tools").c_str());
    fs::remove_all(fRoot / "Applications");
    Press("Open");
    EXPECT_TRUE(Chosen().empty());
    EXPECT_EQ(fPanel->PanelPath(), fRoot.Path());
    EXPECT_EQ(fPanel->Entries(), Strings({"Documents", "link-to-docs"}));
    // Going into a folder removed since it was listed stays in the folder shown.
    ASSERT_TRUE(fPanel->SelectEntry("Documents"));
    fs::remove(fRoot / "Documents");
    fPanel->EnterSelected();
    EXPECT_EQ(fPanel->PanelPath(), fRoot.Path());
    EXPECT_EQ(fPanel->Entries(), Strings({}));
}

TEST_F(FolderChooser, FileChoosersListFilesByTypeOrAll)
{
    LibFilePanel files(B_OPEN_PANEL, fWindow, kFolderChosen, B_FILE_NODE | B_DIRECTORY_NODE, false);
    files.SetPanelDirectory(fRoot.Path().c_str());
    // Nothing accepted yet.
    EXPECT_EQ(files.Entries(), Strings({}));
    files.Filter().AddType(kFolderType);
    files.Refresh();
    EXPECT_EQ(files.Entries(), Strings({"Applications", "Documents", "link-to-docs"}));
    files.Filter().AllowAllFiles(true);
    files.Refresh();
    EXPECT_EQ(files.Entries(),
              Strings({"Applications", "Documents", "link-to-docs", "notes.txt", "run"}));
}
