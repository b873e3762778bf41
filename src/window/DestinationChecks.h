// The checks of the destination the installer window makes before a run, telling the
// user what stands in the way. Main thread.
#pragma once

#include <string>

class InstallerEngine;

// Whether the installation may go into the destination: yes when the package's folder is
// not there yet; else the user is told and, with ask, asked whether to replace it (yes
// for "Replace").
bool ConfirmDestinationFolder(InstallerEngine& engine, bool ask);
// Whether the destination folder exists, or is the package's default folder that the
// installation creates; tells the user when not, naming the folder (shown when the engine
// has no path).
bool DestinationFound(InstallerEngine& engine, const std::string& shown);
