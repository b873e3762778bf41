// create_directory: a folder made with every missing parent. Below entries and folders,
// so that the stores they use may make their own folders. Thread-safe.
#pragma once

#include "HostTypes.h"
#include "SupportDefs.h"

// Creates path and every missing parent with the given mode; B_OK when it exists as a
// folder afterwards, B_NOT_A_DIRECTORY when something else is in the way.
status_t create_directory(const char* path, mode_t mode);
