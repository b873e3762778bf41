/*
 * Tests LibTempFolder and LibRemoveTree. A LibTempFolder either makes a uniquely named folder in
 * the system temporary folder with a given prefix, or makes a hidden folder beside a destination
 * whose name records the purpose and the owning process id. Leaving scope removes the folder and
 * everything in it without following links. A new folder for a purpose also clears leftovers from
 * processes that have ended. Bad parents or purposes report an error and create nothing.
 */
#include "LibTempFolder.h"

#include "Scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

TEST(LibTempFolder, MakesDistinctFoldersInTheTemporaryFolder)
{
    LibTempFolder first("zip");
    LibTempFolder second("zip");
    ASSERT_EQ(first.InitCheck(), B_OK);
    ASSERT_EQ(second.InitCheck(), B_OK);
    EXPECT_NE(first.Path(), second.Path());
    // The folder sits directly in the temporary folder, and its name starts with the prefix:
    // rfind(…, 0) == 0 is a starts-with test.
    EXPECT_EQ(std::filesystem::path(first.Path()).parent_path().string(), scratch::Temp());
    EXPECT_EQ(std::filesystem::path(first.Path()).filename().string().rfind("zip", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(first.Path()));
    // ChildPath only joins a relative path onto the folder's path with a slash.
    EXPECT_EQ(first.ChildPath("x"), first.Path() + "/x");
}

TEST(LibTempFolder, RemovesItsContentsButNotWhatLinksPointTo)
{
    scratch::Dir outside;
    scratch::WriteFile(outside / "keep", "keep");
    std::string path;
    {
        LibTempFolder folder("zip");
        ASSERT_EQ(folder.InitCheck(), B_OK);
        path = folder.Path();
        scratch::WriteFile(folder.ChildPath("a/b/c"), "deep");
        // A folder link, a file link and a dangling link are placed inside. After removal the
        // outside file must still hold its data, so links are deleted rather than followed.
        std::filesystem::create_symlink(outside.Path(), folder.ChildPath("a/dirlink"));
        std::filesystem::create_symlink(outside / "keep", folder.ChildPath("filelink"));
        std::filesystem::create_symlink("/nowhere", folder.ChildPath("dangling"));
    }
    EXPECT_FALSE(scratch::Exists(path));
    EXPECT_EQ(scratch::ReadFile(outside / "keep"), "keep");
}

TEST(LibRemoveTree, HandlesMissingAndBadPaths)
{
    scratch::Dir work;
    // A missing path counts as already removed, while null and empty are refused. A plain file is
    // removed like a tree.
    EXPECT_EQ(LibRemoveTree((work / "missing").c_str()), B_OK);
    EXPECT_EQ(LibRemoveTree(nullptr), B_BAD_VALUE);
    EXPECT_EQ(LibRemoveTree(""), B_BAD_VALUE);
    scratch::WriteFile(work / "file", "x");
    EXPECT_EQ(LibRemoveTree((work / "file").c_str()), B_OK);
    EXPECT_FALSE(scratch::Exists(work / "file"));
}

TEST(LibTempFolder, HiddenFolderBesideADestinationNamesItsOwner)
{
    scratch::Dir parent;
    std::string path;
    {
        LibTempFolder first(parent.Path().c_str(), "unpack");
        LibTempFolder second(parent.Path().c_str(), "unpack");
        ASSERT_EQ(first.InitCheck(), B_OK);
        ASSERT_EQ(second.InitCheck(), B_OK);
        EXPECT_NE(first.Path(), second.Path());
        path = first.Path();
        EXPECT_EQ(std::filesystem::path(path).parent_path().string(), parent.Path());
        // The name starts with .velquor-<purpose>-<pid>-, and a suffix after that differs between
        // the two folders. The leading dot hides the folder.
        const std::string owner = ".velquor-unpack-" + std::to_string(getpid()) + "-";
        EXPECT_EQ(std::filesystem::path(path).filename().string().rfind(owner, 0), 0u) << path;
        scratch::WriteFile(first.ChildPath("item/file"), "x");
    }
    EXPECT_FALSE(scratch::Exists(path));
    // Both folders are gone once their objects are destroyed, and nothing else was left in the
    // parent.
    EXPECT_TRUE(std::filesystem::is_empty(parent.Path()));
}

TEST(LibTempFolder, LeftoversOfEndedProcessesAreRemovedAndLiveOnesKept)
{
    scratch::Dir parent;
    // No process has this id (above any system's limit); process 1 always runs.
    const std::string ended = parent / ".velquor-unpack-999999999-3";
    const std::string live = parent / ".velquor-unpack-1-0";
    const std::string otherPurpose = parent / ".velquor-other-999999999-0";
    const std::string notOurs = parent / ".velquor-unpack-12x-0";
    for (const std::string& folder : {ended, live, otherPurpose, notOurs})
        scratch::WriteFile(folder + "/item/data", "left");
    // The dangling link inside the ended leftover must not stop its removal.
    std::filesystem::create_symlink("/nowhere", ended + "/item/link");
    {
        LibTempFolder folder(parent.Path().c_str(), "unpack");
        ASSERT_EQ(folder.InitCheck(), B_OK);
    }
    EXPECT_FALSE(scratch::Exists(ended));
    EXPECT_TRUE(scratch::Exists(live + "/item/data"));
    // The other purpose is kept even though its pid has ended, and 12x is kept because it is not a
    // number.
    EXPECT_TRUE(scratch::Exists(otherPurpose + "/item/data"));
    EXPECT_TRUE(scratch::Exists(notOurs + "/item/data"));
}

TEST(LibTempFolder, BadParentsAndPurposesFail)
{
    scratch::Dir parent;
    EXPECT_EQ(LibTempFolder(nullptr, "unpack").InitCheck(), B_BAD_VALUE);
    EXPECT_EQ(LibTempFolder(parent.Path().c_str(), "").InitCheck(), B_BAD_VALUE);
    EXPECT_EQ(LibTempFolder(parent.Path().c_str(), "a/b").InitCheck(), B_BAD_VALUE);
    // A dash in the purpose is refused, as it would blur the dash-separated fields of the name.
    EXPECT_EQ(LibTempFolder(parent.Path().c_str(), "a-b").InitCheck(), B_BAD_VALUE);
    LibTempFolder missing((parent / "missing").c_str(), "unpack");
    // A missing parent fails with some error, leaves Path empty and creates nothing.
    EXPECT_NE(missing.InitCheck(), B_OK);
    EXPECT_TRUE(missing.Path().empty());
    EXPECT_TRUE(std::filesystem::is_empty(parent.Path()));
}
