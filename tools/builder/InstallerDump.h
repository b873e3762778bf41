// InstallerDump: a readable listing of an installer: its resource table (type, id, size,
// name) and then its configuration, one line per value (name, type in words, value;
// nested messages indented, bitmaps as their size, long texts cut), or the same as one
// JSON object for tools. Stateless; any thread.
#pragma once

#include "SupportDefs.h"

#include <cstdio>
#include <string>

class InstallerDump
{
public:
    // Writes the listing of the installer at path to out. B_OK; otherwise an error with
    // a one-line problem (unreadable file, no configuration, a configuration that is not a
    // message), after whatever could be listed.
    static status_t Print(const char* path, FILE* out, std::string* problem, bool json = false);

    // A four-character code as its characters when they are printable, else in hexadecimal.
    static std::string TypeText(type_code type);
};
