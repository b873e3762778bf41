/*
 * Tests HelpManager, which maps a program signature to a help file and answers help request
 * messages. ViewPath and BaseName are checked as plain functions. AddHelpFile packs a help file
 * into a program's resources, and HelpWindow::ExtractHelp recovers it by the destination's file
 * name. The last two tests need a display: MainThread::Init must succeed before any window exists.
 * MainThread::RunUntil then polls until the window that MessageReceived opens shows the expected
 * page.
 */
#include "HelpManager.h"
#include "AppDefs.h"
#include "Configuration.h"
#include "HelpTestFile.h"
#include "HelpWindow.h"
#include "LibAppResource.h"
#include "LibTextView.h"
#include "LibWindow.h"
#include "MainThread.h"
#include "Message.h"
#include "MetaStringItem.h"
#include "OutlineListView.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(HelpManager, BaseNameIsTheSignatureAfterItsLastSlash)
{
    // A new manager holds no window until a help request arrives.
    HelpManager manager;
    EXPECT_EQ(manager.Window(), nullptr);
    // BaseName keeps what follows the last slash, so "application/x-vnd.Harlune.Velq" gives
    // "x-vnd.Harlune.Velq".
    manager.SetSignature("application/x-vnd.Harlune.Velq");
    EXPECT_STREQ(manager.BaseName().String(), "x-vnd.Harlune.Velq");
    // With no slash at all, the whole signature is the base name.
    manager.SetSignature("plain");
    EXPECT_STREQ(manager.BaseName().String(), "plain");
}

TEST(HelpManager, ViewPathJoinsWindowAndViewsInOrder)
{
    // ViewPath puts the "window" string first and then every "view" value in the order added. The
    // views run from the requested view out to its outermost parent, as LibWindow::HelpRequest
    // builds them in the last test.
    BMessage request(kHelpRequestMessage);
    request.AddString("window", "InstallerWin");
    request.AddString("view", "folder");
    request.AddString("view", "install_box");
    request.AddString("view", "bgview");
    EXPECT_STREQ(HelpManager::ViewPath(request).String(), "InstallerWin/folder/install_box/bgview");
}

TEST(HelpManager, OtherMessagesOpenNoWindow)
{
    HelpManager manager;
    // Neither a message with another code nor a null pointer creates a window.
    BMessage other(FourCC("abcd"));
    manager.MessageReceived(&other);
    manager.MessageReceived(nullptr);
    EXPECT_EQ(manager.Window(), nullptr);
}

TEST(HelpManager, AddHelpFileStoresItAndTheCopyFindsIt)
{
    scratch::Dir dir("stub");
    std::string stub = dir / "installer";
    // A copy of a real program: this test's own executable.
    std::filesystem::copy_file("/proc/self/exe", stub);
    std::string help = dir / "x-test-added.help";
    scratch::WriteFile(help, helptest::kHelpText);
    {
        // The inner block ends the read-write resources object before the same file is reopened
        // read-only below.
        LibAppResource resources(stub.c_str(), B_READ_WRITE);
        ASSERT_TRUE(resources.IsAttached());
        EXPECT_TRUE(HelpManager::AddHelpFile(help.c_str(), resources));
    }
    LibAppResource copy(stub.c_str(), B_READ_ONLY);
    scratch::Dir out("out");
    std::string unpacked = out / "x-test-added.help";
    // The entry was stored under "x-test-added.help", the same leaf as this destination.
    ASSERT_TRUE(HelpWindow::ExtractHelp(copy, unpacked.c_str()));
    EXPECT_EQ(scratch::ReadFile(unpacked), helptest::kHelpText);
    // The archive's entry carries the help file's name, so a differently named
    // destination finds nothing.
    EXPECT_FALSE(HelpWindow::ExtractHelp(copy, (out / "other.help").c_str()));
}

TEST(HelpManager, ALinkedHelpFileIsStoredByItsContentsUnderTheLinksName)
{
    scratch::Dir dir("stub");
    std::string stub = dir / "installer";
    std::filesystem::copy_file("/proc/self/exe", stub);
    std::string real = dir / "elsewhere.txt";
    scratch::WriteFile(real, helptest::kHelpText);
    std::string help = dir / "x-test-linked.help";
    // The help path is a symlink, and its target has a different name.
    std::filesystem::create_symlink(real, help);
    {
        LibAppResource resources(stub.c_str(), B_READ_WRITE);
        // The entry must take the link's name and the target's bytes.
        EXPECT_TRUE(HelpManager::AddHelpFile(help.c_str(), resources));
    }
    // On another machine the target is gone: the stored entry must still be the file.
    std::filesystem::remove(real);
    LibAppResource copy(stub.c_str(), B_READ_ONLY);
    scratch::Dir out("out");
    std::string unpacked = out / "x-test-linked.help";
    ASSERT_TRUE(HelpWindow::ExtractHelp(copy, unpacked.c_str()));
    // The unpacked result is a regular file holding the text, not a recreated link.
    EXPECT_FALSE(std::filesystem::is_symlink(unpacked));
    EXPECT_EQ(scratch::ReadFile(unpacked), helptest::kHelpText);
}

TEST(HelpManager, AddHelpFileWithAMissingFileStoresNothing)
{
    scratch::Dir dir("stub");
    std::string stub = dir / "installer";
    // The stub is plain text rather than a program, and its bytes are compared afterwards.
    scratch::WriteFile(stub, "stub");
    HelpManager manager;
    // Both the instance overload and the static overload report failure for a file that is not
    // there.
    EXPECT_FALSE(manager.AddHelpFile((dir / "missing.help").c_str()));
    {
        LibAppResource resources(stub.c_str(), B_READ_WRITE);
        EXPECT_FALSE(HelpManager::AddHelpFile((dir / "missing.help").c_str(), resources));
    }
    // The stub still reads "stub", so nothing was appended to it.
    EXPECT_EQ(scratch::ReadFile(stub), "stub");
}

// On screen: a help request opens the window on the view's page; the close box hides it
// and the next request shows the same window again.
TEST(HelpManager, HelpRequestShowsTheViewsPageAndCloseOnlyHides)
{
    ASSERT_TRUE(MainThread::Init()) << "run the GUI tests under xvfb-run";
    // WriteHelp writes "x-test-gui.help" into the temporary folder, matching the BaseName of the
    // signature set next.
    helptest::WriteHelp("x-test-gui");
    HelpManager manager;
    manager.SetSignature("application/x-test-gui");

    BMessage request(kHelpRequestMessage);
    request.AddString("window", "InstallerWin");
    request.AddString("view", "folder");
    request.AddString("view", "install_box");
    request.AddString("view", "bgview");
    // This path names the "Choosing" topic, whose page is 'choose'. Rendering drops the unknown
    // <I>gone</I>, so the pane reads "Choose Install then wait.".
    manager.MessageReceived(&request);
    HelpWindow* window = manager.Window();
    ASSERT_NE(window, nullptr);
    MainThread::RunUntil([&] {
        return !window->IsHidden() &&
               std::string(window->HelpPane()->Text()) == "Choose Install then wait.";
    });
    EXPECT_FALSE(window->IsHidden());

    // A quit request hides the help window; IsQuitting staying false shows the window object
    // survives for reuse.
    window->PostMessage(B_QUIT_REQUESTED);
    MainThread::RunUntil([&] { return window->IsHidden(); });
    MainThread::Drain();
    EXPECT_FALSE(window->IsQuitting());

    // With only "bgview", the path is "InstallerWin/bgview", which selects the "Introduction"
    // topic and its 'intro' page.
    BMessage again(kHelpRequestMessage);
    again.AddString("window", "InstallerWin");
    again.AddString("view", "bgview");
    manager.MessageReceived(&again);
    // The manager hands the request to the hidden window rather than opening a second one.
    EXPECT_EQ(manager.Window(), window);
    MainThread::RunUntil([&] {
        return !window->IsHidden() &&
               std::string(window->HelpPane()->Text()) == "Agree:\nIf a licence is shown, read it.";
    });
    // The application's own quit is agreed to.
    EXPECT_TRUE(window->QuitRequested());

    // After CloseWindow the manager forgets the window; Drain then runs the events that closing
    // leaves.
    manager.CloseWindow();
    EXPECT_EQ(manager.Window(), nullptr);
    MainThread::Drain();
}

// A window's help request for a view (what Shift-F1 over it posts) selects that view's
// topic.
TEST(HelpManager, WindowsHelpRequestForAViewSelectsItsTopic)
{
    ASSERT_TRUE(MainThread::Init()) << "run the GUI tests under xvfb-run";
    helptest::WriteHelp("x-test-request");
    HelpManager manager;
    manager.SetSignature("application/x-test-request");

    // The views are nested bgview, then install_box, then folder, so HelpRequest(folder) walks
    // three levels of parents.
    LibWindow* installer = new LibWindow(BRect(0, 0, 455, 257), "InstallerWin",
                                         B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    BView* background = new BView(installer->Bounds(), "bgview", B_FOLLOW_ALL_SIDES, 0);
    installer->AddChild(background);
    BView* box = new BView(BRect(165, 10, 445, 216), "install_box", B_FOLLOW_NONE, 0);
    background->AddChild(box);
    BView* folder = new BView(BRect(10, 150, 34, 174), "folder", B_FOLLOW_NONE, 0);
    box->AddChild(folder);

    // The request lists folder first and bgview last, giving the same path as the hand-built
    // request in the earlier test.
    BMessage request = installer->HelpRequest(folder);
    EXPECT_STREQ(HelpManager::ViewPath(request).String(), "InstallerWin/folder/install_box/bgview");
    manager.MessageReceived(&request);
    HelpWindow* window = manager.Window();
    ASSERT_NE(window, nullptr);
    MainThread::RunUntil(
        [&] { return std::string(window->HelpPane()->Text()) == "Choose Install then wait."; });
    BOutlineListView* list = window->ContentsList();
    // "Second" names the same path too, but the first matching entry, "Choosing", is the one
    // selected.
    auto* selected = dynamic_cast<MetaStringItem*>(list->ItemAt(list->CurrentSelection()));
    ASSERT_NE(selected, nullptr);
    EXPECT_STREQ(selected->Text(), "Choosing");

    manager.CloseWindow();
    MainThread::Drain();
    // The test owns the installer window and deletes it only after the help window is closed.
    delete installer;
}
