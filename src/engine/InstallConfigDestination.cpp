// The destination folder of a run: opened (the package's default folder made when it is
// missing), held against other installations, and given a fresh installation folder.
#include "InstallConfig.h"

#include "Configuration.h"
#include "InstallRun.h"
#include "InstallSelection.h"
#include "LibAlert.h"
#include "LibFile.h"
#include "Path.h"
#include "TreeOps.h"

#include <string>

bool InstallConfig::OpenDestination(InstallRun* run)
{
    run->volume = DestinationVolume();
    run->destination = DestinationPath();
    const std::string& destination = run->destination;

    // The package's default standard folder is made when it is the destination; any other
    // missing folder is the user's mistake and is reported below.
    BPath defaultFolder;
    if (!destination.empty() && !LibExists(destination.c_str()) &&
        DefaultStandardFolder(*this, &defaultFolder) && destination == defaultFolder.Path()) {
        MakeFolder(destination);
        // Made before the journal opens: undoing the run removes them itself.
        fMadeDestination = fCreated;
    }

    run->destinationFolder.SetTo(destination.c_str());
    if (destination.empty() || run->destinationFolder.InitCheck() != B_OK) {
        LibError("%s", "Failure to find selected installation folder. Unable to install files.");
        return false;
    }
    return true;
}

bool InstallConfig::LockDestination(const InstallRun& run)
{
    // One installation at a time per destination, for the whole run.
    pid_t holder = 0;
    status_t locked = fLock.Lock(run.destination, fWaitForLock, &holder);
    if (locked == B_BUSY) {
        std::string who = holder > 0 ? "process " + std::to_string(holder) : "another process";
        LibError("Another installation (%s) is installing into '%s'. Try again when it has "
                 "finished.",
                 who.c_str(), run.destination.c_str());
        return false;
    }
    return true;
}

bool InstallConfig::MakeInstallationFolder(InstallRun* run)
{
    // A name that is not a plain leaf would trash and fill the destination or its parent.
    std::string createdName = GetString(config::kOptCreatedFolder);
    run->installFolder = InstallRun::Join(run->destination, createdName);
    const std::string& installFolder = run->installFolder;
    bool plainName = !createdName.empty() && createdName != "." && createdName != ".." &&
                     createdName.find('/') == std::string::npos;
    if (plainName && LibExists(installFolder.c_str()) &&
        !SettleEarlierInstallation(installFolder)) {
        // What the earlier run changed is not all back: installing over it would bury
        // the user's originals, so nothing is installed.
        fLock.Unlock();
        LibError("The interrupted installation in '%s' could not be undone completely (see "
                 "above). Nothing was installed; move its remaining entries yourself or run "
                 "the installer again.",
                 installFolder.c_str());
        return false;
    }
    // An undo that kept the user's entries leaves them in the folder's "Saved Files",
    // which the new installation takes over.
    std::vector<std::string> names;
    bool onlySaved = TreeOps::List(installFolder, &names) == B_OK && names.size() == 1 &&
                     names[0] == "Saved Files";
    if (plainName && !onlySaved && LibExists(installFolder.c_str()) &&
        LibTrash(BPath(installFolder.c_str()))) {
        // Said where the user reads (standard output when unattended) and in the log.
        const std::string note = "Moved the existing folder '" + installFolder + "' to the Trash.";
        UpdateStatus("%s", note.c_str());
        fRunNotes.push_back(note);
    }
    if (!plainName || (!onlySaved && run->destinationFolder.CreateDirectory(createdName.c_str(),
                                                                            nullptr) != B_OK)) {
        fLock.Unlock();
        LibError("Unable to create installation folder '%s'. Unable to install files.",
                 createdName.c_str());
        return false;
    }
    return true;
}
