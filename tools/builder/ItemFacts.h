// ItemFacts: what the builder records about an install item's source: its path, kind,
// size, dates and icon (the file_ keys of an install_file entry). A symbolic link given
// as a source is described as the link itself, as the archive stores it (the manifest
// reader resolves a link to a folder first). Stateless; any thread.
#pragma once

#include "Message.h"
#include "SupportDefs.h"

#include <string>

class ItemFacts
{
public:
    // What a walk of a source finds: its bytes (files and link texts), its entries, and
    // the first entry whose name is longer than a Linux file system allows (empty: none).
    struct Content {
        int64 bytes = 0;
        int64 entries = 0;
        std::string longName;
    };

    // Adds file_name, file_type, file_size, file_creation, file_modified, file_accessed
    // and file_icon to item, in that order. The access time recorded is the modification
    // time: when the builder machine last read a file says nothing about the product and
    // would change with every build. clampTime, when not negative, is the latest time
    // recorded (later times are recorded as it). knownBytes, when not negative, is the
    // source's size as Measure found it (it is not walked again). B_ENTRY_NOT_FOUND (with
    // a problem text) when the source is missing or unreadable.
    static status_t Collect(const std::string& path, BMessage* item, std::string* problem,
                            int64 clampTime = -1, int64 knownBytes = -1);

    // 0 plain file (and symbolic link), 1 application (an executable ELF file), 2 folder.
    static int8 Kind(const std::string& path);
    // The bytes of a file, or of everything inside a folder (links count as their own
    // size and are not followed), clamped to the largest 32-bit value.
    static int32 ContentSize(const std::string& path);
    // The same walk, unclamped, with the entry count and the name check.
    static Content Measure(const std::string& path);
};
