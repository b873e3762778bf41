// TypeIdentifier: finds the file type of an entry and stores it as its "BEOS:TYPE" (the
// platform's mimeset). Folders are application/x-vnd.Be-directory, symbolic links
// application/x-vnd.Be-symlink, ELF executables and shared objects
// application/x-vnd.Be-elfexecutable, other files are sniffed from their first bytes
// (text, scripts, common images, archives, documents), else application/octet-stream.
// Stateless; any thread.
#pragma once

#include "SupportDefs.h"

#include <string>

class TypeIdentifier
{
public:
    static constexpr const char* kDirectoryType = "application/x-vnd.Be-directory";
    static constexpr const char* kSymLinkType = "application/x-vnd.Be-symlink";
    static constexpr const char* kExecutableType = "application/x-vnd.Be-elfexecutable";
    static constexpr const char* kUnknownType = "application/octet-stream";
    // Bytes read from the start of a file for sniffing.
    static constexpr size_t kSniffLength = 512;

    // The type of the entry at path (a final link is not followed).
    static status_t Identify(const char* path, std::string* type);
    // The type of file content (its first bytes).
    static std::string Sniff(const void* data, size_t size);

    // Identifies the entry and sets its type, and for a folder every entry inside it
    // (links are not followed). Without force, entries that have a type keep it.
    // Returns the first failure to identify or store, after trying every entry.
    static status_t SetTypes(const char* path, bool force);
};
