/*
 * Checks that a FolderLock is exclusive per folder, even within one process: a second lock is
 * refused with B_BUSY and reports the holder's process id, and locking succeeds again after
 * Unlock.
 */
#include "FolderLock.h"

#include "Scratch.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(FolderLock, ASecondHolderIsTurnedAwayAndToldWhoHoldsIt)
{
    scratch::Dir dir;
    FolderLock first;
    ASSERT_EQ(first.Lock(dir.Path(), false), B_OK);
    EXPECT_TRUE(first.IsLocked());
    FolderLock second;
    pid_t holder = -1;
    EXPECT_EQ(second.Lock(dir.Path(), false, &holder), B_BUSY);
    EXPECT_EQ(holder, getpid());
    EXPECT_EQ(FolderLock::Holder(dir.Path()), getpid());
    first.Unlock();
    EXPECT_EQ(second.Lock(dir.Path(), false), B_OK);
    EXPECT_NE(first.Lock(dir / "missing", false), B_OK);
}
