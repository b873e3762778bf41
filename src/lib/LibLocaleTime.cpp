/*
 * Builds a clock text from a LibTime according to the stored settings. The text is the hour, the
 * separator, two-digit minutes, then optional seconds and an optional suffix.
 */
#include "LibLocaleTime.h"

namespace
{

void AppendTwoDigits(LibString& text, int32 number)
{
    if (number < 10)
        text += '0';
    text += int(number);
}

} // namespace

LibLocaleTime::LibLocaleTime() : f24HourSuffix(""), fAMSuffix(" AM"), fPMSuffix(" PM") {}

LibString LibLocaleTime::Format(const LibTime& time) const
{
    LibString text;
    int32 hours = time.GetHours();
    if (f24Hour)
        AppendTwoDigits(text, hours);
    else
        text += int(hours > 12 ? hours - 12 : hours);
    text += fSeparator;
    AppendTwoDigits(text, time.GetMinutes());
    if (fShowSeconds) {
        text += fSeparator;
        AppendTwoDigits(text, time.GetSeconds());
    }
    if (fShowSuffix) {
        if (f24Hour)
            text += f24HourSuffix;
        else
            text += hours < 12 ? fAMSuffix : fPMSuffix;
    }
    return text;
}
