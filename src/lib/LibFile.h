// The installer's file-system verbs: existence, folder creation, copy, move, remove,
// link, file-type identification and setting, trash and rename-aside, and opening an
// entry in the desktop's file manager.
//
// Copy, move, remove and link are the platform's tree operations (TreeOps), done
// in-process, which keep the attributes of every node, including those the platform
// keeps in its fallback store. Only a stand-in the user put into the command folder of a
// relocated system root in place of the host's "cp", "mv", "rm" or "ln" is run instead,
// from an argument vector, never through a shell. Failures come back as false; nothing
// here prints.
//
// Any thread. On an installation worker, every copied chunk and every tool run is a stop
// checkpoint: a stopped worker leaves these calls by the WorkerStopped exception.
#pragma once

#include "LibString.h"

class BPath;

// The path of the command-line tool name; false when neither folder has it.
bool LibGetToolPath(const char* name, LibString& out);

// Whether path names an existing entry; a final link is followed, so a dangling link
// counts as absent.
bool LibExists(const char* path);
// When nothing is at path (not even a dangling link), makes the folder and its missing
// parents (mode 0775) and answers whether that worked; false without a change otherwise.
bool Libmkdir(const char* path);

// Copies source (recursively, links as links, keeping modes, times and attributes) to
// destination, or into it when it is an existing folder, replacing what is there. True
// when the copy is complete; a failed copy of a new entry leaves nothing half-made.
bool LibCopy(const char* source, const char* destination);
// Moves source to destination, or into it when it is an existing folder. On one file
// system a rename; across file systems a copy (as LibCopy), a forced re-identification
// of the copy's file type and the removal of the source, which stays untouched when the
// copy fails. True when the entry arrived.
bool LibMove(const char* source, const char* destination);
// Removes path and everything below it; true when nothing is left (also when nothing
// was there).
bool LibUnlink(const char* path);
// Re-identifies the file type of path (every entry below a folder) by content, replacing
// types already set; true when every type was stored.
bool Libmimeset(const char* path);
// Makes (replacing an entry that is not a folder) a symbolic link at linkPath pointing
// to target; true when the link is in place.
bool LibSymLink(const char* target, const char* linkPath);

// Moves the entry into the user's Trash, with a record for desktop file managers. A name
// already in the Trash is kept: the entry takes the first free name of "<leaf> copy",
// "<leaf> copy 1", "<leaf> copy 2"... With replace, it takes the leaf itself and what the
// Trash held under it is removed. True when the entry is in the Trash.
bool LibTrash(const BPath& path, bool replace = false);
// The same, telling where in the Trash the entry went.
bool LibTrash(const BPath& path, bool replace, std::string* trashedAs);
// Renames the entry aside inside its own folder, to the first free name of "<leaf>
// copy", "<leaf> copy 1", "<leaf> copy 2"... True when renamed.
bool LibDuplicate(const char* path);
// The name of the series used by LibTrash and LibDuplicate: index 0 is "<leaf> copy",
// index n > 0 is "<leaf> copy n".
LibString LibCopyName(const char* leaf, int32 index);

// Sets the file type of the entry (a valid MIME type; null removes it).
bool LibSetMimeType(const char* path, const char* type);
// Sets the file type and the preferred application; with signature null, the running
// program's own signature, and false (type set, preferred application untouched) when
// it has none.
bool LibSetFileType(const char* path, const char* type, const char* signature = nullptr);

// Opens the entry with the desktop's file manager when it exists, without waiting for
// it; false when the path does not exist or nothing could be started.
bool LibOpenEntry(const char* path);
