// BuildPlan: everything an installer is made of once a manifest has been read: the
// configuration message and the files whose archives go beside it. A plain value.
#pragma once

#include "Message.h"

#include <string>
#include <vector>

// One install item: the source on disk and the leaf name that names its archive.
struct BuildItem {
    std::string source; // absolute path of what is packed (a link to a folder: the folder)
    std::string name;   // leaf name of the source as given; the archive resource's name
    int64 bytes = 0;    // bytes of its files and link texts
};

struct BuildPlan {
    BMessage configuration;            // the installer configuration, complete
    std::vector<BuildItem> items;      // in package order: item i is archive 2100 + i
    std::string deinstaller;           // absolute path of the deinstaller program, or empty
    std::string help;                  // absolute path of the help file, or empty
    std::vector<std::string> warnings; // "key: text" lines for the packager, in order
    int64 clampTime = -1; // SOURCE_DATE_EPOCH: the latest time recorded, or -1 for none
};
