// Facts of the running process that the support library needs: its own executable,
// its id, the user it runs for, and its current folder. Any thread (changing the
// current folder affects every thread of the process).
#pragma once

#include "SupportDefs.h"

#include <cstdio>
#include <string>

// The running program's own executable file, symbolic links resolved.
status_t GetExecutablePath(std::string* path);
// Makes GetExecutablePath answer path instead (empty: the real one again), so that a
// test can act as the installer whose resources it reads. Set before threads use it.
void SetExecutablePathOverride(const std::string& path);

// The process id.
int32 CurrentProcessId();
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
