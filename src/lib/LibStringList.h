// LibStringList: an owning list of strings with a membership test. A value; one thread
// at a time may use a given list.
#pragma once

#include "LibString.h"
#include "LinkList.h"

class LibStringList : public LinkList<LibString>
{
public:
    using LinkList<LibString>::Insert;
    using LinkList<LibString>::InList;

    // Appends a new string holding a copy of text (null gives an empty string).
    bool Add(const char* text);
    // Whether an equal string (case-sensitive) is in the list; the cursor rests on it.
    bool InList(const char* text);
    // Each string's PrintToStream, in order.
    void PrintToStream();
};
