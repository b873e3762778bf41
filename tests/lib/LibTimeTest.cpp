/*
 * Checks LibTime's hour, minute and second fields and SecondsOfDay, where 10:44:10 is 36000 + 2640
 * + 10 = 38650.
 */
#include "LibTime.h"

#include <gtest/gtest.h>

TEST(LibTime, HoldsHoursMinutesAndSeconds)
{
    LibTime time(10, 44, 10);
    EXPECT_EQ(time.GetHours(), 10);
    EXPECT_EQ(time.GetMinutes(), 44);
    EXPECT_EQ(time.GetSeconds(), 10);
    EXPECT_EQ(time.SecondsOfDay(), 38650);
    time.SetTime(0, 5, 9);
    EXPECT_EQ(time.SecondsOfDay(), 309);
    LibTime now;
    EXPECT_GE(now.GetHours(), 0);
    EXPECT_LE(now.GetHours(), 23);
}
