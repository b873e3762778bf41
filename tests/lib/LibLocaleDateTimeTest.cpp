/*
 * Checks that the combined date-and-time formatter renders a weekday, month, day and year pattern
 * with its separator and seconds, and that its defaults join date and time with one blank, the
 * same text a date formatter and a time formatter give when joined by hand.
 */
#include "LibLocaleDateTime.h"

#include <gtest/gtest.h>

#include <string>

TEST(LibLocaleDateTime, ReplaceDialogRows)
{
    LibLocaleDateTime format;
    format.SetFormat("W, M D Y");
    format.SetSeperator(", ");
    format.SetShowSeconds(true);
    LibDateTime value(6, 12, 2026);
    // 10:44:10 is added as 10 * 3600 + 44 * 60 + 10 = 38530 seconds past midnight.
    value.AddSeconds(10 * 3600 + 44 * 60 + 10);
    EXPECT_EQ(std::string(format.Format(value).String()), "Sun, Dec 6 2026, 10:44:10 AM");
    EXPECT_EQ(std::string(format.Format(LibDateTime(1, 1, 1970)).String()),
              "Thu, Jan 1 1970, 0:00:00 AM");
}

TEST(LibLocaleDateTime, DefaultsJoinWithOneBlank)
{
    LibLocaleDateTime format;
    EXPECT_EQ(std::string(format.Format(LibDateTime(6, 12, 2026)).String()), "6 Dec 2026 0:00 AM");
    // A null separator leaves no gap, so the year and the hour run together.
    format.SetSeperator(nullptr);
    EXPECT_EQ(std::string(format.Format(LibDateTime(6, 12, 2026)).String()), "6 Dec 20260:00 AM");
}

TEST(LibLocaleDateTime, InstallationStartedLine)
{
    // The log joins a default date formatter and a time formatter with one blank.
    LibLocaleDate date;
    LibLocaleTime time;
    time.SetShowSeconds(true);
    LibDateTime value(6, 12, 2026);
    value.AddSeconds(10 * 3600 + 44 * 60 + 10);
    LibString line = date.Format(value);
    line += " ";
    line += time.Format(value);
    EXPECT_EQ(std::string(line.String()), "6 Dec 2026 10:44:10 AM");
}
