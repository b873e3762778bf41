#include "LibTempFolder.h"

#include "Scratch.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(LibTempFolder, MakesDistinctFoldersInTheTemporaryFolder)
{
    LibTempFolder first("zip");
    LibTempFolder second("zip");
    ASSERT_EQ(first.InitCheck(), B_OK);
    ASSERT_EQ(second.InitCheck(), B_OK);
    EXPECT_NE(first.Path(), second.Path());
    EXPECT_EQ(std::filesystem::path(first.Path()).parent_path().string(), scratch::Temp());
    EXPECT_EQ(std::filesystem::path(first.Path()).filename().string().rfind("zip", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(first.Path()));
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
    EXPECT_EQ(LibRemoveTree((work / "missing").c_str()), B_OK);
    EXPECT_EQ(LibRemoveTree(nullptr), B_BAD_VALUE);
    EXPECT_EQ(LibRemoveTree(""), B_BAD_VALUE);
    scratch::WriteFile(work / "file", "x");
    EXPECT_EQ(LibRemoveTree((work / "file").c_str()), B_OK);
    EXPECT_FALSE(scratch::Exists(work / "file"));
}
