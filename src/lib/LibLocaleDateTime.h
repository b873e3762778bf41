// LibLocaleDateTime: a date formatter and a time formatter joined by a separator text
// (" " by default). A plain value; any thread.
#pragma once

#include "LibDateTime.h"
#include "LibLocaleDate.h"
#include "LibLocaleTime.h"

class LibLocaleDateTime : public LibLocaleDate, public LibLocaleTime
{
public:
    LibLocaleDateTime();

    // The text between date and time.
    void SetSeperator(const char* separator);

    // The date's text, the separator, then the time's text.
    LibString Format(const LibDateTime& dateTime) const;

private:
    LibString fSeparator;
};
