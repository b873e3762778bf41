// LibLocaleTime: turns a LibTime into text ("10:44 AM" by default) on a 12- or 24-hour
// clock, with or without seconds and suffix. A plain value; any thread.
#pragma once

#include "LibString.h"
#include "LibTime.h"

class LibLocaleTime
{
public:
    LibLocaleTime();
    virtual ~LibLocaleTime() = default;

    void SetShowSeconds(const bool& show) { fShowSeconds = show; }
    void SetSeparator(const char& separator) { fSeparator = separator; }
    void Set24Hour(const bool& twentyFour) { f24Hour = twentyFour; }
    void SetShowSuffix(const bool& show) { fShowSuffix = show; }
    void Set24HourSuffix(const char* suffix) { f24HourSuffix = suffix; }
    void SetAMSuffix(const char* suffix) { fAMSuffix = suffix; }
    void SetPMSuffix(const char* suffix) { fPMSuffix = suffix; }

    // On the 12-hour clock hours 13 to 23 show as 1 to 11, while 0 stays 0 and 12 stays
    // 12, unpadded; on the 24-hour clock the hour has two digits.
    LibString Format(const LibTime& time) const;

private:
    bool fShowSeconds = false;
    char fSeparator = ':';
    bool f24Hour = false;
    bool fShowSuffix = true;
    LibString f24HourSuffix;
    LibString fAMSuffix;
    LibString fPMSuffix;
};
