/*
 * Tests LibLocaleDate formatting, where the letters D, M, Y and W in the format string become day,
 * month, year and weekday, and any other character is copied. Each letter is replaced only at its
 * first use, and later copies of it give nothing. Setters choose numeric, short or full forms,
 * zero padding and the language of names.
 */
#include "LibLocaleDate.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Builds a LibDate from day, month and year and returns the formatted text as a std::string.
std::string Format(const LibLocaleDate& format, int day, int month, int year)
{
    return format.Format(LibDate(day, month, year)).String();
}

} // namespace

TEST(LibLocaleDate, DefaultsGiveDayShortMonthAndFullYear)
{
    LibLocaleDate format;
    EXPECT_EQ(std::string(format.GetFormat().String()), "D M Y");
    EXPECT_EQ(Format(format, 6, 12, 2026), "6 Dec 2026");
    EXPECT_EQ(Format(format, 31, 5, 1999), "31 May 1999");
}

TEST(LibLocaleDate, EachLetterCountsOnceAndOthersAreCopied)
{
    LibLocaleDate format;
    format.SetFormat("D/D");
    EXPECT_EQ(Format(format, 6, 12, 2026), "6/");
    format.SetFormat("W, M D Y (YMWD) x");
    // Every letter in "(YMWD)" was already used earlier in the format, so only the parentheses
    // remain.
    EXPECT_EQ(Format(format, 6, 12, 2026), "Sun, Dec 6 2026 () x");
    format.SetFormat("");
    EXPECT_EQ(Format(format, 6, 12, 2026), "");
}

TEST(LibLocaleDate, ElementFormats)
{
    LibLocaleDate format;
    format.SetFormat("W M D Y");
    format.SetWeekdayFormat(LibLocaleDate::kFullName);
    format.SetMonthFormat(LibLocaleDate::kFullName);
    // 1 January 1970 fell on a Thursday.
    EXPECT_EQ(Format(format, 1, 1, 1970), "Thursday January 1 1970");
    // Weekdays have no numeric form.
    format.SetWeekdayFormat(LibLocaleDate::kNumeric);
    format.SetMonthFormat(LibLocaleDate::kNumeric);
    // With numeric weekdays asked for, the weekday still shows its short name.
    EXPECT_EQ(Format(format, 1, 1, 1970), "Thu 1 1 1970");
    format.SetPadWithZeros(true);
    EXPECT_EQ(Format(format, 1, 1, 1970), "Thu 01 01 1970");
    // Month comes before day in this format, so 10 November gives "11 10".
    EXPECT_EQ(Format(format, 10, 11, 1970), "Tue 11 10 1970");
    format.SetYearFormat(LibLocaleDate::kShortName);
    EXPECT_EQ(Format(format, 1, 1, 2005), "Sat 01 01 05");
    format.SetYearFormat(LibLocaleDate::kNumeric);
    // Numeric and short years both keep the last two digits: 1999 gives 99.
    EXPECT_EQ(Format(format, 1, 1, 1999), "Fri 01 01 99");
    // Four-digit years below 10 are padded too.
    format.SetYearFormat(LibLocaleDate::kFullName);
    format.SetFormat("Y");
    EXPECT_EQ(Format(format, 1, 1, 7), "07");
}

TEST(LibLocaleDate, NamesOutsideTheTablesAreEmpty)
{
    LibLocaleDate format;
    format.SetFormat("[M]");
    // Month numbers outside 1 to 12 give an empty name instead of failing.
    EXPECT_EQ(Format(format, 1, 13, 2000), "[]");
    EXPECT_EQ(Format(format, 1, 0, 2000), "[]");
    EXPECT_STREQ(LibLocaleDate::MonthName(12), "December");
    EXPECT_STREQ(LibLocaleDate::WeekdayName(6), "Saturday");
    EXPECT_STREQ(LibLocaleDate::WeekdayName(7), "");
    EXPECT_STREQ(LibLocaleDate::WeekdayName(-1), "");
}

TEST(LibLocaleDate, OtherLanguagesAndShortNamesKeepWholeCharacters)
{
    LibLocaleDate format;
    format.SetFormat("W D M");
    format.SetLanguage(LibLocaleDate::kFrench);
    // Short names are cut by whole characters, so a name with a multi-byte letter keeps all of its
    // bytes.
    EXPECT_EQ(Format(format, 15, 8, 2024), "Jeu 15 Ao\xC3\xBB");
    format.SetLanguage(LibLocaleDate::kGerman);
    EXPECT_EQ(Format(format, 5, 3, 2024), "Die 5 M\xC3\xA4r");
    format.SetLanguage(LibLocaleDate::kSpanish);
    format.SetWeekdayFormat(LibLocaleDate::kFullName);
    format.SetMonthFormat(LibLocaleDate::kFullName);
    EXPECT_EQ(Format(format, 6, 1, 2024), "S\xC3\xA1"
                                          "bado 6 Enero");
    EXPECT_STREQ(LibLocaleDate::MonthName(2, LibLocaleDate::kFrench), "F\xC3\xA9vrier");
    EXPECT_STREQ(LibLocaleDate::WeekdayName(0, LibLocaleDate::kGerman), "Sonntag");
    // An unknown language value gives the English name.
    EXPECT_STREQ(LibLocaleDate::MonthName(1, LibLocaleDate::LanguageType(9)), "January");
}
