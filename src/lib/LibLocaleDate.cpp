/*
 * Formats a LibDate by walking the pattern one character at a time: the first D, M, W or Y appends
 * the day, month, weekday or year, and every other character is copied as it stands. Month and
 * weekday names come from two tables, each with one row per language in LanguageType order 0 to 3,
 * stored as UTF-8 bytes. ShortName cuts a name to three characters without splitting a multi-byte
 * character. AppendNumber writes the numeric parts.
 */
#include "LibLocaleDate.h"

namespace
{

// One row per language and one column per month minus one. A split literal keeps a hex escape from
// absorbing the letters that follow it, since those letters are also hex digits.
const char* const kMonths[4][12] = {
    {"January", "February", "March", "April", "May", "June", "July", "August", "September",
     "October", "November", "December"},
    {"Janvier", "F\xC3\xA9vrier", "Mars", "Avril", "Mai", "Juin", "Juillet", "Ao\xC3\xBBt",
     "Septembre", "Octobre", "Novembre",
     "D\xC3\xA9"
     "cembre"},
    {"Januar", "Februar", "M\xC3\xA4rz", "April", "Mai", "Juni", "Juli", "August", "September",
     "Oktober", "November", "Dezember"},
    {"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio", "Agosto", "Septiembre",
     "Octubre", "Noviembre", "Diciembre"},
};

// Columns run from Sunday at 0 to Saturday at 6.
const char* const kWeekdays[4][7] = {
    {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
    {"Dimanche", "Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi"},
    {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"},
    {"Domingo", "Lunes", "Martes", "Mi\xC3\xA9rcoles", "Jueves", "Viernes",
     "S\xC3\xA1"
     "bado"},
};

int LanguageIndex(LibLocaleDate::LanguageType language)
{
    // Any value outside 0 to 3, such as one cast from a plain integer, falls back to row 0, so
    // English names are used.
    return language >= 0 && language <= 3 ? int(language) : 0;
}

// Appends a number, with a leading "0" below 10 when asked for.
void AppendNumber(LibString& text, int32 number, bool pad)
{
    // With pad set, 7 gives 07 and 12 gives 12. The day and a numeric month pad only when
    // fPadWithZeros is set, while the year always pads.
    if (pad && number < 10)
        text += '0';
    text += int(number);
}

} // namespace

LibLocaleDate::LibLocaleDate() : fFormat("D M Y") {}

void LibLocaleDate::SetFormat(const char* format)
{
    fFormat = format;
}

const char* LibLocaleDate::MonthName(int32 month, LanguageType language)
{
    if (month < 1 || month > 12)
        return "";
    return kMonths[LanguageIndex(language)][month - 1];
}

const char* LibLocaleDate::WeekdayName(int32 weekday, LanguageType language)
{
    if (weekday < 0 || weekday > 6)
        return "";
    return kWeekdays[LanguageIndex(language)][weekday];
}

LibString LibLocaleDate::ShortName(const char* name)
{
    LibString result;
    int characters = 0;
    for (const char* p = name; *p; p++) {
        // A byte of the form 10xxxxxx continues the character before it.
        bool continuation = (static_cast<unsigned char>(*p) & 0xC0) == 0x80;
        // Only ASCII and lead bytes count as characters, so the loop stops at the start of the
        // fourth character. Continuation bytes of the third character are still copied, and
        // Mittwoch gives Mit.
        if (!continuation && ++characters > 3)
            break;
        result += *p;
    }
    return result;
}

LibString LibLocaleDate::Format(const LibDate& date) const
{
    LibString text;
    // Each flag makes later copies of the same letter in the pattern add nothing. For day 3, the
    // pattern D/D gives 3/.
    bool dayDone = false, monthDone = false, weekdayDone = false, yearDone = false;
    int32 length = fFormat.Length();
    for (int32 i = 0; i < length; i++) {
        char c = fFormat[i];
        switch (c) {
        case 'D':
            if (!dayDone)
                AppendNumber(text, date.GetDay(), fPadWithZeros);
            dayDone = true;
            break;
        case 'M':
            if (!monthDone) {
                if (fMonthFormat == kNumeric) {
                    AppendNumber(text, date.GetMonth(), fPadWithZeros);
                } else {
                    const char* name = MonthName(date.GetMonth(), fLanguage);
                    // Any non-numeric month format other than kShortName shows the whole name.
                    text += fMonthFormat == kShortName ? ShortName(name) : LibString(name);
                }
            }
            monthDone = true;
            break;
        case 'W':
            if (!weekdayDone) {
                const char* name = WeekdayName(date.DayOfWeek(0), fLanguage);
                text += fWeekdayFormat == kFullName ? LibString(name) : ShortName(name);
            }
            weekdayDone = true;
            break;
        case 'Y':
            if (!yearDone) {
                // Any format other than kFullName keeps only the last two digits and always pads
                // them, so 105 gives 05.
                int32 year = fYearFormat == kFullName ? date.GetYear() : date.GetYear() % 100;
                AppendNumber(text, year, true);
            }
            yearDone = true;
            break;
        default:
            text += c;
            break;
        }
    }
    return text;
}
