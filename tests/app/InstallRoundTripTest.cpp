// An installation undone by its own deinstaller: the scratch root ends as it was before,
// replaced files restored, and what the user changed since is kept.

#include "InstallerFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using namespace installers;

TEST(InstallRoundTrip, DeinstallerLeavesTheRootAsItWasAndRestoresWhatWasReplaced)
{
    // Without a build folder the deinstaller program below cannot be located, so the test is
    // skipped rather than failed.
    if (scratch::BuildDir().empty())
        GTEST_SKIP() << "run under CTest, which names the build folder";
    std::string unvelquor = scratch::BuildDir() + "/tools/unvelquor/Unvelquor";
    // The package is given this program as its deinstaller, so checking here gives a plain message
    // before any build or run goes wrong.
    ASSERT_TRUE(fs::exists(unvelquor)) << unvelquor;

    std::string root = scratch::Root();
    std::string home = scratch::Home();
    scratch::Dir sources("roundtrip-sources");
    scratch::Dir work("roundtrip-work");
    scratch::Dir destination("roundtrip-destination");
    scratch::WriteFile(sources / "Tool", "#!/bin/sh\necho tool\n");
    scratch::WriteFile(sources / "Docs/Guide/intro.txt", "Read me.\n");
    scratch::WriteFile(sources / "Docs/notes.txt", "Notes.\n");
    // A relative link inside Docs, so the installed tree holds a symlink next to files and nested
    // folders, and the deinstaller has to remove it too.
    fs::create_symlink("Guide/intro.txt", sources / "Docs/Start Here");
    // What the user had before: a tool the package replaces (and saves) and a boot script.
    scratch::WriteFile(home + "/Applications/Tool", "the user's own tool\n");
    // The boot script holds the user's own line before installing, so the end can check that only
    // the added section goes and this line stays.
    scratch::WriteFile(home + "/.config/boot/UserBootscript", "echo booting\n");

    Package package(work.Path());
    package.SetDeinstaller(unvelquor);
    BMessage& config = package.Config();
    // Saving replaced files is what moves the user's own Tool into Saved Files, from where the
    // deinstaller has to put it back.
    config.AddBool(config::kOptSaveReplaced, true);
    config.AddBool(config::kEditBootscript, true);
    // The tag names the section added to the boot script; the check after installing looks for its
    // "#BEGIN_SAMPLE" marker.
    config.AddString(config::kEditBootscriptTag, "SAMPLE");
    config.AddString(config::kEditBootscriptContents, "echo sample");
    config.AddBool(config::kEditSetupEnv, true);
    config.AddString(config::kEditSetupEnvTag, "SAMPLE_ENV");
    config.AddString(config::kEditSetupEnvContents, "export SAMPLE=1");
    package.AddItem(sources / "Tool", Meta("False", "Applications", "User Deskbar", "Replace"));
    package.AddItem(sources / "Docs", Meta("False", "User Selected", "Applications"));
    std::string installer = package.Build();

    // Taken after the package is built and before installing, so only what the install and
    // deinstall do shows up in the comparison at the end.
    auto before = Snapshot(root);
    Outcome install = RunProgram({installer, "--unattended", "--destination", destination.Path()});
    ASSERT_EQ(install.status, 0) << install.err;
    std::string folder = destination / "Sample";
    // The saved copy shows that the user's Tool really was replaced and kept aside during the
    // install.
    ASSERT_TRUE(fs::exists(folder + "/Saved Files/Tool"));
    ASSERT_TRUE(fs::exists(home + "/.local/share/applications/velquor-sample-tool.desktop"));
    ASSERT_NE(scratch::ReadFile(home + "/.config/boot/UserBootscript").find("#BEGIN_SAMPLE"),
              std::string::npos);

    // The user replaces one installed file by one of their own since.
    std::string changed = folder + "/Docs/notes.txt";
    // Removing before writing makes it a new file rather than the installed one edited in place.
    fs::remove(changed);
    scratch::WriteFile(changed, "the user's notes\n");

    std::string deinstaller = folder + "/Sample 1.0 Deinstaller";
    Outcome listing = RunProgram({deinstaller, "--list"});
    EXPECT_EQ(listing.status, 0) << listing.err;
    // The listing names what the deinstaller would do with each path; the changed file has to be
    // marked "keep", not removed.
    EXPECT_NE(listing.out.find("keep " + changed), std::string::npos) << listing.out;
    Outcome removal = RunProgram({deinstaller, "--unattended"});
    EXPECT_EQ(removal.status, 0) << removal.err;

    // The changed file is kept (with its folders), the boot scripts have lost their
    // sections; everything else is as before.
    EXPECT_EQ(scratch::ReadFile(changed), "the user's notes\n");
    EXPECT_EQ(scratch::ReadFile(home + "/Applications/Tool"), "the user's own tool\n");
    // The boot script is back to exactly its text from before, not merely missing the section.
    EXPECT_EQ(scratch::ReadFile(home + "/.config/boot/UserBootscript"), "echo booting\n");
    EXPECT_EQ(scratch::ReadFile(home + "/.config/boot/UserSetupEnvironment").find("SAMPLE"),
              std::string::npos);
    auto after = Snapshot(root);
    for (const auto& [path, value] : after) {
        // Snapshot paths are taken relative to the root, hence fs::relative; rfind(prefix, 0) == 0
        // is a prefix test. Boot files and anything under the installation folder are exempt,
        // since the folder keeps the user's notes and the boot files may differ from before.
        bool expectedNew = path.find("/.config/boot/") != std::string::npos ||
                           path.rfind(fs::relative(folder, root).string(), 0) == 0;
        if (!expectedNew) {
            EXPECT_TRUE(before.count(path) != 0 && before.at(path) == value)
                << "left behind or changed: " << path;
        }
    }
    // The other direction: nothing from before may be gone, which also covers the user's Tool put
    // back in Applications.
    for (const auto& [path, value] : before)
        EXPECT_TRUE(after.count(path) != 0) << "lost: " << path;
    // Only the user's file and the folders holding it remain of the installation.
    EXPECT_FALSE(fs::exists(folder + "/Tool"));
    EXPECT_FALSE(fs::exists(folder + "/Docs/Guide"));
    EXPECT_FALSE(fs::exists(folder + "/Log"));
    // The deinstaller removes itself along with the log and everything it installed.
    EXPECT_FALSE(fs::exists(deinstaller));
}

TEST(InstallRoundTrip, DestinationDeeperThanAPathObjectReachesInstallsAndDeinstalls)
{
    if (scratch::BuildDir().empty())
        GTEST_SKIP() << "run under CTest, which names the build folder";
    std::string unvelquor = scratch::BuildDir() + "/tools/unvelquor/Unvelquor";
    ASSERT_TRUE(fs::exists(unvelquor)) << unvelquor;
    scratch::Dir sources("deep-sources");
    scratch::Dir work("deep-work");
    scratch::Dir top("deep-destination");
    scratch::WriteFile(sources / "Tool", "#!/bin/sh\necho tool\n");
    scratch::WriteFile(sources / "Docs/Guide/intro.txt", "Read me.\n");
    std::string destination = top.Path();
    // Adds 51-character parts ("/" plus 50 letters) until the path is at least 1300 characters
    // long.
    while (destination.size() < 1300)
        destination += "/" + std::string(50, 'n');
    fs::create_directories(destination);

    Package package(work.Path());
    package.SetDeinstaller(unvelquor);
    package.AddItem(sources / "Tool", Meta("False", "User Selected"));
    package.AddItem(sources / "Docs", Meta("False", "User Selected"));
    Outcome install = RunProgram({package.Build(), "--unattended", "--destination", destination});
    ASSERT_EQ(install.status, 0) << install.err;
    const std::string folder = destination + "/Sample";
    EXPECT_EQ(scratch::ReadFile(folder + "/Docs/Guide/intro.txt"), "Read me.\n");
    EXPECT_EQ(install.err.find("initializ"), std::string::npos) << install.err;

    Outcome removal = RunProgram({folder + "/Sample 1.0 Deinstaller", "--unattended"});
    EXPECT_EQ(removal.status, 0) << removal.err;
    // Even the installation folder is gone, since nothing in it was changed.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::is_empty(destination));
}
