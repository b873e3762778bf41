// LibTime: a time of day (hours 0-23, minutes, seconds). A plain value; any thread.
#pragma once

#include "SupportDefs.h"

class LibTime
{
public:
    // The current local time.
    LibTime();
    LibTime(int32 hours, int32 minutes, int32 seconds);
    virtual ~LibTime() = default;

    void SetTime(int32 hours, int32 minutes, int32 seconds);

    int32 GetHours() const { return fHours; }
    int32 GetMinutes() const { return fMinutes; }
    int32 GetSeconds() const { return fSeconds; }
    // Seconds since midnight.
    int32 SecondsOfDay() const { return fHours * 3600 + fMinutes * 60 + fSeconds; }

private:
    int32 fHours = 0;
    int32 fMinutes = 0;
    int32 fSeconds = 0;
};
