// Installing without a window: the configuration is loaded and the selection marked as
// the window does it, the engine runs on its worker thread, status texts go to standard
// output and alerts (with the answers taken) to standard error. Runs on the main thread;
// SIGINT and SIGTERM stop the worker as the window's Stop does.
#pragma once

#include "CommandLine.h"

#include <cstdio>
#include <string>
#include <vector>

class BMessage;
class LibEventLines;
class InstallConfig;
class StopSignals;

class UnattendedInstall
{
public:
    explicit UnattendedInstall(const CommandLine& commandLine);

    // The whole run; returns the process's exit status: the engine's result, 2 for an
    // unreadable configuration, 64 for an unknown item name or a licence not accepted,
    // 130 when stopped. With --json the events and the result go to standard output.
    int Run();

    // "--list": one line per install item (index, name, size, install types,
    // destination, link), tab-separated, and nothing else. Returns the exit status.
    static int List(FILE* out);
    // "--version": the product's name and version, then Velquor's. 2 when the
    // configuration cannot be read (Velquor's version is still printed).
    static int Version(FILE* out);
    // "--status": the installation of this product as one JSON object on standard output;
    // 0 whether or not it is installed, 2 for an unreadable configuration.
    static int Status(const CommandLine& commandLine);
    // "--print-license": the licence text; 0, or 2 for an unreadable configuration.
    static int PrintLicense(FILE* out);

private:
    // What the final result event reports.
    struct RunResult {
        std::vector<std::string> installed;
        std::vector<std::string> failed;
        bool changed = false;
        std::string folder;
    };

    // Where a run's words go and what stops it.
    struct RunOutput {
        StopSignals& signals;
        LibEventLines& events;
        FILE* human;
    };

    // Checks the package and reads its configuration; -1 to go on, else the exit status.
    int LoadPackage(InstallConfig& engine) const;
    // Selects the items of the install type, then those named by --select and
    // --deselect; -1 to go on, or the usage status for a name no item has.
    int SelectItems(const std::vector<BMessage>& items, std::vector<bool>* selected) const;
    // Refuses a licence that must be accepted and was not, and makes a missing
    // destination; -1 to go on, else the exit status.
    int CheckLicenseAndDestination(const InstallConfig& engine) const;
    // Installs the selection (or only plans it, or finds it installed); the exit status.
    int Install(InstallConfig& engine, const std::vector<BMessage>& items,
                const std::vector<bool>& selected, const RunOutput& output, RunResult* result);
    // The final result event.
    static void WriteResult(LibEventLines& events, int status, const RunResult& result);
    // Runs the engine on its worker until it ends or is stopped; the exit status.
    int RunEngine(InstallConfig& engine, StopSignals& signals, LibEventLines& events, FILE* human,
                  RunResult* result);
    // The item event of the selected item at index, and its name in the installed list
    // when the run placed it.
    static void ReportItem(const InstallConfig& engine, const BMessage& item, size_t index,
                           LibEventLines& events, RunResult* result);

    const CommandLine& fCommandLine;
};
