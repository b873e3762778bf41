// Writing the running program's own application version record. Any thread.
#pragma once

#include "AppFileInfo.h"

// Sets the application version record of the program's own file (path null) or of the
// file at path, only when the stored record differs. B_OK when the record is in place.
status_t LibSetAppVersion(const version_info& info, const char* path = nullptr);
// The record the installer carries: 1.1.0 final, "Installer", "Install BeOS applications".
version_info InstallerVersion();
