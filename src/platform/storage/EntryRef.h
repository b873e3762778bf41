// entry_ref: names an entry by its folder (device and inode) and its leaf name. Linux
// cannot open a folder by inode, so a ref also carries the folder's absolute path; the
// flattened form (formats.md: device int32, inode int64, NUL-terminated leaf) does not
// hold the path, and a ref read back from flattened bytes finds it again through the
// process-wide folder registry below (filled whenever a ref is made from a path).
#pragma once

#include "SupportDefs.h"

#include <string>
#include <vector>

struct entry_ref {
    entry_ref() = default;
    entry_ref(dev_t32 dev, ino_t64 dir, const char* leaf);

    // Sets the leaf name; null clears it.
    status_t set_name(const char* leaf);

    // Device, folder and leaf are what identify a ref; the path is a cache.
    bool operator==(const entry_ref& other) const;
    bool operator!=(const entry_ref& other) const { return !(*this == other); }

    // The absolute path of the entry, or empty when the folder is unknown.
    std::string Path() const;

    // The 13 + L byte flattened form (12 bytes when there is no name).
    std::vector<uint8> Flatten() const;
    // Rebuilds a ref from its flattened form; B_BAD_VALUE for fewer than 12 bytes or a
    // name without its terminator. The out value is untouched on failure.
    static status_t Unflatten(const void* data, size_t size, entry_ref* out);

    dev_t32 device = -1;
    ino_t64 directory = -1;
    std::string name;
    std::string parentPath;
};

// Remembers that folder (device, inode) is at path; thread-safe.
void RegisterRefDirectory(dev_t32 device, ino_t64 directory, const std::string& path);
// The path of a folder registered before, or empty; thread-safe.
std::string LookupRefDirectory(dev_t32 device, ino_t64 directory);
