// The install procedure as its list of steps, from the requirements check to the
// completion message. Each step lives in the file of its concern.

#include "InstallConfig.h"

#include "BootScript.h"

#include "InstallRun.h"
#include "LibAlert.h"

int32 InstallConfig::Action()
{
    ResetRun();

    // Preparation: nothing is written before the requirements are accepted.
    int32 result = kInstallDone;
    if (!MeetsRequirements(&result))
        return result;
    if (!CheckPackage())
        return kInstallDamaged;

    InstallRun run;
    if (!OpenDestination(&run))
        return kInstallNoFolder;
    if (!LockDestination(run))
        return kInstallNoFolder;
    if (!MakeInstallationFolder(&run))
        return kInstallNoFolder;
    if (!BeginJournal(&run))
        return kInstallNoFolder;
    // The superuser's installation into system folders edits the system's boot scripts.
    UseSystemBootScripts(IsSystemInstallation(run.installFolder));
    // From here on every step runs, whatever becomes of the file operations.
    MakeSavedFilesFolder(&run);
    StartLog(run);
    CreateDeinstaller(run);
    TakeCustomFolders(&run);
    MakeStartupFolder(&run);

    InstallItems(&run);
    if (!fDamaged.empty()) {
        // An archive changed after it was checked: what this run did is carried back.
        for (const std::string& failure : UndoLastRun())
            fprintf(stderr, "%s\n", failure.c_str());
        LibError(kDamagedText, fDamaged.c_str());
        return kInstallDamaged;
    }

    EditBootScripts();
    // After the script edits, so that the folders they made are recorded too.
    FinishDeinstaller();
    FinishJournal();
    fFinished.store(true);

    AutoLaunch();
    bool logged = EndLog(run);
    ShowCompletion(logged);
    ShowInstallationFolder(run);

    return fFailures.empty() ? kInstallDone : kInstallIncomplete;
}

void InstallConfig::ResetRun()
{
    fFinished.store(false);
    fFailures.clear();
    fTagged.clear();
    fSaved.clear();
    fCreated.clear();
    fMadeDestination.clear();
    fNotRemovable.clear();
    fReplacedAside.clear();
    fDeinstallerPath.clear();
    fWithoutDeinstaller = false;
    fRestartRequested = false;
    fStoppedByRequirements = false;
    fExpected.clear();
    fDamaged.clear();
    fPackageIdentity.clear();
    fRunNotes.clear();
    fJournal.Close();
    fJournalFolder.clear();
    fInstallationId.clear();
    fLock.Unlock();
}
