/*
 * Combines LibDate and LibTime. The value is set from a time stamp through localtime_r, and moving
 * by seconds goes through the Julian day number, so carries into months and years come from
 * SetJulianDay.
 */
#include "LibDateTime.h"

#include <ctime>

LibDateTime::LibDateTime() : LibDate(1, 1, 1970), LibTime(0, 0, 0)
{
    // The base classes are set to 1 January 1970, 0:00:00 first, so a failed localtime_r leaves
    // that value rather than an undefined one.
    SetDateTime(int64(time(nullptr)));
}

LibDateTime::LibDateTime(const unsigned int& day, const unsigned int& month,
                         const unsigned int& year)
    : LibDate(day, month, year), LibTime(0, 0, 0)
{
}

void LibDateTime::SetDateTime(const int64& stamp)
{
    time_t value = time_t(stamp);
    struct tm local = {};
    if (!localtime_r(&value, &local))
        return;
    SetDate(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    SetTime(local.tm_hour, local.tm_min, local.tm_sec);
}

void LibDateTime::AddSeconds(const int64& seconds)
{
    // Example: at 23:00:00, adding 7200 gives rest 90000, which becomes one day plus 3600, so
    // 01:00:00 the next day. At 00:30:00, adding -3600 gives rest -1800, which becomes 84600 and
    // one day back, so 23:30:00 the day before.
    int64 days = seconds / 86400;
    int64 rest = seconds % 86400 + SecondsOfDay();
    // The time of day may pass midnight in either direction.
    days += rest / 86400;
    rest %= 86400;
    if (rest < 0) {
        rest += 86400;
        days--;
    }
    int64 julian = int64(JulianDay(GetDay(), GetMonth(), GetYear())) + days;
    // A Julian day outside the int32 range leaves the date and time unchanged.
    if (julian < 0 || julian > INT32_MAX)
        return;
    SetJulianDay(int32(julian));
    SetTime(int32(rest / 3600), int32(rest / 60 % 60), int32(rest % 60));
}
