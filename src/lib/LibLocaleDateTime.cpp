/*
 * Formats a LibDateTime in three parts: the date part from the LibLocaleDate base, the stored
 * separator, then the time part from the LibLocaleTime base.
 */
#include "LibLocaleDateTime.h"

LibLocaleDateTime::LibLocaleDateTime() : fSeparator(" ") {}

void LibLocaleDateTime::SetSeperator(const char* separator)
{
    fSeparator = separator;
}

LibString LibLocaleDateTime::Format(const LibDateTime& dateTime) const
{
    LibString text = LibLocaleDate::Format(dateTime);
    text += fSeparator;
    text += LibLocaleTime::Format(dateTime);
    return text;
}
