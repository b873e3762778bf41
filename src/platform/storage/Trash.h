// The user's Trash, shared with desktop file managers (the freedesktop.org layout):
// entries live in "$XDG_DATA_HOME/Trash/files/<name>" and each has the record
// "info/<name>.trashinfo" with its original path and deletion date, so file managers
// show and restore it. Choosing a free name is the caller's; this class moves under
// exactly the name given. Any thread.
#pragma once

#include "SupportDefs.h"

#include <ctime>
#include <string>

class Trash
{
public:
    // "$XDG_DATA_HOME/Trash", its "files" and "info" folders (created, mode 0700, with
    // create).
    static status_t GetFolder(std::string* trash, bool create);
    static std::string FilesFolder();
    static std::string InfoFolder();

    // Whether the name is used in the Trash (by an entry or a record).
    static bool IsNameTaken(const char* name);

    // Moves the entry at path into the Trash as name, writing its record first. Without
    // replace a taken name is B_FILE_EXISTS; with replace an entry of that name already
    // in the Trash is removed first. Across devices the answer is B_CROSS_DEVICE_LINK
    // and nothing is changed: the caller copies the entry to TrashPath(name) itself and
    // then calls WriteInfo.
    static status_t MoveEntry(const char* path, const char* name, bool replace);
    // The path an entry trashed as name has.
    static std::string TrashPath(const char* name);
    // Writes the record of name for an entry that was at originalPath (absolute),
    // deleted at when (local time). Without replace an existing record is B_FILE_EXISTS.
    static status_t WriteInfo(const char* name, const char* originalPath, time_t when,
                              bool replace);
    static status_t RemoveInfo(const char* name);

    // The record's text: "[Trash Info]\nPath=<URL-encoded path>\n
    // DeletionDate=YYYY-MM-DDThh:mm:ss\n".
    static std::string InfoText(const std::string& originalPath, time_t when);
    // Percent-encodes every byte except unreserved characters and '/'.
    static std::string EncodePath(const std::string& path);
    // A name is one path component: not empty, no '/', not "." or "..".
    static bool IsValidName(const char* name);
};
