// LibStringIterator: walks its own copy of a text field by field, each field ending at a
// separator character. A value like LibString; one thread at a time.
#pragma once

#include "LibString.h"

class LibStringIterator : public LibString
{
public:
    LibStringIterator(const char* text = nullptr, int capacity = 0);
    LibStringIterator(const LibString& text);
    LibStringIterator(const LibStringIterator& other);
    // Setting the text puts the read position back to 0; copying an iterator copies its
    // position.
    LibStringIterator& operator=(const LibStringIterator& other);
    LibStringIterator& operator=(const LibString& text);
    LibStringIterator& operator=(const char* text);

    // The next field, up to the separator (or any of the separators). True when a
    // separator ended it; the read position then moves past it. False at the end of the
    // text: field holds the rest and the read position stays where it was.
    bool GetNextField(const char& separator, LibString& field);
    bool GetNextField(const char* separators, LibString& field);
    // The field with the given index (from 0), counted from the read position, which does
    // not move. False, with field emptied, when no separator ends that field.
    bool GetIndexField(const char& separator, const int32& index, LibString& field);

    int32 Position() const { return fPosition; }
    void SetPosition(int32 position) { fPosition = position < 0 ? 0 : position; }

    virtual void PrintToStream();

private:
    bool NextField(const char* separators, LibString& field);

    int32 fPosition = 0;
};
