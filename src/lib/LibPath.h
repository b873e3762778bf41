// Paths and entry references: turning one into the other, parents and leaves, and
// unique temporary names. Stateless apart from the unique-name counter; any thread.
#pragma once

#include "EntryRef.h"
#include "LibString.h"
#include "SupportDefs.h"

#include <cstddef>

class BPath;

// Fills ref from the entry at path, without following a final link; the entry itself
// need not exist but its folder must. False (ref untouched) otherwise.
bool LibGetEntryRef(const char* path, entry_ref& ref);

// The absolute path of the referenced entry (links not traversed); false (out emptied
// or unset) when the reference names no folder.
bool LibGetFullPath(const entry_ref& ref, LibString& out);
bool LibGetFullPath(const entry_ref& ref, BPath& out);

// The reference of the entry's parent folder; an empty reference when the entry cannot
// be resolved.
entry_ref LibGetParentRef(const entry_ref& ref);

// The path of the referenced folder with leaf appended (leaf null or empty: the folder's
// own path); false when the reference or the leaf is unusable.
bool LibGetPath(const entry_ref& folder, const char* leaf, LibString& out);
// The text of the parent folder of path; false for the root or an unusable path.
bool LibGetParentPath(const char* path, LibString& out);
// Copies the leaf name of path into buffer (size bytes, always terminated); false when
// path is unusable or the leaf does not fit.
bool LibGetChildName(const char* path, char* buffer, size_t size = B_FILE_NAME_LENGTH);

// Appends to folder a fresh leaf "<prefix><counter><process id><seconds>" (decimal, no
// separators). An empty or unset folder is first set to the temporary folder. The
// process-wide counter counts 1 to 10000 and starts again at 1; the name is not checked
// against existing entries. False when no temporary folder or no valid path results.
bool LibUniqueName(BPath& folder, const char* prefix);
