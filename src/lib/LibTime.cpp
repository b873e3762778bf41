/*
 * Builds a time of day from the local clock or from given fields; every constructor stores through
 * SetTime, which checks no range.
 */
#include "LibTime.h"

#include <ctime>

LibTime::LibTime()
{
    time_t now = time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    SetTime(local.tm_hour, local.tm_min, local.tm_sec);
}

LibTime::LibTime(int32 hours, int32 minutes, int32 seconds)
{
    SetTime(hours, minutes, seconds);
}

void LibTime::SetTime(int32 hours, int32 minutes, int32 seconds)
{
    fHours = hours;
    fMinutes = minutes;
    fSeconds = seconds;
}
