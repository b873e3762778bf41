/*
 * Adds helpers to the inherited owning list: Add wraps text in a new LibString, and InList
 * compares through a temporary copy.
 */
#include "LibStringList.h"

bool LibStringList::Add(const char* text)
{
    return Insert(std::make_unique<LibString>(text));
}

bool LibStringList::InList(const char* text)
{
    LibString wanted(text);
    return InList(&wanted);
}

void LibStringList::PrintToStream()
{
    for (int32 i = 0; i < Size(); i++)
        ItemAt(i)->PrintToStream();
}
