/*
 * Checks ItemFacts on scratch folders: how Kind sorts entries into application, file or folder,
 * how ContentSize totals a tree without following links and clamps to 32 bits, and how Collect
 * writes a fixed, ordered set of file keys into a BMessage. Collect is also checked to leave the
 * message untouched when the entry is missing.
 */
#include "ItemFacts.h"

#include "BuilderFixtures.h"
#include "Configuration.h"

#include <gtest/gtest.h>

using namespace builder_fixtures;

TEST(ItemFacts, KindTellsApplicationsFromFilesAndFolders)
{
    scratch::Dir dir("kinds");
    fs::copy_file(VELQUOR_EXAMPLE_PROGRAM, dir / "program");
    // This is the same program as the one above, but with its execute permission removed. The
    // expected result shows that Kind needs both an executable program and execute permission to
    // report an application.
    fs::copy_file(VELQUOR_EXAMPLE_PROGRAM, dir / "not-executable");
    fs::permissions(dir / "not-executable", fs::perms::owner_read | fs::perms::owner_write);
    scratch::WriteFile(dir / "script", "#!/bin/sh\n");
    // A script with execute permission is still a file, so being executable is not enough on its
    // own.
    fs::permissions(dir / "script", fs::perms::owner_all);
    scratch::WriteFile(dir / "folder/file", "x");
    fs::create_symlink("program", dir / "link");

    EXPECT_EQ(ItemFacts::Kind(dir / "program"), config::kItemApplication);
    EXPECT_EQ(ItemFacts::Kind(dir / "not-executable"), config::kItemFile);
    EXPECT_EQ(ItemFacts::Kind(dir / "script"), config::kItemFile);
    EXPECT_EQ(ItemFacts::Kind(dir / "folder"), config::kItemFolder);
    // The link to the program counts as a file, so Kind does not follow links.
    EXPECT_EQ(ItemFacts::Kind(dir / "link"), config::kItemFile);
}

TEST(ItemFacts, FolderSizeCountsEverythingInsideWithoutFollowingLinks)
{
    scratch::Dir dir("sizes");
    scratch::WriteFile(dir / "tree/a", std::string(1000, 'a'));
    scratch::WriteFile(dir / "tree/sub/deeper/b", std::string(234, 'b'));
    fs::create_directories(dir / "tree/empty");
    scratch::WriteFile(dir / "big", std::string(100000, 'z'));
    // The link adds the length of its target path, not the 100000 bytes of big, and the empty
    // folder adds nothing. The expected total is 1000 + 234 + that path length.
    fs::create_symlink(dir / "big", dir / "tree/to-big"); // counts as its own path length
    EXPECT_EQ(ItemFacts::ContentSize(dir / "tree"), 1234 + int32((dir / "big").size()));
    EXPECT_EQ(ItemFacts::ContentSize(dir / "tree/a"), 1000);
    // A missing entry measures 0 rather than failing.
    EXPECT_EQ(ItemFacts::ContentSize(dir / "missing"), 0);
}

TEST(ItemFacts, LargeFilesClampToTheLargest32BitSize)
{
    scratch::Dir dir("clamp");
    {
        std::ofstream sparse(dir / "sparse");
    }
    // This makes a 5 GiB sparse file without writing its data. Its size is above what int32 holds,
    // so the result is clamped to 2147483647.
    fs::resize_file(dir / "sparse", uint64_t(5) << 30);
    EXPECT_EQ(ItemFacts::ContentSize(dir / "sparse"), std::numeric_limits<int32>::max());
}

TEST(ItemFacts, CollectAddsTheFileKeysInOrder)
{
    scratch::Dir dir("collect");
    scratch::WriteFile(dir / "doc.txt", "hello");
    BMessage item;
    std::string problem;
    ASSERT_EQ(ItemFacts::Collect(dir / "doc.txt", &item, &problem), B_OK);
    // The keys must appear in this order with these types; GetInfo walks names in the order they
    // were added.
    const char* expected[] = {"file_name",     "file_type",     "file_size", "file_creation",
                              "file_modified", "file_accessed", "file_icon"};
    const type_code types[] = {B_STRING_TYPE, B_INT8_TYPE,  B_INT32_TYPE,  B_INT64_TYPE,
                               B_INT64_TYPE,  B_INT64_TYPE, B_MESSAGE_TYPE};
    ASSERT_EQ(item.CountNames(B_ANY_TYPE), 7);
    for (int32 index = 0; index < 7; index++) {
        const char* name = nullptr;
        type_code type = 0;
        ASSERT_EQ(item.GetInfo(B_ANY_TYPE, index, &name, &type), B_OK);
        EXPECT_STREQ(name, expected[index]);
        EXPECT_EQ(type, types[index]) << name;
    }
    // The 5 bytes of "hello" give the file size.
    EXPECT_EQ(item.GetInt32("file_size"), 5);
    EXPECT_GT(item.GetInt64("file_modified"), 0);

    BMessage untouched;
    // On a missing entry nothing is added to the message, and the problem text names the path.
    EXPECT_EQ(ItemFacts::Collect(dir / "missing", &untouched, &problem), B_ENTRY_NOT_FOUND);
    EXPECT_TRUE(untouched.IsEmpty());
    EXPECT_NE(problem.find("missing"), std::string::npos);
}
