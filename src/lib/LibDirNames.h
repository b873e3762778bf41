// The vocabulary of standard folder names that installer configurations use for
// destinations, links and the default folder, with lookups in both directions and the
// folders' paths. The table is constant; every function here may be called from any
// thread.
#pragma once

#include "FindDirectory.h"
#include "LibString.h"
#include "SupportDefs.h"

class BVolume;

// One row of the table: a platform folder code and its display name.
struct lib_dir_name {
    directory_which code;
    const char* name;
};

// Number of named rows of lib_be_dir_names.
constexpr int32 kLibStdDirNameCount = 40;

// The named rows in table order, followed by one row whose name is null.
extern const lib_dir_name lib_be_dir_names[kLibStdDirNameCount + 1];

// Finds name (exact, case-sensitive) in the table; true with its code.
bool LibGetStdDirName(const char* name, directory_which& code);
// Finds the name of code; true with the name.
bool LibGetStdDirName(directory_which code, LibString& name);
// Whether name is in the table.
bool LibStdDirNameExists(const char* name);

// The folder's path on volume (null: the boot volume), made with its parents when
// create is set, with leaf appended when given. False (and out emptied) when the code
// is unknown, the volume is not usable, or create was asked and the folder could not be
// made.
bool LibGetStdDirPath(directory_which code, LibString& out, bool create = false,
                      BVolume* volume = nullptr, const char* leaf = nullptr);

// The user's settings folder as text; false when it cannot be found.
bool LibGetSettingsPath(LibString& out);
