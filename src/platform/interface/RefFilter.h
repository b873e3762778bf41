// BRefFilter: decides which entries a file panel lists. Main thread.
#pragma once

#include "EntryRef.h"
#include "HostTypes.h"

class BNode;

class BRefFilter
{
public:
    virtual ~BRefFilter() = default;
    // True to list the entry. node may be null; mimeType is the entry's file type
    // ("application/x-vnd.Be-directory" for folders and links to folders).
    virtual bool Filter(const entry_ref* ref, BNode* node, struct stat* st,
                        const char* mimeType) = 0;
};
