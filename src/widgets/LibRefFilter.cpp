/*
 * Decides per entry whether the file panel lists it, by plain-file status or by its type.
 */
#include "LibRefFilter.h"

bool LibRefFilter::Filter(const entry_ref*, BNode*, struct stat* st, const char* mimeType)
{
    // Folders and links still need an accepted type even when all files are allowed.
    if (fAllowAll && st != nullptr && S_ISREG(st->st_mode))
        return true;
    return mimeType != nullptr && fTypes.InList(mimeType);
}

void LibRefFilter::AddType(const char* type)
{
    fTypes.Add(type);
}
