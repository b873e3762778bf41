// The installer's own help file: every named view of the installer window has a topic,
// and every topic shows a page that exists.
#include "HelpWindow.h"
#include "LibAppResource.h"
#include "LibTextView.h"
#include "MetaStringItem.h"
#include "OutlineListView.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{

struct WindowDeleter {
    void operator()(HelpWindow* window) const { delete window; }
};

// Copies the shipped help file into the temporary folder and opens a help window on it;
// null when the source folder is unknown (run outside CTest).
std::unique_ptr<HelpWindow, WindowDeleter> OpenInstallerHelp()
{
    // Without a known source folder this returns null, and every caller skips its test.
    if (scratch::SourceDir().empty())
        return nullptr;
    std::filesystem::path source =
        std::filesystem::path(scratch::SourceDir()) / "src/help/x-vnd.Harlune.Velq.help";
    std::filesystem::path target =
        std::filesystem::path(scratch::Temp()) / "x-vnd.Harlune.Velq.help";
    // Overwriting lets a repeated run replace the copy that an earlier run left behind.
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    // The base name matches the copied file's name without ".help", so the window loads that file.
    return std::unique_ptr<HelpWindow, WindowDeleter>(
        new HelpWindow("x-vnd.Harlune.Velq", nullptr));
}

// Each path is the window name followed by a view and then its parents up to bgview, the form
// HelpManager::ViewPath builds.
const char* const kViewPaths[] = {
    "InstallerWin/bgview",
    "InstallerWin/InstallImage/bgview",
    "InstallerWin/license_box/bgview",
    "InstallerWin/license_view/license_box/bgview",
    "InstallerWin/license_text/license_view/license_box/bgview",
    "InstallerWin/install_box/bgview",
    "InstallerWin/install_type_label/install_box/bgview",
    "InstallerWin/install_type_scroll/install_box/bgview",
    "InstallerWin/install_type/install_type_scroll/install_box/bgview",
    "InstallerWin/file_label/install_box/bgview",
    "InstallerWin/custom_scroll_view/install_box/bgview",
    "InstallerWin/custom_list/custom_scroll_view/install_box/bgview",
    "InstallerWin/install_size/install_box/bgview",
    "InstallerWin/volume/install_box/bgview",
    "InstallerWin/label/volume/install_box/bgview",
    "InstallerWin/colon/volume/install_box/bgview",
    "InstallerWin/menu/volume/install_box/bgview",
    "InstallerWin/folder/install_box/bgview",
    "InstallerWin/volume_size/install_box/bgview",
    "InstallerWin/destination/install_box/bgview",
    "InstallerWin/inst_box/bgview",
    "InstallerWin/instruction/inst_box/bgview",
    "InstallerWin/button/bgview",
};

} // namespace

TEST(InstallerHelpFile, EveryNamedViewHasATopicWithAPage)
{
    auto window = OpenInstallerHelp();
    if (window == nullptr)
        GTEST_SKIP() << "source folder unknown";
    BOutlineListView* list = window->ContentsList();
    // More than ten entries shows the shipped file was parsed, not merely opened.
    ASSERT_GT(list->FullListCountItems(), 10);
    for (const char* path : kViewPaths) {
        SCOPED_TRACE(path);
        // ASSERT stops at the first path without a topic, and SCOPED_TRACE names that path in the
        // failure.
        ASSERT_TRUE(window->HelpForInterface(path));
        // HelpForSelectedContent shows the page of the topic that HelpForInterface just selected.
        window->HelpForSelectedContent();
        // More than 40 characters rules out empty pages and one-word pages.
        EXPECT_GT(window->HelpPane()->TextLength(), 40);
    }
}

TEST(InstallerHelpFile, EveryContentsEntryNamesAnExistingPage)
{
    auto window = OpenInstallerHelp();
    if (window == nullptr)
        GTEST_SKIP() << "source folder unknown";
    BOutlineListView* list = window->ContentsList();
    // The full-list calls reach entries nested under collapsed parents as well.
    for (int32 i = 0; i < list->FullListCountItems(); i++) {
        auto* item = dynamic_cast<MetaStringItem*>(list->FullListItemAt(i));
        ASSERT_NE(item, nullptr);
        SCOPED_TRACE(item->Text());
        const char* page = nullptr;
        // Every entry must carry a PAGE attribute to have a page to show.
        ASSERT_EQ(item->Metadata().FindString("PAGE", 0, &page), B_OK);
        window->HelpForContent(page);
        EXPECT_GT(window->HelpPane()->TextLength(), 40);
        // Breaks are written as BR and P, never as line breaks of the file.
        std::string text = window->HelpPane()->Text();
        EXPECT_EQ(text.find('\t'), std::string::npos);
    }
}

TEST(InstallerHelpFile, LicensePageRendersItsBreaks)
{
    auto window = OpenInstallerHelp();
    if (window == nullptr)
        GTEST_SKIP() << "source folder unknown";
    // BR renders as one newline and P as a blank line, as the expected text shows.
    window->HelpForContent("license");
    EXPECT_EQ(std::string(window->HelpPane()->Text()),
              "The license page holds the license agreement of the product.\n\nAgree:\nIf a "
              "license is shown, read it. Select Agree when you accept it; the installation "
              "page follows. If you do not accept it, close the window: nothing is installed.");
}

TEST(InstallerHelpFile, TheBuiltStubCarriesTheHelpFile)
{
    // The built stub is looked for under the build folder's src/app/velquor.
    std::filesystem::path stub = std::filesystem::path(scratch::BuildDir()) / "src/app/velquor";
    // The test skips when there is no build folder or the stub has not been built.
    if (scratch::BuildDir().empty() || !std::filesystem::exists(stub))
        GTEST_SKIP() << "no built stub";
    scratch::Dir out("stub-help");
    std::string unpacked = out / "x-vnd.Harlune.Velq.help";
    LibAppResource resources(stub.c_str(), B_READ_ONLY);
    // The stub's entry must carry the name "x-vnd.Harlune.Velq.help", because ExtractHelp matches
    // it by the destination's leaf.
    ASSERT_TRUE(HelpWindow::ExtractHelp(resources, unpacked.c_str()));
    std::filesystem::path source =
        std::filesystem::path(scratch::SourceDir()) / "src/help/x-vnd.Harlune.Velq.help";
    // The unpacked file must match the source help file byte for byte.
    EXPECT_EQ(scratch::ReadFile(unpacked), scratch::ReadFile(source.string()));
}
