// ItemFacts: what the builder records about an install item's source: its path, kind,
// size, dates and icon (the file_ keys of an install_file entry). A symbolic link given
// as a source is described as the link itself, as the archive stores it. Stateless; any
// thread.
#pragma once

#include "Message.h"
#include "SupportDefs.h"

#include <string>

class ItemFacts
{
public:
    // Adds file_name, file_type, file_size, file_creation, file_modified, file_accessed
    // and file_icon to item, in that order. B_ENTRY_NOT_FOUND (with a problem text) when
    // the source is missing or unreadable.
    static status_t Collect(const std::string& path, BMessage* item, std::string* problem);

    // 0 plain file (and symbolic link), 1 application (an executable ELF file), 2 folder.
    static int8 Kind(const std::string& path);
    // The bytes of a file, or of everything inside a folder (links count as their own
    // size and are not followed), clamped to the largest 32-bit value.
    static int32 ContentSize(const std::string& path);
};
