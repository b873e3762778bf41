// The end of a run: the completion message, the restart question and the installation
// folder shown to the user.
#include "InstallConfig.h"

#include "Alert.h"
#include "Configuration.h"
#include "InstallRun.h"
#include "LibAlert.h"
#include "LibFile.h"

#include <string>

void InstallConfig::ShowCompletion(bool logged)
{
    UpdateStatus("Installation Complete");

    std::string text;
    if (fFailures.empty()) {
        text = "Installation successfully completed.";
    } else {
        text = "Installation completed, but these items could not be installed:";
        for (const std::string& failure : fFailures)
            text += "\n\t" + failure;
        if (logged)
            text += "\n\nThe log in the installation folder says more.";
    }
    if (fWithoutDeinstaller)
        text += "\n\nThis package has no deinstaller.";
    std::string comments = GetString(config::kCompleteComments);
    if (!comments.empty())
        text += "\n\n" + comments;

    // The failures are named, and what was installed may still need the restart.
    if (GetBool(config::kCompleteRestart)) {
        text += "\n\nThe system needs to be restarted for the installation to take effect.";
        BAlert alert("", text.c_str(), "Restart Later", "Restart Now", nullptr, B_WIDTH_FROM_WIDEST,
                     fFailures.empty() ? B_INFO_ALERT : B_WARNING_ALERT);
        if (alert.Go() == 1)
            fRestartRequested = true;
    } else if (fFailures.empty()) {
        LibInfo("%s", text.c_str());
    } else {
        LibWarning("%s", text.c_str());
    }
}

void InstallConfig::ShowInstallationFolder(const InstallRun& run)
{
    // Where no file manager can be started, or none may be (a run without a window), the
    // user is told where the folder is.
    if (!GetBool(config::kCompleteDisplayFolder))
        return;
    if (!fMayOpenFolder)
        LibInfo("The installation folder is:\n\n%s", run.installFolder.c_str());
    else if (!LibOpenEntry(run.installFolder.c_str()))
        LibInfo("The installation folder could not be shown. It is:\n\n%s",
                run.installFolder.c_str());
}
