#include "InstallConfig.h"

#include "Configuration.h"
#include "Entry.h"
#include "FindDirectory.h"
#include "Path.h"
#include "Scratch.h"
#include "Volume.h"

#include "../lib/TestMount.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// If stat fails, the volume is left unset. Callers check this with InitCheck.
BVolume VolumeOf(const std::string& path)
{
    struct stat st {
    };
    BVolume volume;
    if (stat(path.c_str(), &st) == 0)
        volume.SetTo(DeviceOf(st.st_dev));
    return volume;
}

// Builds one custom entry: a name, a root directory constant, a subfolder below that root, and the
// replace-existing flag.
BMessage CustomFolder(const char* name, directory_which root, const char* subDir,
                      bool replaceExisting)
{
    BMessage folder;
    folder.AddString(config::kCustomFolderName, name);
    folder.AddInt32(config::kCustomRootDir, root);
    folder.AddString(config::kCustomSubDir, subDir);
    folder.AddBool(config::kCustomReplaceExisting, replaceExisting);
    return folder;
}

bool IsFolder(const std::string& path)
{
    struct stat st {
    };
    // stat follows links, so a link to a folder also counts as a folder here.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class PathsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BEntry entry(fDestination.Path().c_str());
        entry_ref ref;
        ASSERT_EQ(entry.GetRef(&ref), B_OK);
        fConfig.SetDestination(ref);
        // "Product" is the folder name inside the destination that DoesDestinationExist looks for.
        fConfig.AddString(config::kOptCreatedFolder, "Product");
        fVolume = VolumeOf(fDestination.Path());
        ASSERT_EQ(fVolume.InitCheck(), B_OK);
    }

    void AddCustom(const BMessage& folder)
    {
        fCustom.AddMessage(config::kCustomFolderEntry, &folder);
    }

    std::string Resolve(const char* keyword, const char* saved = "")
    {
        std::string result;
        // result is not read when GetNewPath returns false; tests that need its value on failure
        // call GetNewPath directly.
        if (!fConfig.GetNewPath(keyword, &fCustom, fVolume, saved, &result))
            return "<none>";
        return result;
    }

    scratch::Dir fDestination{"destination"};
    InstallConfig fConfig;
    BMessage fCustom;
    BVolume fVolume;
};

} // namespace

TEST_F(PathsTest, CustomFolderWinsOverStandardKeywordOfSameName)
{
    AddCustom(CustomFolder("Applications", B_USER_DIRECTORY, "Custom Apps", false));
    std::string path = Resolve("Applications");
    // The custom entry's root, B_USER_DIRECTORY, resolves to the scratch home. So "Applications"
    // gives Home/Custom Apps rather than the standard Home/Applications.
    EXPECT_EQ(path, scratch::Home() + "/Custom Apps");
    EXPECT_TRUE(IsFolder(path));
}

TEST_F(PathsTest, CustomFolderNamesAreCaseSensitiveAndSearchedInOrder)
{
    AddCustom(CustomFolder("tools", B_USER_DIRECTORY, "lower", false));
    // With two entries named "Tools", the first one wins. "TOOLS" matches no entry and no standard
    // keyword.
    AddCustom(CustomFolder("Tools", B_USER_DIRECTORY, "first", false));
    AddCustom(CustomFolder("Tools", B_USER_DIRECTORY, "second", false));
    EXPECT_EQ(Resolve("Tools"), scratch::Home() + "/first");
    EXPECT_EQ(Resolve("tools"), scratch::Home() + "/lower");
    EXPECT_EQ(Resolve("TOOLS"), "<none>");
}

TEST_F(PathsTest, CustomSubFolderIsCreatedWithItsParents)
{
    // "a/b/c" is created along with its missing parent folders.
    AddCustom(CustomFolder("Deep", B_USER_SETTINGS_DIRECTORY, "a/b/c", false));
    std::string path = Resolve("Deep");
    BPath settings;
    ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &settings), B_OK);
    EXPECT_EQ(path, std::string(settings.Path()) + "/a/b/c");
    EXPECT_TRUE(IsFolder(path));
}

TEST_F(PathsTest, StandardKeywordsResolveOnTheBootFolderTreeAndAreCreated)
{
    // Standard keywords resolve on the boot folder tree: user folders under the scratch home, and
    // "BeOS Bin" and "Common Spool" under the scratch system root.
    std::string apps = Resolve("Applications");
    EXPECT_EQ(apps, scratch::Home() + "/Applications");
    EXPECT_TRUE(IsFolder(apps));

    std::string bin = Resolve("BeOS Bin");
    EXPECT_EQ(bin, scratch::SystemRoot() + "/bin");
    EXPECT_TRUE(IsFolder(bin));

    std::string spool = Resolve("Common Spool");
    EXPECT_EQ(spool, scratch::SystemRoot() + "/var/spool");
    EXPECT_TRUE(IsFolder(spool));

    BPath settings;
    ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &settings), B_OK);
    EXPECT_EQ(Resolve("User Settings"), settings.Path());
}

TEST_F(PathsTest, KeywordsOutsideBothTablesHaveNoFolder)
{
    // Keywords are matched case-sensitively, and "User Selected" and "StartUp" are not in either
    // table, so all four give no folder.
    EXPECT_EQ(Resolve("applications"), "<none>");
    EXPECT_EQ(Resolve("User Selected"), "<none>");
    EXPECT_EQ(Resolve("StartUp"), "<none>");
    EXPECT_EQ(Resolve(""), "<none>");

    std::string result("stale");
    // On a false result, result is cleared to empty rather than left as "stale". A null keyword
    // also gives false.
    EXPECT_FALSE(fConfig.GetNewPath("Nowhere", &fCustom, fVolume, "", &result));
    EXPECT_EQ(result, "");
    EXPECT_FALSE(fConfig.GetNewPath(nullptr, &fCustom, fVolume, "", &result));
    // Without custom folders only the standard table is searched.
    EXPECT_TRUE(fConfig.GetNewPath("Applications", nullptr, fVolume, "", &result));
}

TEST_F(PathsTest, ReplaceExistingClearsOncePerRunWhenNotSaving)
{
    // "Other" sits at index 0 so that the replace-existing entry is at index 1. The write-back
    // must land at index 1 and leave index 0 as it was.
    AddCustom(CustomFolder("Other", B_USER_DIRECTORY, "other", false));
    AddCustom(CustomFolder("Plugins", B_USER_DIRECTORY, "ClearOnce", true));
    std::string folder = scratch::Home() + "/ClearOnce";
    ASSERT_TRUE(scratch::WriteFile(folder + "/old/file", "old"));

    // Not saving, so the old contents are deleted and the folder is there again, empty.
    EXPECT_EQ(Resolve("Plugins"), folder);
    EXPECT_TRUE(IsFolder(folder));
    EXPECT_FALSE(scratch::Exists(folder + "/old"));

    // The entry is stored back at its own index with the flag cleared.
    BMessage entry;
    ASSERT_EQ(fCustom.FindMessage(config::kCustomFolderEntry, 1, &entry), B_OK);
    EXPECT_FALSE(entry.GetBool(config::kCustomReplaceExisting, true));
    EXPECT_EQ(entry.GetString(config::kCustomFolderName), "Plugins");
    ASSERT_EQ(fCustom.FindMessage(config::kCustomFolderEntry, 0, &entry), B_OK);
    EXPECT_EQ(entry.GetString(config::kCustomFolderName), "Other");

    // The second item of the run finds what the first one placed.
    ASSERT_TRUE(scratch::WriteFile(folder + "/first item", "new"));
    EXPECT_EQ(Resolve("Plugins"), folder);
    EXPECT_TRUE(scratch::Exists(folder + "/first item"));
}

TEST_F(PathsTest, ReplaceExistingMovesOldFolderIntoSavedFilesWhenSaving)
{
    fConfig.AddBool(config::kOptSaveReplaced, true);
    scratch::Dir saved("saved");
    AddCustom(CustomFolder("Plugins", B_USER_DIRECTORY, "Plugins", true));
    std::string folder = scratch::Home() + "/Plugins";
    ASSERT_TRUE(scratch::WriteFile(folder + "/old", "old"));
    // A "Plugins" entry already in the saved folder makes the moved folder take the name "Plugins
    // copy".
    ASSERT_TRUE(scratch::WriteFile(saved / "Plugins", "an earlier saved entry"));

    EXPECT_EQ(Resolve("Plugins", saved.Path().c_str()), folder);
    EXPECT_TRUE(IsFolder(folder));
    EXPECT_FALSE(scratch::Exists(folder + "/old"));
    // Saved beside the earlier entry of that name, which stays as it was.
    EXPECT_EQ(scratch::ReadFile(saved / "Plugins copy/old"), "old");
    EXPECT_EQ(scratch::ReadFile(saved / "Plugins"), "an earlier saved entry");
}

TEST_F(PathsTest, ReplaceExistingKeepsWhatCannotBeSaved)
{
    fConfig.AddBool(config::kOptSaveReplaced, true);
    AddCustom(CustomFolder("Plugins", B_USER_DIRECTORY, "Unsaved", true));
    std::string folder = scratch::Home() + "/Unsaved";
    ASSERT_TRUE(scratch::WriteFile(folder + "/old", "old"));
    // The saved-files folder is empty, so nothing can be saved and the old contents are kept
    // rather than deleted.
    EXPECT_EQ(Resolve("Plugins", ""), folder);
    EXPECT_EQ(scratch::ReadFile(folder + "/old"), "old");
}

TEST_F(PathsTest, ReplaceExistingTurnsAFileIntoTheFolder)
{
    AddCustom(CustomFolder("Plugins", B_USER_DIRECTORY, "PluginsFile", true));
    std::string path = scratch::Home() + "/PluginsFile";
    // A plain file in the way of a replace-existing folder is replaced by a folder.
    ASSERT_TRUE(scratch::WriteFile(path, "a file in the way"));
    EXPECT_EQ(Resolve("Plugins"), path);
    EXPECT_TRUE(IsFolder(path));
}

TEST_F(PathsTest, WithoutReplaceExistingContentsStay)
{
    AddCustom(CustomFolder("Plugins", B_USER_DIRECTORY, "Kept", false));
    std::string folder = scratch::Home() + "/Kept";
    ASSERT_TRUE(scratch::WriteFile(folder + "/mine", "mine"));
    EXPECT_EQ(Resolve("Plugins"), folder);
    EXPECT_EQ(scratch::ReadFile(folder + "/mine"), "mine");
}

TEST_F(PathsTest, StandardFoldersAndTheInstallationAreNeverCleared)
{
    std::string sentinel = scratch::Home() + "/keep-me";
    ASSERT_TRUE(scratch::WriteFile(sentinel, "precious"));
    // These entries resolve onto the home folder itself, out of the settings folder through "..",
    // and onto .local. Their clears must not run: the sentinel file in home and the Deskbar folder
    // must survive.
    AddCustom(CustomFolder("Home", B_USER_DIRECTORY, "", true));
    AddCustom(CustomFolder("Up", B_USER_SETTINGS_DIRECTORY, "..", true));
    AddCustom(CustomFolder("Deskbar", B_USER_DIRECTORY, ".local", true));
    EXPECT_EQ(Resolve("Home"), scratch::Home());
    Resolve("Up");
    Resolve("Deskbar");
    EXPECT_EQ(scratch::ReadFile(sentinel), "precious");
    BPath deskbar;
    ASSERT_EQ(find_directory(B_USER_DESKBAR_DIRECTORY, &deskbar, true), B_OK);
    EXPECT_TRUE(IsFolder(deskbar.Path()));

    // A custom folder that holds the destination of this installation.
    std::string destination = scratch::Home() + "/Downloads";
    // The destination moves to Home/Downloads with an installed Product/Log inside it. A
    // replace-existing entry on Downloads must leave that installation alone.
    ASSERT_TRUE(scratch::WriteFile(destination + "/Product/Log", "log"));
    BEntry entry(destination.c_str());
    entry_ref ref;
    ASSERT_EQ(entry.GetRef(&ref), B_OK);
    fConfig.SetDestination(ref);
    AddCustom(CustomFolder("Holder", B_USER_DIRECTORY, "Downloads", true));
    EXPECT_EQ(Resolve("Holder"), destination);
    EXPECT_EQ(scratch::ReadFile(destination + "/Product/Log"), "log");
}

TEST_F(PathsTest, CustomFolderResolvesOnInstallationVolumeStandardKeywordOnBoot)
{
    TestMount mount("tmpfs", "size=1m");
    // The test is skipped where a 1 MB tmpfs cannot be mounted.
    SKIP_UNLESS_MOUNTED(mount);
    BVolume other = VolumeOf(mount.Path());
    ASSERT_EQ(other.InitCheck(), B_OK);
    ASSERT_FALSE(other.IsBootVolume());
    AddCustom(CustomFolder("Apps", B_APPS_DIRECTORY, "Product", false));

    std::string result;
    // A custom entry resolves against the installation volume passed in. The result is the apps
    // folder that find_directory gives on that volume, plus "Product", so it lies under the mount.
    ASSERT_TRUE(fConfig.GetNewPath("Apps", &fCustom, other, "", &result));
    BPath expected;
    ASSERT_EQ(find_directory(B_APPS_DIRECTORY, &expected, false, &other), B_OK);
    EXPECT_EQ(result, std::string(expected.Path()) + "/Product");
    EXPECT_EQ(result.compare(0, mount.Path().size(), mount.Path()), 0);
    EXPECT_TRUE(IsFolder(result.c_str()));

    // A standard keyword still resolves on the boot tree, whatever volume is passed.
    ASSERT_TRUE(fConfig.GetNewPath("Applications", &fCustom, other, "", &result));
    EXPECT_EQ(result, scratch::Home() + "/Applications");
}

TEST_F(PathsTest, DestinationExistsForAnyKindOfEntry)
{
    std::string installFolder = fDestination / "Product";
    EXPECT_FALSE(fConfig.DoesDestinationExist());

    ASSERT_EQ(mkdir(installFolder.c_str(), 0755), 0);
    EXPECT_TRUE(fConfig.DoesDestinationExist());
    ASSERT_EQ(rmdir(installFolder.c_str()), 0);

    ASSERT_TRUE(scratch::WriteFile(installFolder, "file"));
    EXPECT_TRUE(fConfig.DoesDestinationExist());
    ASSERT_EQ(unlink(installFolder.c_str()), 0);

    // A dangling link still counts, so it is the entry's own existence that is checked, not that
    // of its target.
    ASSERT_EQ(symlink("/nonexistent/target", installFolder.c_str()), 0);
    EXPECT_TRUE(fConfig.DoesDestinationExist());
    ASSERT_EQ(unlink(installFolder.c_str()), 0);

    // Another name in the destination does not count.
    ASSERT_EQ(mkdir((fDestination / "Product 2").c_str(), 0755), 0);
    EXPECT_FALSE(fConfig.DoesDestinationExist());
}

TEST(InstallConfigPaths, DestinationExistsIsFalseWithoutFolderName)
{
    scratch::Dir destination("destination");
    InstallConfig config;
    BEntry entry(destination.Path().c_str());
    entry_ref ref;
    ASSERT_EQ(entry.GetRef(&ref), B_OK);
    config.SetDestination(ref);
    // Without kOptCreatedFolder there is no name to look for, so the result is false even though
    // the destination folder exists.
    EXPECT_FALSE(config.DoesDestinationExist());
}

TEST_F(PathsTest, ADestinationGivenAsTextIsAbsoluteWithTheLinksOfItsFolderResolved)
{
    ASSERT_EQ(mkdir((fDestination / "real").c_str(), 0755), 0);
    ASSERT_EQ(symlink("real", (fDestination / "link").c_str()), 0);
    // Expected paths are built on the realpath of the scratch folder, because the destination path
    // comes out with the links of its folders resolved.
    char* resolved = realpath(fDestination.Path().c_str(), nullptr);
    ASSERT_NE(resolved, nullptr);
    std::string base = resolved;
    free(resolved);

    // A folder still to be made keeps its own name below the resolved folder.
    fConfig.SetDestination(fDestination / "link/./Product");
    // "Product" does not exist yet. Its parent path "link/." resolves to "real", and the last name
    // is kept as it was given.
    EXPECT_EQ(fConfig.DestinationPath(), base + "/real/Product");
    EXPECT_EQ(fConfig.Destination().name, "Product");
    EXPECT_EQ(fConfig.Destination().Path(), base + "/real/Product");

    // A relative path is taken against the working folder.
    char* cwd = getcwd(nullptr, 0);
    ASSERT_NE(cwd, nullptr);
    std::string previous = cwd;
    free(cwd);
    // The relative path is taken when SetDestination runs, so going back to the previous folder
    // right afterwards does not change the result.
    ASSERT_EQ(chdir(fDestination.Path().c_str()), 0);
    fConfig.SetDestination(std::string("real"));
    ASSERT_EQ(chdir(previous.c_str()), 0);
    EXPECT_EQ(fConfig.DestinationPath(), base + "/real");

    // The entry the window hands over and the path the engine works with name one folder.
    entry_ref ref = fConfig.Destination();
    InstallConfig other;
    // Handing the entry_ref to another config gives the same path. A fresh config has an empty
    // name and an empty path.
    other.SetDestination(ref);
    EXPECT_EQ(other.DestinationPath(), base + "/real");
    EXPECT_TRUE(InstallConfig().Destination().name.empty());
    EXPECT_TRUE(InstallConfig().DestinationPath().empty());
}
