/*
 * Both date readers share one helper. It opens the entry without following a final link and reads
 * the chosen stamp. On any failure it prints a one-line report naming the caller and a sanitised
 * path, then answers the 1970 epoch date.
 */
#include "LibFileDates.h"

#include "Entry.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace
{

enum class Stamp { kCreation, kModification };

// The path as one printable line: control characters become '?'.
std::string PrintablePath(const char* path)
{
    std::string text = path != nullptr ? path : "";
    for (char& c : text) {
        // Bytes below 0x20 and DEL are replaced, so an odd path keeps the report on a single line.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return text;
}

LibDateTime DateOf(const char* path, bool local, Stamp which, const char* caller)
{
    // This is the fallback answer. The UTC branch adds the stamp's seconds to this same epoch
    // date.
    LibDateTime result(1, 1, 1970);
    BEntry entry(path, false);
    time_t stamp = 0;
    status_t status = entry.InitCheck();
    if (status == B_OK) {
        status = which == Stamp::kCreation ? entry.GetCreationTime(&stamp)
                                           : entry.GetModificationTime(&stamp);
    }
    if (status != B_OK) {
        fprintf(stderr, "%s: Unable to set entry <%s>\n", caller, PrintablePath(path).c_str());
        return result;
    }
    if (local)
        result.SetDateTime(int64(stamp));
    else
        result.AddSeconds(int64(stamp));
    return result;
}

} // namespace

LibDateTime LibCreationDate(const char* path, bool local)
{
    return DateOf(path, local, Stamp::kCreation, "LibCreationDate");
}

LibDateTime LibLastModifiedDate(const char* path, bool local)
{
    return DateOf(path, local, Stamp::kModification, "LibLastModifiedDate");
}
