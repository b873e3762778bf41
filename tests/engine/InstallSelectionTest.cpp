// What the window and the unattended mode share: types, marks and the first destination.

#include "InstallSelection.h"
#include "Configuration.h"
#include "InstallConfig.h"
#include "Scratch.h"
#include "Volume.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/mount.h>

namespace fs = std::filesystem;

TEST(InstallSelection, FirstDestinationIsTheDefaultStandardFolderWhetherOrNotItExists)
{
    BMessage config;
    EXPECT_EQ(InitialDestination(config).Path(), scratch::Home());

    config.AddString(config::kOptDefaultFolder, "No Such Folder Name");
    EXPECT_EQ(InitialDestination(config).Path(), scratch::Home());

    // A fresh home and a home where the folder was made since give the same destination.
    std::string applications = scratch::Home() + "/Applications";
    fs::remove_all(applications);
    config.ReplaceString(config::kOptDefaultFolder, "Applications");
    EXPECT_EQ(InitialDestination(config).Path(), applications);
    EXPECT_FALSE(fs::exists(applications)) << "choosing the destination creates nothing";
    fs::create_directories(applications);
    EXPECT_EQ(InitialDestination(config).Path(), applications);
    fs::remove_all(applications);
}

TEST(InstallSelection, TypesComeFromTheMetaAndMarksFollowTheIndex)
{
    BMessage withMeta, minimum, bare;
    BMessage optionalMeta, requiredMeta;
    optionalMeta.AddString(config::kOptional, "True");
    requiredMeta.AddString(config::kOptional, "False");
    withMeta.AddString(config::kFileName, "/s/Same");
    withMeta.AddMessage(config::kInstallMeta, &optionalMeta);
    minimum.AddString(config::kFileName, "/s/Same");
    minimum.AddMessage(config::kInstallMeta, &requiredMeta);
    bare.AddString(config::kFileName, "/s/Bare");
    EXPECT_EQ(InstallTypesOf(withMeta), std::vector<std::string>{"Standard"});
    EXPECT_EQ(InstallTypesOf(minimum), (std::vector<std::string>{"Standard", "Minimum"}));
    EXPECT_TRUE(InstallTypesOf(bare).empty());

    // Two items of one name are marked by their place, not by their name.
    InstallConfig engine;
    BMessage instructions;
    for (const BMessage* item : {&withMeta, &minimum, &bare})
        instructions.AddMessage(config::kInstallFile, item);
    engine.AddMessage(config::kInstallInstructions, &instructions);
    MarkSelection(&engine, {false, true, true});
    std::vector<BMessage> items = InstallItemsOf(engine);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_FALSE(items[0].GetBool(config::kInstallToSystem, true));
    EXPECT_TRUE(items[1].GetBool(config::kInstallToSystem));
    EXPECT_TRUE(items[2].GetBool(config::kInstallToSystem));
}

TEST(InstallSelection, FolderVolumeIsTheFoldersOwnOrItsNearestExistingParents)
{
    scratch::Dir folder("volume-of");
    const std::string& base = folder.Path();
    const dev_t32 parent = FolderVolume(base).Device();
    ASSERT_GE(parent, 0);
    // A folder the installation will create is measured where it will be made.
    EXPECT_EQ(FolderVolume(base + "/missing/deeper").Device(), parent);
    // A mount point is measured on the volume mounted there, not on its parent's.
    const std::string mounted = base + "/mounted";
    fs::create_directories(mounted);
    if (mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const dev_t32 own = FolderVolume(mounted).Device();
    const dev_t32 below = FolderVolume(mounted + "/not/yet").Device();
    umount(mounted.c_str());
    EXPECT_NE(own, parent);
    EXPECT_EQ(below, own);
}
