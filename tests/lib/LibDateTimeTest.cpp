/*
 * Checks that LibDateTime starts a given date at midnight, reads Unix time stamps in the local
 * zone, matches the clock, and carries added or subtracted seconds through days, months and years.
 * Zone sets the time zone for the block it is declared in.
 */
#include "LibDateTime.h"
#include "Zone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace
{

// Compares all six fields, so a failure names the field that is off.
void ExpectDateTime(const LibDateTime& value, int day, int month, int year, int hours, int minutes,
                    int seconds)
{
    EXPECT_EQ(value.GetDay(), day);
    EXPECT_EQ(value.GetMonth(), month);
    EXPECT_EQ(value.GetYear(), year);
    EXPECT_EQ(value.GetHours(), hours);
    EXPECT_EQ(value.GetMinutes(), minutes);
    EXPECT_EQ(value.GetSeconds(), seconds);
}

} // namespace

TEST(LibDateTime, DateConstructorStartsAtMidnight)
{
    LibDateTime value(6, 12, 2026);
    ExpectDateTime(value, 6, 12, 2026, 0, 0, 0);
    LibDateTime copy(1, 1, 1970);
    copy = value;
    ExpectDateTime(copy, 6, 12, 2026, 0, 0, 0);
}

TEST(LibDateTime, TimeStampsReadInLocalTime)
{
    {
        Zone zone("UTC");
        LibDateTime value(1, 1, 2000);
        value.SetDateTime(0);
        ExpectDateTime(value, 1, 1, 1970, 0, 0, 0);
        value.SetDateTime(1796553850); // 2026-12-06 10:44:10 UTC
        ExpectDateTime(value, 6, 12, 2026, 10, 44, 10);
    }
    {
        Zone zone("EST5");
        LibDateTime value(1, 1, 2000);
        value.SetDateTime(0);
        // In EST5 the stamp 0 reads five hours earlier, on the last evening of 1969.
        ExpectDateTime(value, 31, 12, 1969, 19, 0, 0);
    }
}

TEST(LibDateTime, NowMatchesTheClock)
{
    Zone zone("UTC");
    // Only the year and month are compared, so the clock moving on between the two reads matters
    // only across a month boundary.
    time_t before = time(nullptr);
    LibDateTime now;
    struct tm local = {};
    localtime_r(&before, &local);
    EXPECT_EQ(now.GetYear(), local.tm_year + 1900);
    EXPECT_EQ(now.GetMonth(), local.tm_mon + 1);
}

TEST(LibDateTime, AddSecondsCarriesThroughMonthsAndYears)
{
    LibDateTime value(30, 1, 2024);
    // Two days plus 3661 seconds, which is 1:01:01, takes 30 January to 1 February 01:01:01.
    value.AddSeconds(2 * 86400 + 3661);
    ExpectDateTime(value, 1, 2, 2024, 1, 1, 1);
    // February 2024 has 29 days, so adding 29 days lands exactly on 1 March.
    value.AddSeconds(29 * 86400);
    ExpectDateTime(value, 1, 3, 2024, 1, 1, 1);
    // The time of day passing midnight carries a day too.
    LibDateTime late(31, 12, 1999);
    late.AddSeconds(23 * 3600 + 59 * 60 + 59);
    late.AddSeconds(2);
    ExpectDateTime(late, 1, 1, 2000, 0, 0, 1);
    late.AddSeconds(-2);
    ExpectDateTime(late, 31, 12, 1999, 23, 59, 59);
    // 1999 has 365 days, so this subtracts exactly one calendar year.
    late.AddSeconds(-365LL * 86400);
    ExpectDateTime(late, 31, 12, 1998, 23, 59, 59);
    EXPECT_EQ(late.GetJulianDay(), LibDate::JulianDay(31, 12, 1998));
}
