// BuildPlan: everything an installer is made of once a manifest has been read: the
// configuration message and the files whose archives go beside it. A plain value.
#pragma once

#include "Message.h"

#include <string>
#include <vector>

// One install item: the source on disk and the leaf name that names its archive.
struct BuildItem {
    std::string source; // absolute path of the file or folder
    std::string name;   // leaf name of source; the archive resource's name
};

struct BuildPlan {
    BMessage configuration;       // the installer configuration, complete
    std::vector<BuildItem> items; // in package order: item i is archive 2100 + i
    std::string deinstaller;      // absolute path of the deinstaller program, or empty
    std::string help;             // absolute path of the help file, or empty
};
