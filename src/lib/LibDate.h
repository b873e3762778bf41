// LibDate: a calendar date (day, month 1-12, four-digit year) with its Julian day number.
// A plain value; any thread.
#pragma once

#include "SupportDefs.h"

class LibDate
{
public:
    // Today's local date.
    LibDate();
    LibDate(const unsigned int& day, const unsigned int& month, const unsigned int& year);
    virtual ~LibDate() = default;

    void SetDate(int32 day, int32 month, int32 year);
    // The date of a Julian day number.
    void SetJulianDay(int32 julianDay);

    int32 GetDay() const { return fDay; }
    int32 GetMonth() const { return fMonth; }
    int32 GetYear() const { return fYear; }
    int32 GetJulianDay() const { return fJulianDay; }

    // The weekday, 0 = Sunday to 6 = Saturday, of the given day of this date's month and
    // year, or of this date's own day when day is 0.
    int32 DayOfWeek(unsigned int day = 0) const;

    static bool IsLeapYear(int32 year);
    // Days in a month of a year; 0 for a month outside 1-12.
    static int32 DaysInMonth(int32 month, int32 year);
    // The Julian day number of a Gregorian date.
    static int32 JulianDay(int32 day, int32 month, int32 year);

private:
    int32 fJulianDay = 0;
    int32 fDay = 1;
    int32 fMonth = 1;
    int32 fYear = 1970;
};
