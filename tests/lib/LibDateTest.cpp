/*
 * Checks LibDate's weekday rule, with 0 for Sunday through 6 for Saturday, and its agreement with
 * Julian day numbers across eight centuries. It also checks the day, month and year getters and
 * the month lengths in leap and ordinary years.
 */
#include "LibDate.h"

#include <gtest/gtest.h>

TEST(LibDate, DayOfWeekUsesTheDateOrTheGivenDay)
{
    LibDate date(1, 1, 1970);
    EXPECT_EQ(date.DayOfWeek(0), 4); // Thursday
    // A nonzero argument replaces the day within the same month and year: 4 January 1970 is
    // Sunday, 0.
    EXPECT_EQ(date.DayOfWeek(4), 0); // Sunday the 4th
    EXPECT_EQ(LibDate(6, 12, 2026).DayOfWeek(), 0);
    EXPECT_EQ(LibDate(29, 2, 2000).DayOfWeek(), 2);
    EXPECT_EQ(LibDate(1, 3, 2000).DayOfWeek(), 3);
    EXPECT_EQ(LibDate(31, 12, 1999).DayOfWeek(), 5);
    EXPECT_EQ(LibDate(1, 1, 2000).DayOfWeek(), 6);
    EXPECT_EQ(LibDate(15, 2, 2100).DayOfWeek(), 1);
}

TEST(LibDate, DayOfWeekAgreesWithJulianDaysOverCenturies)
{
    // The step of 13 is coprime with 7, so the walk lands on every weekday and on many different
    // months.
    for (int32 julian = LibDate::JulianDay(1, 1, 1600); julian < LibDate::JulianDay(1, 1, 2400);
         julian += 13) {
        LibDate date;
        date.SetJulianDay(julian);
        // Julian day 0 fell on a Monday.
        ASSERT_EQ(date.DayOfWeek(), (julian + 1) % 7)
            << date.GetDay() << "." << date.GetMonth() << "." << date.GetYear();
        // Each Julian day must also turn back into the same number through its day, month and
        // year.
        ASSERT_EQ(LibDate::JulianDay(date.GetDay(), date.GetMonth(), date.GetYear()), julian);
    }
}

TEST(LibDate, FieldsAndCalendarFacts)
{
    LibDate date(6, 12, 2026);
    EXPECT_EQ(date.GetDay(), 6);
    EXPECT_EQ(date.GetMonth(), 12);
    EXPECT_EQ(date.GetYear(), 2026);
    EXPECT_EQ(LibDate(1, 1, 1970).GetJulianDay(), 2440588);
    EXPECT_EQ(LibDate::DaysInMonth(2, 2000), 29);
    EXPECT_EQ(LibDate::DaysInMonth(2, 1900), 28);
    EXPECT_EQ(LibDate::DaysInMonth(2, 2024), 29);
    // A month outside 1 to 12 has 0 days.
    EXPECT_EQ(LibDate::DaysInMonth(13, 2024), 0);
}
