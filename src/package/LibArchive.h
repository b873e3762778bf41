// The archive tools: finding a file in the folders of a search variable, unpacking zip
// archives in-process (the platform's zip reader, no tool needed), and running the
// platform's "zip" (found on PATH) from an argument vector with the working directory set
// in the tool only.
//
// Any thread. On an installation worker, unpacking and running a tool are stop
// checkpoints: a stopped worker leaves these calls by the WorkerStopped exception.
#pragma once

#include "SupportDefs.h"

class BPath;

// Looks for fileName in the folders listed, separated by ':', in the environment
// variable. When the list holds more than one folder its first folder is not searched
// (it was the application's own folder where this convention began); empty folders are
// skipped. True with result set to the first path that exists (any kind of entry);
// false when the variable is unset or nothing is found.
bool LibFindEnvFile(const char* variable, const char* fileName, BPath& result);

// Unpacks the archive into intoFolder (null: the archive's own folder), overwriting
// files and links that are there, keeping symbolic links as links, modes, times and
// control characters in names. Before anything is written every entry is checked: an
// archive holding an absolute entry name, a ".." component (with '/' or '\' separators),
// an encrypted entry or an entry of another kind than file, folder or link is refused.
// While unpacking, an entry that would be written through a symbolic link or whose data
// does not match its declared size ends the unpacking (what was written stays). True
// when every entry was written; false otherwise, with a line on standard error saying
// why.
bool LibUnzip(const char* archivePath, const char* intoFolder = nullptr);

// Creates or updates archivePath with source (a file, a symbolic link or a folder with
// everything below it, links stored as links) under the source's leaf name, at
// compression level 0 to 9. True when "zip" was found and succeeded (exit status 0).
// Extended attributes are not stored by the tool.
bool LibZip(const char* archivePath, const char* source, int32 level);
