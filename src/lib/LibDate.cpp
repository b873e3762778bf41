/*
 * Keeps day, month, year and Julian day number in step: SetDate computes the Julian day with
 * JulianDay, and SetJulianDay computes the calendar date by the inverse arithmetic. Intermediate
 * values are int64 so products such as 146097 * n stay in range.
 */
#include "LibDate.h"

#include <ctime>

LibDate::LibDate()
{
    time_t now = time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    // tm_mon counts from 0 and tm_year from 1900.
    SetDate(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
}

LibDate::LibDate(const unsigned int& day, const unsigned int& month, const unsigned int& year)
{
    SetDate(int32(day), int32(month), int32(year));
}

void LibDate::SetDate(int32 day, int32 month, int32 year)
{
    fDay = day;
    fMonth = month;
    fYear = year;
    fJulianDay = JulianDay(day, month, year);
}

void LibDate::SetJulianDay(int32 julianDay)
{
    // Gregorian calendar from a Julian day number (Fliegel and Van Flandern).
    int64 l = int64(julianDay) + 68569;
    int64 n = 4 * l / 146097;
    l = l - (146097 * n + 3) / 4;
    int64 i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    int64 j = 80 * l / 2447;
    int64 day = l - 2447 * j / 80;
    l = j / 11;
    int64 month = j + 2 - 12 * l;
    int64 year = 100 * (n - 49) + i + l;
    fDay = int32(day);
    fMonth = int32(month);
    fYear = int32(year);
    fJulianDay = julianDay;
}

int32 LibDate::JulianDay(int32 day, int32 month, int32 year)
{
    // The variable a is 1 for January and February and 0 otherwise, so the counted year starts in
    // March. For 1 January 2000: a=1, y=6799, m=10, and the sum gives 2451545.
    int64 a = (14 - int64(month)) / 12;
    int64 y = int64(year) + 4800 - a;
    int64 m = int64(month) + 12 * a - 3;
    int64 julian = day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
    return int32(julian);
}

bool LibDate::IsLeapYear(int32 year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32 LibDate::DaysInMonth(int32 month, int32 year)
{
    static const int32 kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && IsLeapYear(year))
        return 29;
    return kDays[month - 1];
}

int32 LibDate::DayOfWeek(unsigned int day) const
{
    // Worked example for 1 January 2000: m=11, y=1999, c=19, r=99, giving 1+28+99+24+4-38 = 118,
    // and 118 % 7 = 6, which is Saturday.
    int64 d = day == 0 ? fDay : int64(day);
    int64 m = fMonth;
    int64 y = fYear;
    // January and February count as months 11 and 12 of the year before.
    if (m <= 2) {
        m += 10;
        y--;
    } else {
        m -= 2;
    }
    int64 c = y / 100;
    int64 r = y % 100;
    int64 weekday = (d + (26 * m - 2) / 10 + r + r / 4 + c / 4 - 2 * c) % 7;
    // The term -2c can make the sum negative, and C++ % keeps the sign, so 7 is added back.
    if (weekday < 0)
        weekday += 7;
    return int32(weekday);
}
