// The installer's command line. Without options the installer opens its window; the
// options below run it without one. "-help FILE" (one dash) stores a help file; "-h" and
// "--help" print the usage, "--version" the product's and Velquor's versions.
#pragma once

#include "SupportDefs.h"

#include <string>
#include <vector>

class CommandLine
{
public:
    enum Mode {
        kWindow,
        kUsage,
        kList,
        kUnattended,
        kAddHelp,
        kVersion,
        kVerify,
        kStatus,
        kPrintLicense
    };

    // Parses argv; on a usage error Mode() is kUsage and Error() says why in one line.
    CommandLine(int argc, const char* const* argv);

    // What the arguments said; the accessors below read it.
    struct Options {
        Mode mode = kWindow;
        std::string error;
        std::string program;
        std::string destination;
        std::string type = "Standard";
        std::vector<std::string> select;
        std::vector<std::string> deselect;
        bool replace = true;
        bool continueOnRequirements = false;
        bool launch = false;
        bool restart = false;
        bool undoOnFailure = false;
        bool wait = false;
        std::string helpFile;
        std::vector<std::string> trustedKeys;
        bool json = false;
        bool ifNeeded = false;
        bool acceptLicense = false;
        bool dryRun = false;
        std::string logFile;
    };

    Mode GetMode() const { return fOptions.mode; }
    const std::string& Error() const { return fOptions.error; }
    const std::string& Program() const { return fOptions.program; }

    // Unattended choices.
    const std::string& Destination() const { return fOptions.destination; }
    const std::string& InstallType() const { return fOptions.type; }
    const std::vector<std::string>& Selected() const { return fOptions.select; }
    const std::vector<std::string>& Deselected() const { return fOptions.deselect; }
    bool Replace() const { return fOptions.replace; }
    bool ContinueOnRequirements() const { return fOptions.continueOnRequirements; }
    bool Launch() const { return fOptions.launch; }
    bool Restart() const { return fOptions.restart; }
    // "--on-failure undo": a stopped run, or one that ended with failed items, is undone.
    bool UndoOnFailure() const { return fOptions.undoOnFailure; }
    // "--wait": wait for another installation into the same destination to end.
    bool Wait() const { return fOptions.wait; }
    // The key files of "--trusted-key PUBFILE" (any mode, repeatable).
    const std::vector<std::string>& TrustedKeyFiles() const { return fOptions.trustedKeys; }
    // "--json": standard output carries JSON lines only (docs/json.md).
    bool Json() const { return fOptions.json; }
    // "--if-needed": install only when this version is not installed intact.
    bool IfNeeded() const { return fOptions.ifNeeded; }
    // "--accept-license": the licence counts as accepted (and the log says so).
    bool AcceptLicense() const { return fOptions.acceptLicense; }
    // "--dry-run" (with --unattended, or first instead of it): say what the installation
    // would do, and change nothing.
    bool DryRun() const { return fOptions.dryRun; }
    // "--log FILE": the installation log is written to FILE as well (empty: not asked).
    const std::string& LogFile() const { return fOptions.logFile; }
    // The help file of "-help FILE".
    const std::string& HelpFile() const { return fOptions.helpFile; }

    static const char* Usage();

private:
    Options fOptions;
};

// Exit statuses of the command line beyond the engine's own results.
constexpr int kExitUnreadable = 2;
// A requirement (required memory, the user's or --requirements' "Abort") ended the run.
constexpr int kExitRequirements = 5;
// The window was wanted but no display could be opened.
constexpr int kExitNoDisplay = 6;
// Trusted keys are configured and the installer is not signed by one of them.
constexpr int kExitUntrusted = 7;
constexpr int kExitUsage = 64;
constexpr int kExitStopped = 130;
