// LibLocaleDate: turns a LibDate into text by a pattern ("D M Y" by default) with month
// and weekday names in English, French, German or Spanish. A plain value; any thread.
#pragma once

#include "LibDate.h"
#include "LibString.h"

class LibLocaleDate
{
public:
    enum ElementFormat { kNumeric = 0, kShortName = 1, kFullName = 2 };
    enum LanguageType { kEnglish = 0, kFrench = 1, kGerman = 2, kSpanish = 3 };

    LibLocaleDate();
    virtual ~LibLocaleDate() = default;

    // The pattern: the first "D", "M", "W" and "Y" stand for the day, month, weekday and
    // year; later ones add nothing; every other character is copied.
    void SetFormat(const char* format);
    void SetWeekdayFormat(const ElementFormat& format) { fWeekdayFormat = format; }
    void SetMonthFormat(const ElementFormat& format) { fMonthFormat = format; }
    void SetDayFormat(const ElementFormat& format) { fDayFormat = format; }
    // kFullName shows four digits; anything else the last two.
    void SetYearFormat(const ElementFormat& format) { fYearFormat = format; }
    void SetPadWithZeros(const bool& pad) { fPadWithZeros = pad; }
    void SetLanguage(const LanguageType& language) { fLanguage = language; }

    const LibString& GetFormat() const { return fFormat; }

    LibString Format(const LibDate& date) const;

    // Full names; empty outside 1-12 or 0-6 (0 = Sunday). An unknown language reads as
    // English.
    static const char* MonthName(int32 month, LanguageType language = kEnglish);
    static const char* WeekdayName(int32 weekday, LanguageType language = kEnglish);
    // The first three characters of a name (whole UTF-8 characters, never a part of one).
    static LibString ShortName(const char* name);

private:
    ElementFormat fWeekdayFormat = kShortName;
    ElementFormat fMonthFormat = kShortName;
    ElementFormat fDayFormat = kNumeric;
    ElementFormat fYearFormat = kFullName;
    bool fPadWithZeros = false;
    LibString fFormat;
    LanguageType fLanguage = kEnglish;
};
