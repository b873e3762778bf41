/*
 * Splits the iterator's own text into fields. NextField scans from the read position to the first
 * byte found in a set of separators, and both GetNextField forms turn their argument into such a
 * set. GetIndexField repeats GetNextField and then restores the position, so looking up a field by
 * index never moves the reader.
 */
#include "LibStringIterator.h"

#include <cstdio>
#include <cstring>

LibStringIterator::LibStringIterator(const char* text, int capacity) : LibString(text, capacity) {}

LibStringIterator::LibStringIterator(const LibString& text) : LibString(text) {}

LibStringIterator::LibStringIterator(const LibStringIterator& other)
    : LibString(other), fPosition(other.fPosition)
{
}

LibStringIterator& LibStringIterator::operator=(const LibStringIterator& other)
{
    if (this != &other) {
        LibString::operator=(other);
        fPosition = other.fPosition;
    }
    return *this;
}

LibStringIterator& LibStringIterator::operator=(const LibString& text)
{
    LibString::operator=(text);
    fPosition = 0;
    return *this;
}

LibStringIterator& LibStringIterator::operator=(const char* text)
{
    LibString::operator=(text);
    fPosition = 0;
    return *this;
}

// The start is clamped to the length, so a position past the end gives an empty field and false.
// Example: text "a,b" with separator ",": the first call gives "a" and sets the position to 2; the
// second gives "b" and false, and the position stays at 2.
bool LibStringIterator::NextField(const char* separators, LibString& field)
{
    int32 length = Length();
    const char* text = String();
    int32 start = fPosition < length ? fPosition : length;
    int32 end = start;
    while (end < length && !strchr(separators, text[end]))
        end++;
    field = start < end ? Extract(int(start), int(end - 1)) : LibString();
    if (end >= length)
        return false;
    fPosition = end + 1;
    return true;
}

bool LibStringIterator::GetNextField(const char& separator, LibString& field)
{
    const char separators[2] = {separator, '\0'};
    // With a NUL separator the call always reports the end of the text, whatever NextField
    // returns.
    if (separator == '\0') {
        // The terminator is never a separator inside the text.
        NextField("", field);
        return false;
    }
    return NextField(separators, field);
}

bool LibStringIterator::GetNextField(const char* separators, LibString& field)
{
    return NextField(separators ? separators : "", field);
}

bool LibStringIterator::GetIndexField(const char& separator, const int32& index, LibString& field)
{
    int32 saved = fPosition;
    bool found = index >= 0;
    // With text "a,b,c" at position 0 and separator ',', index 1 takes two calls and gives "b".
    // Index 2 reaches "c" with no separator after it, so it fails. A negative index fails without
    // reading.
    for (int32 i = 0; found && i <= index; i++)
        found = GetNextField(separator, field);
    fPosition = saved;
    if (!found)
        field = "";
    return found;
}

void LibStringIterator::PrintToStream()
{
    LibString::PrintToStream();
    fprintf(stderr, "position %d\n", int(fPosition));
}
