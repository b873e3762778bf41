// The end of a run: installed items offered for launch, the completion message, the
// restart question and the installation folder shown to the user.
#include "RunFinish.h"

#include "Alert.h"
#include "Configuration.h"
#include "LibAlert.h"
#include "LibFile.h"
#include "LibPath.h"
#include "Roster.h"
#include "RunOutput.h"
#include "RunState.h"

#include <string>

bool RunFinish::ShowCompletion(bool logged, bool withoutDeinstaller)
{
    fOutput.UpdateStatus("Installation Complete");
    const std::vector<std::string>& failures = fState.failures;
    bool restart = false;

    std::string text;
    if (failures.empty()) {
        text = "Installation successfully completed.";
    } else {
        text = "Installation completed, but these items could not be installed:";
        for (const std::string& failure : failures)
            text += "\n\t" + failure;
        if (logged)
            text += "\n\nThe log in the installation folder says more.";
    }
    if (withoutDeinstaller)
        text += "\n\nThis package has no deinstaller.";
    std::string comments = fConfig.GetString(config::kCompleteComments);
    if (!comments.empty())
        text += "\n\n" + comments;

    // The failures are named, and what was installed may still need the restart.
    if (fConfig.GetBool(config::kCompleteRestart)) {
        text += "\n\nThe system needs to be restarted for the installation to take effect.";
        BAlert alert("", text.c_str(), "Restart Later", "Restart Now", nullptr, B_WIDTH_FROM_WIDEST,
                     failures.empty() ? B_INFO_ALERT : B_WARNING_ALERT);
        if (alert.Go() == 1)
            restart = true;
    } else if (failures.empty()) {
        LibInfo("%s", text.c_str());
    } else {
        LibWarning("%s", text.c_str());
    }
    return restart;
}

void RunFinish::ShowInstallationFolder()
{
    const RunState& run = fState;
    // Where no file manager can be started, or none may be (a run without a window), the
    // user is told where the folder is.
    if (!fConfig.GetBool(config::kCompleteDisplayFolder))
        return;
    if (!fOptions.mayOpenFolder)
        LibInfo("The installation folder is:\n\n%s", run.installFolder.c_str());
    else if (!LibOpenEntry(run.installFolder.c_str()))
        LibInfo("The installation folder could not be shown. It is:\n\n%s",
                run.installFolder.c_str());
}

void RunFinish::AutoLaunch()
{
    BMessage instructions;
    if (fConfig.FindMessage(config::kInstallInstructions, &instructions) != B_OK)
        return;
    BMessage item;
    for (int32 index = 0; instructions.FindMessage(config::kInstallFile, index, &item) == B_OK;
         index++) {
        // An item that was not placed would start whatever stands at its old path.
        if (!item.GetBool(config::kInstallToSystem) || item.GetBool(config::kUnplaced))
            continue;
        BMessage meta;
        if (item.FindMessage(config::kInstallMeta, &meta) != B_OK)
            continue;
        const char* autoLaunch = nullptr;
        if (meta.FindString(config::kAutoLaunch, &autoLaunch) != B_OK ||
            std::string(autoLaunch) != config::kTrue)
            continue;

        std::string path = item.GetString(config::kFileName);
        const char* leaf = config::LeafOf(path.c_str());
        std::string question = std::string("Do you wish to run '") + leaf + "' now?";
        std::string reason = meta.GetString(config::kAutoLaunchReason);
        if (!reason.empty())
            question += "\n" + reason;

        BAlert alert("", question.c_str(), "Later", "Run", nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
        // Only "Run" launches; an alert nobody could answer counts as "Later".
        if (alert.Go() != 1)
            continue;
        entry_ref ref;
        status_t status = B_ENTRY_NOT_FOUND;
        if (LibGetEntryRef(path.c_str(), ref))
            status = be_roster->Launch(&ref);
        if (status != B_OK)
            LibError("'%s' was unable to be run at this time.", leaf);
    }
}
