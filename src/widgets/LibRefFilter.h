// LibRefFilter: lists entries whose file type is one of the accepted types, or every
// plain file when all files are allowed. Main thread.
#pragma once

#include "LibStringList.h"
#include "RefFilter.h"

class LibRefFilter : public BRefFilter
{
public:
    bool Filter(const entry_ref* ref, BNode* node, struct stat* st, const char* mimeType) override;
    void AddType(const char* type);
    void AllowAllFiles(const bool& allow) { fAllowAll = allow; }

private:
    LibStringList fTypes;
    bool fAllowAll = false;
};
