// The roots the standard folders are found from: the system root, the user's home
// folder and the platform's own data folder. Read from the environment on every call.
// Thread-safe.
#pragma once

#include <string>

// The system root: VELQUOR_SYSTEM_ROOT when set and not empty, else "/"; normalised.
std::string SystemRoot();
// The user's home folder: HOME, else the password database's, else "/".
std::string HomeFolder();
// The one folder of the user's home that the platform keeps its own data in (the MIME
// database, the attribute store): "velquor" in XDG_DATA_HOME when that is an absolute
// path, else in "<home>/.local/share". Not created here.
std::string PlatformDataFolder();
// An absolute folder named by the environment variable, normalised; empty when unset or
// relative (relative values are ignored, as the base directory rules ask).
std::string EnvironmentFolder(const char* name);
// folder + "/" + relative, without doubling the root's slash; folder alone for "".
std::string JoinFolder(const std::string& folder, const std::string& relative);
