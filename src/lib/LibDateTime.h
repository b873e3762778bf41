// LibDateTime: a local calendar date with a time of day. A plain value; any thread.
#pragma once

#include "LibDate.h"
#include "LibTime.h"

class LibDateTime : public LibDate, public LibTime
{
public:
    // Today's local date and the current local time, read together.
    LibDateTime();
    // The date from day, month and year, at 0:00:00.
    LibDateTime(const unsigned int& day, const unsigned int& month, const unsigned int& year);
    LibDateTime(const LibDateTime& other) = default;
    LibDateTime& operator=(const LibDateTime& other) = default;

    // The local date and time of a time stamp in seconds since 1 January 1970 UTC.
    void SetDateTime(const int64& stamp);
    // Adds seconds (negative ones go back): whole days to the date, carrying through
    // months and years, the rest to the time of day.
    void AddSeconds(const int64& seconds);
};
