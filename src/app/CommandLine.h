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

    Mode GetMode() const { return fMode; }
    const std::string& Error() const { return fError; }
    const std::string& Program() const { return fProgram; }

    // Unattended choices.
    const std::string& Destination() const { return fDestination; }
    const std::string& InstallType() const { return fType; }
    const std::vector<std::string>& Selected() const { return fSelect; }
    const std::vector<std::string>& Deselected() const { return fDeselect; }
    bool Replace() const { return fReplace; }
    bool ContinueOnRequirements() const { return fContinue; }
    bool Launch() const { return fLaunch; }
    bool Restart() const { return fRestart; }
    // "--on-failure undo": a stopped run, or one that ended with failed items, is undone.
    bool UndoOnFailure() const { return fUndoOnFailure; }
    // "--wait": wait for another installation into the same destination to end.
    bool Wait() const { return fWait; }
    // The key files of "--trusted-key PUBFILE" (any mode, repeatable).
    const std::vector<std::string>& TrustedKeyFiles() const { return fTrustedKeys; }
    // "--json": standard output carries JSON lines only (docs/json.md).
    bool Json() const { return fJson; }
    // "--if-needed": install only when this version is not installed intact.
    bool IfNeeded() const { return fIfNeeded; }
    // "--accept-license": the licence counts as accepted (and the log says so).
    bool AcceptLicense() const { return fAcceptLicense; }
    // "--dry-run" (with --unattended, or first instead of it): say what the installation
    // would do, and change nothing.
    bool DryRun() const { return fDryRun; }
    // "--log FILE": the installation log is written to FILE as well (empty: not asked).
    const std::string& LogFile() const { return fLogFile; }
    // The help file of "-help FILE".
    const std::string& HelpFile() const { return fHelpFile; }

    static const char* Usage();

private:
    bool Fail(const std::string& reason);
    // Takes a flag of --unattended (no value); false for any other option.
    bool SetFlag(const std::string& option);
    // The options of "--status".
    void ParseStatus(int argc, const char* const* argv);

    Mode fMode = kWindow;
    std::string fError;
    std::string fProgram;
    std::string fDestination;
    std::string fType = "Standard";
    std::vector<std::string> fSelect;
    std::vector<std::string> fDeselect;
    bool fReplace = true;
    bool fContinue = false;
    bool fLaunch = false;
    bool fRestart = false;
    bool fUndoOnFailure = false;
    bool fWait = false;
    std::string fHelpFile;
    std::vector<std::string> fTrustedKeys;
    bool fJson = false;
    bool fIfNeeded = false;
    bool fAcceptLicense = false;
    bool fDryRun = false;
    std::string fLogFile;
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
