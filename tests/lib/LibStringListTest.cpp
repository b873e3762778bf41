/*
 * Tests LibStringList: Add stores copies, InList matches exactly and moves the cursor to the
 * matching entry, and copying a list copies its strings.
 */
#include "LibStringList.h"

#include <gtest/gtest.h>

TEST(LibStringList, AddCopiesAndInListComparesCaseSensitively)
{
    LibStringList list;
    char text[] = "libbe.so";
    EXPECT_TRUE(list.Add(text));
    // Changing the source after Add must not change the stored copy.
    text[0] = 'X';
    EXPECT_TRUE(list.Add(nullptr));
    EXPECT_EQ(list.Size(), 2);
    EXPECT_TRUE(list.InList("libbe.so"));
    EXPECT_EQ(list.CursorIndex(), 0);
    EXPECT_FALSE(list.InList("LIBBE.SO"));
    EXPECT_FALSE(list.InList("Xibbe.so"));
    // The entry added from null matches both "" and null, and the cursor moves to its index, 1.
    EXPECT_TRUE(list.InList(""));
    EXPECT_TRUE(list.InList(static_cast<const char*>(nullptr)));
    EXPECT_EQ(list.CursorIndex(), 1);
}

TEST(LibStringList, CopiesAndPrinting)
{
    LibStringList list;
    list.Add("a");
    list.Add("b");
    LibStringList copy(list);
    // Changing the original list's first entry leaves the copy's "a" in place.
    list.First()->operator=("z");
    EXPECT_TRUE(copy.InList("a"));
    testing::internal::CaptureStderr();
    copy.PrintToStream();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "LibString: <a>\nLibString: <b>\n");
}
