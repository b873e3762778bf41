/*
 * Tests the time formatter's twelve-hour and twenty-four-hour output. A small helper builds a
 * LibTime from hours, minutes and seconds and returns the formatted text as a std::string, so each
 * expectation is one call.
 */
#include "LibLocaleTime.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string Format(const LibLocaleTime& format, int hours, int minutes, int seconds)
{
    return format.Format(LibTime(hours, minutes, seconds)).String();
}

} // namespace

TEST(LibLocaleTime, TwelveHourClockKeepsMidnightAsZero)
{
    LibLocaleTime format;
    EXPECT_EQ(Format(format, 10, 44, 10), "10:44 AM");
    format.SetShowSeconds(true);
    // On the twelve-hour clock hour 0 prints as 0, not 12, while 12 prints as 12 PM and 23 as 11
    // PM.
    EXPECT_EQ(Format(format, 0, 5, 9), "0:05:09 AM");
    EXPECT_EQ(Format(format, 12, 0, 0), "12:00:00 PM");
    EXPECT_EQ(Format(format, 23, 59, 59), "11:59:59 PM");
    EXPECT_EQ(Format(format, 11, 59, 59), "11:59:59 AM");
    EXPECT_EQ(Format(format, 13, 0, 0), "1:00:00 PM");
}

TEST(LibLocaleTime, TwentyFourHourClockAndSettings)
{
    LibLocaleTime format;
    format.Set24Hour(true);
    EXPECT_EQ(Format(format, 7, 3, 0), "07:03");
    format.Set24HourSuffix(" h");
    format.SetSeparator('.');
    format.SetShowSeconds(true);
    EXPECT_EQ(Format(format, 17, 3, 4), "17.03.04 h");
    format.SetShowSuffix(false);
    EXPECT_EQ(Format(format, 17, 3, 4), "17.03.04");
    format.Set24Hour(false);
    format.SetShowSuffix(true);
    format.SetAMSuffix("am");
    format.SetPMSuffix("pm");
    // With the 24-hour flag cleared, the AM/PM suffix replaces the 24-hour one and follows the
    // digits with no gap, so 17 prints as 5 with "pm".
    EXPECT_EQ(Format(format, 17, 3, 4), "5.03.04pm");
}
