// Facts of the running program that the installer asks for: where its executable lives,
// its current folder, and the user's login name. Any thread.
#pragma once

#include "LibString.h"

class BPath;

// The folder holding the running program's executable (not the current folder); false
// (out unset) when it cannot be found.
bool LibGetWorkingDirectory(BPath& out);
// Makes path the process's current folder when it exists; false otherwise or on failure.
bool LibChangeDirectory(const char* path);
// The login name, else the password database's name of the current user; false (out
// empty) when neither is known.
bool LibGetLogin(LibString& out);
