// The user's boot scripts and the package sections in them. Stateless.
#pragma once

#include <string>
#include <vector>

// Edits the section of tag in the user's boot script fileName: every finished section of
// the tag is removed and, when contents is not null, a new one is appended at the end of
// the script. The script is a leaf of the user's boot folder; when missing it is copied
// from fileName ".sample", or else made by the append (removing from a missing script
// makes nothing). The state before an edit of an existing script is kept in fileName
// ".orig", and a script whose backup cannot be made is not edited. A section is the lines
// "#BEGIN_<tag>", contents and "#END_<tag>"; a marker line is exactly the marker. A script
// made by the edit is typed text/plain (one the user had keeps its attributes), and after
// an append the desktop is made to run it (BootHooks). Folders made on the way are
// appended to createdFolders when given. False when the script could not be read, backed
// up, written or hooked. Worker thread.
bool EditScriptFile(const char* fileName, const char* tag, const char* contents,
                    std::vector<std::string>* createdFolders = nullptr);
// The path of the boot script fileName in the user's boot folder, or the system's after
// UseSystemBootScripts(true) (empty when there is no boot folder).
std::string BootScriptPath(const char* fileName);

// Whether an installation into installFolder is the system's: made by the superuser into
// the system's folders for software (usr, usr/local, opt under the system root), outside
// its own home folder. Its boot scripts are then the system's (the boot folder
// under the system root, whose hooks are profile.d and the system's autostart folder).
bool IsSystemInstallation(const std::string& installFolder);
// Makes BootScriptPath name the system's boot scripts (true) or the user's (false) for
// the rest of the process. Set before the worker edits scripts.
void UseSystemBootScripts(bool system);
