// Running the platform's tools. A tool is started from an argument vector, never through
// a shell, so no argument is ever interpreted; its working directory is set in the child
// only; it runs in a session (and process group) of its own, without a controlling
// terminal, with standard input from /dev/null, and is killed when the installer dies.
// Waiting cooperates with the calling worker's StopContext: a stop request kills the
// tool's group at once, and the wait ends with the worker's stop checkpoint. Any thread.
#pragma once

#include "SupportDefs.h"

#include <string>
#include <vector>

enum : uint32 {
    kToolDiscardOutput = 0x1, // standard output to /dev/null
    kToolDiscardErrors = 0x2, // standard error to /dev/null
};

// Runs argv (argv[0] a path, or a name looked up on PATH) in workingDirectory (null: the
// process's own) and waits. B_OK with the exit status (128 + signal number when a signal
// ended it); B_ENTRY_NOT_FOUND when the tool is missing, B_PERMISSION_DENIED when it may
// not run, another error when it could not be started. Throws WorkerStopped when the
// calling worker was stopped (after the child has been reaped).
status_t RunTool(const std::vector<std::string>& argv, const char* workingDirectory,
                 int* exitStatus, uint32 flags = 0);

// Starts argv detached in a new session and does not wait; errors as RunTool for a tool
// that is missing or cannot be started.
status_t RunToolDetached(const std::vector<std::string>& argv, const char* workingDirectory);

// Opens a file or folder with the desktop's handler, detached: "xdg-open", else
// "gio open" (each given a few seconds: one that ends with a non-zero status hands on to
// the next), else the file manager over the session bus (org.freedesktop.FileManager1,
// through dbus-send or gdbus, waited for). B_ENTRY_NOT_FOUND when the entry or every
// opener is missing, another error when none could take it.
status_t OpenWithDesktop(const char* path);

// Finds an executable file by name in the folders of PATH (or returns a name holding a
// '/' as it is); false when there is none.
bool FindExecutable(const std::string& name, std::string* path);
