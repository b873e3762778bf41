/*
 * Tests MountTableFile, which opens a mount table and reads all of it up to a byte bound. It can
 * also block in Wait until the table changes or Wake is called from another thread.
 */
#include "MountTableFile.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

TEST(MountTableFile, ReadsTheWholeTableFromItsStartEachTime)
{
    scratch::Dir dir("mounts");
    ASSERT_TRUE(scratch::WriteFile(dir / "table", "first line\nsecond line\n"));
    MountTableFile table;
    ASSERT_EQ(table.Open((dir / "table").c_str()), B_OK);
    EXPECT_TRUE(table.IsOpen());
    EXPECT_EQ(table.ReadAll(1024), "first line\nsecond line\n");
    EXPECT_EQ(table.ReadAll(1024), "first line\nsecond line\n");

    // The temporary stream is closed at the end of the statement, so the appended line is on disk
    // before ReadAll.
    std::ofstream((dir / "table").c_str(), std::ios::app) << "third line\n";
    EXPECT_EQ(table.ReadAll(1024), "first line\nsecond line\nthird line\n");
}

TEST(MountTableFile, ATableLargerThanTheBoundReadsAsCut)
{
    scratch::Dir dir("mounts");
    ASSERT_TRUE(scratch::WriteFile(dir / "table", std::string(20000, 'x')));
    MountTableFile table;
    ASSERT_EQ(table.Open((dir / "table").c_str()), B_OK);
    std::string text = table.ReadAll(10000);
    // With a 10000-byte bound on a 20000-byte file, the result is cut but not empty.
    EXPECT_LE(text.size(), 10000u);
    EXPECT_FALSE(text.empty());
}

TEST(MountTableFile, AMissingTableIsNotOpenAndCannotBeWaitedOn)
{
    scratch::Dir dir("mounts");
    MountTableFile table;
    EXPECT_EQ(table.Open((dir / "missing").c_str()), B_ENTRY_NOT_FOUND);
    EXPECT_FALSE(table.IsOpen());
    EXPECT_FALSE(table.CanWait());
    EXPECT_EQ(table.ReadAll(1024), "");
    // A table that is not open reports kGone instead of blocking.
    EXPECT_EQ(table.Wait(), MountTableFile::kGone);
    EXPECT_EQ(table.Open(nullptr), B_BAD_VALUE);
}

TEST(MountTableFile, WakeEndsAWaitOnTheKernelTable)
{
    MountTableFile table;
    ASSERT_EQ(table.Open("/proc/self/mountinfo"), B_OK);
    ASSERT_TRUE(table.CanWait());
    EXPECT_FALSE(table.ReadAll(1 << 20).empty());
    MountTableFile::WaitResult result = MountTableFile::kChanged;
    // Wait runs on its own thread; Wake from this thread must end it so join returns.
    std::thread waiter([&] { result = table.Wait(); });
    table.Wake();
    waiter.join();
    // A mount made elsewhere meanwhile may end the wait first; nothing else may.
    EXPECT_TRUE(result == MountTableFile::kWoken || result == MountTableFile::kChanged);
}
