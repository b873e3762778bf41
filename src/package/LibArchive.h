// The archive tools: finding a file in the folders of a search variable, and running the
// platform's "zip" and "unzip" (found on PATH) from argument vectors with the working
// directory set in the tool only. Archives are never parsed here; the tools do that.
//
// Any thread. On an installation worker, running a tool is a stop checkpoint: a stopped
// worker leaves these calls by the WorkerStopped exception, with the tool ended.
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
// what is there, keeping symbolic links as links and control characters in names.
// Before unpacking, the archive's listing is checked and an archive holding an absolute
// entry name or a ".." component (with '/' or '\' separators) is refused. True when
// "unzip" was found, the listing was safe and the unpacking succeeded (exit status 0,
// or 1 for warnings only); false otherwise, with a line on standard error for a refused
// archive. An archive whose leaf holds a wildcard character ('*', '?', '[') is refused,
// since the tool would take it for a pattern.
bool LibUnzip(const char* archivePath, const char* intoFolder = nullptr);

// Creates or updates archivePath with source (a file, a symbolic link or a folder with
// everything below it, links stored as links) under the source's leaf name, at
// compression level 0 to 9. True when "zip" was found and succeeded (exit status 0).
// Extended attributes are not stored by the tool.
bool LibZip(const char* archivePath, const char* source, int32 level);
