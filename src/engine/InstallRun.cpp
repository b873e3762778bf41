// The install procedure as its list of steps, from the requirements check to the
// completion message. Each step is the work of the collaborator of its concern.
#include "InstallRun.h"

#include "BootScript.h"
#include "LibAlert.h"
#include "RunOutput.h"
#include "StatusLine.h"

#include <cstdio>

InstallRun::InstallRun(BMessage& config, RunOutput& output, StatusLine& status,
                       const std::string& destinationPath)
    : fConfig(config), fOutput(output), fStatus(status), fPackage(config, output),
      fRequirements(config, destinationPath), fJournal(config, output, fState),
      fDeinstaller(config, output, fState, fPackage),
      fConflicts(config, output, fState, fJournal, fDeinstaller),
      fDestination(config, output, fState, fJournal, fConflicts, destinationPath, fOptions),
      fLinks(config, output, fState, fJournal, fConflicts, fDestination, fDeinstaller),
      fItems(config, output, fState,
             {fJournal, fConflicts, fDestination, fPackage, fRequirements, fDeinstaller, fLinks,
              status}),
      fScripts(config, output, fState, fJournal, fDestination),
      fLog(config, output, fState, fOptions), fFinish(config, output, fState, fOptions)
{
}

int32 InstallRun::Execute()
{
    Reset();

    // Preparation: nothing is written before the requirements are accepted.
    int32 result = kInstallDone;
    if (!MeetsRequirements(&result))
        return result;
    if (!fPackage.Check())
        return kInstallDamaged;
    if (!Settle())
        return kInstallNoFolder;
    // The superuser's installation into system folders edits the system's boot scripts.
    UseSystemBootScripts(IsSystemInstallation(fState.installFolder));
    // From here on every step runs, whatever becomes of the file operations.
    fDestination.MakeSavedFilesFolder();
    fLog.Start();
    fDeinstaller.Create();
    fDestination.TakeCustomFolders();
    fScripts.MakeStartupFolder();

    fItems.InstallAll();
    if (!fPackage.Damaged().empty())
        return UndoDamaged();

    fScripts.EditBootScripts();
    // After the script edits, so that the folders they made are recorded too.
    fDeinstaller.Finish();
    // A run that failed keeps what it replaced until it is undone or kept.
    if (fState.failures.empty())
        fConflicts.DropReplaced();
    fJournal.Finish();
    fFinished.store(true);

    fFinish.AutoLaunch();
    bool logged = fLog.End();
    fRestartRequested = fFinish.ShowCompletion(logged, fDeinstaller.WithoutDeinstaller());
    fFinish.ShowInstallationFolder();

    return fState.failures.empty() ? kInstallDone : kInstallIncomplete;
}

void InstallRun::UpdateProgress(uint64 done, uint64 total)
{
    fStatus.Progress(done, total);
}

bool InstallRun::Settle()
{
    if (!fDestination.Open() || !fDestination.Lock() || !fDestination.MakeInstallationFolder())
        return false;
    fState.tag = RunDeinstaller::TagOf(fConfig);
    return fJournal.Begin();
}

int32 InstallRun::UndoDamaged()
{
    // An archive changed after it was checked: what this run did is carried back.
    for (const std::string& failure : UndoLastRun())
        fprintf(stderr, "%s\n", failure.c_str());
    LibError(kDamagedText, fPackage.Damaged().c_str());
    return kInstallDamaged;
}

bool InstallRun::MeetsRequirements(int32* result)
{
    fOutput.UpdateStatus("Checking System Resources...");
    int32 requirements = fRequirements.Check();
    if (requirements == kRequirementsNoSpace) {
        *result = kInstallNoDiskSpace;
        return false;
    }
    if (requirements == kRequirementsAbort) {
        fStoppedByRequirements = true;
        *result = kInstallDone;
        return false;
    }
    return true;
}

void InstallRun::KeepLastRun()
{
    fConflicts.DropReplaced();
    fJournal.Keep();
}

void InstallRun::Reset()
{
    fFinished.store(false);
    fState.Reset();
    fDeinstaller.Reset();
    fConflicts.Reset();
    fRestartRequested = false;
    fStoppedByRequirements = false;
    fPackage.Reset();
    fJournal.Reset();
}
