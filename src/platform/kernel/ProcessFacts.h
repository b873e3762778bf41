// Facts of the running process that the support library needs: its own executable,
// its id, the user it runs for, and its current folder. Any thread (changing the
// current folder affects every thread of the process).
#pragma once

#include "SupportDefs.h"

#include <cstdio>
#include <string>
#include <vector>

// The running program's own executable file, symbolic links resolved. Where the process
// file system is not mounted, the program's name as it was started (see
// RememberProgramName) stands in.
status_t GetExecutablePath(std::string* path);
// Resolves argv0 now (a name with a slash from the current folder, a bare name through
// PATH), so that GetExecutablePath finds the program without the process file system.
void RememberProgramName(const char* argv0);
// Makes GetExecutablePath answer path instead (empty: the real one again), so that a
// test can act as the installer whose resources it reads. Set before threads use it.
void SetExecutablePathOverride(const std::string& path);

// The arguments the process was started with, as the kernel keeps them (empty when the
// process file system is not mounted).
std::vector<std::string> ProcessCommandLine();

// The process id.
int32 CurrentProcessId();
// Whether the process acts as the superuser (effective user id 0).
bool IsSuperUser();
// Whether a process with that id runs (of any user).
bool IsProcessRunning(int32 id);
// Whether standard output is a terminal (where a line may be rewritten in place).
bool StandardOutputIsTerminal();

// Takes standard output for the caller alone: returns a stream on what standard output
// was, and points standard output (the descriptor, so child processes too) at standard
// error. Null (nothing changed) when that cannot be done. Call once, before threads start.
FILE* TakeStandardOutput();

// The name the user logged in with (the session's login record), empty when unknown.
std::string LoginName();
// The password database's name of the effective user, empty when unknown.
std::string PasswordName();

// Makes path the process's current folder.
status_t SetCurrentDirectory(const char* path);
