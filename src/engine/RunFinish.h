// RunFinish: the end of a run as the user sees it. Installed items offered for launch,
// the completion message with the restart question, and the installation folder shown.
// Worker thread.
#pragma once

#include "Message.h"

class RunOutput;
struct InstallOptions;
struct RunState;

class RunFinish
{
public:
    RunFinish(const BMessage& config, RunOutput& output, const RunState& state,
              const InstallOptions& options)
        : fConfig(config), fOutput(output), fState(state), fOptions(options)
    {
    }

    // Offers every placed item the package marks for it to be started now.
    void AutoLaunch();
    // Tells how the run went (naming what could not be installed, the log when logged,
    // a package without a deinstaller); whether the user asked for a restart now.
    bool ShowCompletion(bool logged, bool withoutDeinstaller);
    void ShowInstallationFolder();

private:
    const BMessage& fConfig;
    RunOutput& fOutput;
    const RunState& fState;
    const InstallOptions& fOptions;
};
