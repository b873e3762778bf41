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
    enum Mode { kWindow, kUsage, kList, kUnattended, kAddHelp, kVersion, kVerify };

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
    // The help file of "-help FILE".
    const std::string& HelpFile() const { return fHelpFile; }

    static const char* Usage();

private:
    bool Fail(const std::string& reason);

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
