// Installing without a window: the configuration is loaded and the selection marked as
// the window does it, the engine runs on its worker thread, status texts go to standard
// output and alerts (with the answers taken) to standard error. Runs on the main thread;
// SIGINT and SIGTERM stop the worker as the window's Stop does.
#pragma once

#include "CommandLine.h"

#include <cstdio>

class UnattendedInstall
{
public:
    explicit UnattendedInstall(const CommandLine& commandLine);

    // The whole run; returns the process's exit status: the engine's result, 2 for an
    // unreadable configuration, 64 for an unknown item name, 130 when stopped.
    int Run();

    // "--list": one line per install item (index, name, size, install types,
    // destination, link), tab-separated, and nothing else. Returns the exit status.
    static int List(FILE* out);
    // "--version": the product's name and version, then Velquor's. 2 when the
    // configuration cannot be read (Velquor's version is still printed).
    static int Version(FILE* out);

private:
    const CommandLine& fCommandLine;
};
