/*
 * Tests HelpWindow mostly without running it. Each test writes a help file under its own base name
 * into the temporary folder through helptest::WriteHelp, then constructs a HelpWindow on that base
 * name. It then inspects the contents outline list, the help pane's text and the named child
 * views. WindowPtr deletes the window when the test ends. Only the resize test shows the window,
 * so only that test needs a display and skips without one.
 */
#include "HelpWindow.h"
#include "GuiPump.h"
#include "GuiScale.h"
#include "HelpTestFile.h"
#include "LibTextView.h"
#include "MainThread.h"
#include "MetaStringItem.h"
#include "OutlineListView.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <FL/Fl_Double_Window.H>

#include <memory>
#include <string>
// Last: the X11 headers it brings define names that other headers use.
#include "WindowProperties.h"

namespace
{

// A help window freed at the end of a test (it never runs).
struct WindowDeleter {
    void operator()(HelpWindow* window) const { delete window; }
};
using WindowPtr = std::unique_ptr<HelpWindow, WindowDeleter>;

WindowPtr OpenHelp(const std::string& baseName)
{
    return WindowPtr(new HelpWindow(baseName.c_str(), nullptr));
}

// Items that are not MetaStringItem yield "", so a wrong item fails the comparison instead of
// dereferencing null.
std::string Title(BListItem* item)
{
    auto* meta = dynamic_cast<MetaStringItem*>(item);
    return meta != nullptr ? meta->Text() : "";
}

} // namespace

TEST(HelpWindow, ContentsKeepTheirTreeAndStartCollapsed)
{
    helptest::WriteHelp("x-test-tree");
    WindowPtr window = OpenHelp("x-test-tree");
    BOutlineListView* list = window->ContentsList();
    // All five CONTENT entries of kHelpText are present in document order, including the two
    // nested under "Folder".
    ASSERT_EQ(list->FullListCountItems(), 5);
    EXPECT_EQ(Title(list->FullListItemAt(0)), "Introduction");
    EXPECT_EQ(Title(list->FullListItemAt(1)), "Folder");
    EXPECT_EQ(Title(list->FullListItemAt(2)), "Choosing");
    EXPECT_EQ(Title(list->FullListItemAt(3)), "Second");
    EXPECT_EQ(Title(list->FullListItemAt(4)), "Missing page");
    // "Choosing" sits one level deep, and "Second" has "Folder" as its parent.
    EXPECT_EQ(list->LevelOf(list->FullListItemAt(2)), 1u);
    EXPECT_EQ(list->Superitem(list->FullListItemAt(3)), list->FullListItemAt(1));
    // "Folder" has sub-entries, so only the three top entries show.
    EXPECT_EQ(list->CountItems(), 3);
    EXPECT_FALSE(list->IsExpanded(1));

    auto* second = dynamic_cast<MetaStringItem*>(list->FullListItemAt(3));
    const char* value = nullptr;
    // Index 1 is the second VIEW attribute of "Second"; repeated attributes keep every value in
    // order.
    ASSERT_EQ(second->Metadata().FindString("VIEW", 1, &value), B_OK);
    EXPECT_STREQ(value, "InstallerWin/size");
    // The help path's leaf is the base name plus ".help".
    EXPECT_EQ(std::string(window->HelpPath().Leaf()), "x-test-tree.help");
    EXPECT_STREQ(window->Title(), "Help");
    EXPECT_NE(window->FindView("content_scroll"), nullptr);
    EXPECT_NE(window->FindView("help_scroll"), nullptr);
    EXPECT_EQ(window->FindView("help_pane"), window->HelpPane());
}

TEST(HelpWindow, TopicInACollapsedSubEntryExpandsItsParentAndShowsItsPage)
{
    helptest::WriteHelp("x-test-sub");
    WindowPtr window = OpenHelp("x-test-sub");
    BOutlineListView* list = window->ContentsList();
    ASSERT_TRUE(window->HelpForInterface("InstallerWin/folder/install_box/bgview"));
    // The first of the two entries naming the path wins.
    BListItem* selected = list->ItemAt(list->CurrentSelection());
    EXPECT_EQ(Title(selected), "Choosing");
    // Selecting a nested topic expands "Folder", so all five entries become visible.
    EXPECT_TRUE(list->IsExpanded(1));
    EXPECT_EQ(list->CountItems(), 5);
    // With everything above it expanded, the visible index equals the full-list index.
    EXPECT_EQ(list->IndexOf(selected), list->FullListIndexOf(selected));

    // A kContentSelected message shows the page of the currently selected entry.
    BMessage selection(HelpWindow::kContentSelected);
    window->MessageReceived(&selection);
    EXPECT_STREQ(window->HelpPane()->Text(), "Choose Install then wait.");
}

TEST(HelpWindow, UnknownViewPathChangesNothing)
{
    helptest::WriteHelp("x-test-none");
    WindowPtr window = OpenHelp("x-test-none");
    // The call first selects "Introduction", so there is a selection to compare against after the
    // failed lookups.
    ASSERT_TRUE(window->HelpForInterface("InstallerWin/bgview"));
    int32 before = window->ContentsList()->CurrentSelection();
    EXPECT_FALSE(window->HelpForInterface("InstallerWin/nothing"));
    EXPECT_FALSE(window->HelpForInterface("installerwin/bgview")); // case matters
    EXPECT_EQ(window->ContentsList()->CurrentSelection(), before);
}

TEST(HelpWindow, PagesShowByNameAndAMissingPageEmptiesThePane)
{
    helptest::WriteHelp("x-test-pages");
    WindowPtr window = OpenHelp("x-test-pages");
    window->HelpForContent("folder");
    // <P/> becomes a blank line, that is two newlines, while <BR/> gives one.
    EXPECT_STREQ(window->HelpPane()->Text(), "Where it goes.\n\nPick a folder.");
    window->HelpForContent("intro");
    EXPECT_STREQ(window->HelpPane()->Text(), "Agree:\nIf a licence is shown, read it.");
    // The 'nowhere' entry has no PAGE element, so the pane is cleared rather than left on the
    // previous page.
    window->HelpForContent("nowhere");
    EXPECT_STREQ(window->HelpPane()->Text(), "");
}

TEST(HelpWindow, WithoutAnyHelpTheContentsStayEmpty)
{
    // No file is written for this base name, so the window opens with nothing to list.
    WindowPtr window = OpenHelp("x-test-absent");
    EXPECT_EQ(window->ContentsList()->FullListCountItems(), 0);
    EXPECT_FALSE(window->HelpForInterface("InstallerWin/bgview"));
}

TEST(HelpWindow, FileWithoutContentsGivesAnEmptyList)
{
    // The file has pages but no CONTENTS, yet HelpForContent still finds the page by name.
    helptest::WriteHelp("x-test-nocontents", "<PAGE NAME='a'>text</PAGE>");
    WindowPtr window = OpenHelp("x-test-nocontents");
    EXPECT_EQ(window->ContentsList()->FullListCountItems(), 0);
    window->HelpForContent("a");
    EXPECT_STREQ(window->HelpPane()->Text(), "text");
}

TEST(HelpWindow, ClosingTheWindowRemovesTheUnpackedFileFromTheTemporaryFolder)
{
    std::string path = helptest::WriteHelp("x-test-remove");
    // Deleting the window removes the help file it read from the temporary folder.
    OpenHelp("x-test-remove").reset();
    EXPECT_FALSE(scratch::Exists(path));
}

TEST(HelpWindow, TheUserMayResizeItAndThePaneFollows)
{
    if (!MainThread::Init())
        GTEST_SKIP() << "no display";
    helptest::WriteHelp("x-test-resize");
    WindowPtr window = OpenHelp("x-test-resize");
    window->Show();
    guitest::Settle();
    Fl_Window* shown = window->FlWindow();
    // These checks read the window manager hints: the window may be resized but not maximized.
    EXPECT_TRUE(guitest::WindowSizeMayChange(shown));
    unsigned long functions = guitest::WindowFunctions(shown);
    EXPECT_TRUE(functions & guitest::kWmResize);
    EXPECT_FALSE(functions & guitest::kWmMaximize);
    // It never shrinks below the size it opens at, where the text reads well.
    std::pair<int, int> minimum = guitest::WindowMinimumSize(shown);
    EXPECT_GE(minimum.first, shown->w());
    EXPECT_GE(minimum.second, shown->h());

    BRect pane = window->FindView("help_scroll")->Frame();
    BRect contents = window->FindView("content_scroll")->Frame();
    // The window manager makes it 100 wider and 60 taller.
    shown->resize(shown->x(), shown->y(), shown->w() + Scaled(100), shown->h() + Scaled(60));
    guitest::Settle();
    BRect grown = window->FindView("help_scroll")->Frame();
    EXPECT_EQ(grown.Width(), pane.Width() + 100);
    EXPECT_EQ(grown.Height(), pane.Height() + 60);
    BRect list = window->FindView("content_scroll")->Frame();
    // The contents list keeps its width and only gains height, so the help pane takes all of the
    // extra width.
    EXPECT_EQ(list.Width(), contents.Width());
    EXPECT_EQ(list.Height(), contents.Height() + 60);
    // The pane's text follows its new width.
    EXPECT_EQ(window->HelpPane()->TextRect().Width(), window->HelpPane()->Bounds().Width());
    window->Hide();
}
