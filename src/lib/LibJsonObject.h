// One JSON object built member by member, for the output scripts read (--status, the
// event lines of --json). Strings are written as UTF-8; a byte that is not part of a
// valid UTF-8 sequence is written as the code point of the same value (\u00XX), so every
// text, a path included, gives valid JSON. A value; any thread.
#pragma once

#include "SupportDefs.h"

#include <string>
#include <vector>

class LibJsonObject
{
public:
    LibJsonObject& Add(const char* key, const std::string& value);
    LibJsonObject& Add(const char* key, const char* value);
    LibJsonObject& Add(const char* key, bool value);
    LibJsonObject& Add(const char* key, int64 value);
    LibJsonObject& Add(const char* key, int32 value) { return Add(key, int64(value)); }
    LibJsonObject& Add(const char* key, const std::vector<std::string>& values);
    LibJsonObject& Add(const char* key, const LibJsonObject& value);
    LibJsonObject& Add(const char* key, const std::vector<LibJsonObject>& values);
    LibJsonObject& AddNull(const char* key);
    // Appends the members of other after this object's own.
    LibJsonObject& Merge(const LibJsonObject& other);

    // The object on one line, without a newline.
    std::string Text() const;

    // text as a JSON string, quotes included.
    static std::string Quote(const std::string& text);

private:
    LibJsonObject& Member(const char* key, const std::string& json);

    std::string fMembers;
};
