// Where a run installs: the destination folder opened (the package's default folder made
// when it is missing), held against other installations, and given a fresh installation
// folder; destination keywords resolved to folders, custom folders of the configuration
// first, then the standard folders.
#include "RunDestination.h"

#include "Configuration.h"
#include "FindDirectory.h"
#include "InstallSelection.h"
#include "LibAlert.h"
#include "LibDirNames.h"
#include "LibFile.h"
#include "LibString.h"
#include "Path.h"
#include "RunConflicts.h"
#include "RunJournal.h"
#include "RunOutput.h"
#include "RunState.h"
#include "TreeOps.h"
#include "Volume.h"

#include <string>

namespace
{

// Whether path is folder itself or lies inside it (both normalised).
bool IsSameOrInside(const std::string& path, const std::string& folder)
{
    if (path == folder)
        return true;
    if (folder == "/")
        return true;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// Whether the standard folder code, on the boot volume or on volume, is path or lies
// inside it.
bool HoldsStandardFolder(const std::string& path, directory_which code, BVolume* volume)
{
    BPath folder;
    if (find_directory(code, &folder, false, nullptr) == B_OK &&
        IsSameOrInside(folder.Path(), path))
        return true;
    if (volume != nullptr && find_directory(code, &folder, false, volume) == B_OK &&
        IsSameOrInside(folder.Path(), path))
        return true;
    return false;
}

// Whether a custom folder at path may be cleared away: only a folder strictly inside its
// root folder that neither is nor holds a standard folder, the installation folder or its
// destination, so that a configuration can never have a whole system or user folder, or
// the installation in progress, deleted.
bool MayClear(const std::string& path, const std::string& root, const std::string& installFolder,
              BVolume* volume)
{
    if (path == root || !IsSameOrInside(path, root))
        return false;
    if (!installFolder.empty() && IsSameOrInside(installFolder, path))
        return false;
    for (const lib_dir_name* row = lib_be_dir_names; row->name != nullptr; row++) {
        if (HoldsStandardFolder(path, row->code, volume))
            return false;
    }
    return true;
}

// Whether anything, a dangling link included, is at path.
bool EntryExists(const std::string& path)
{
    return TreeOps::Exists(path);
}

} // namespace

bool RunDestination::Open()
{
    RunState* run = &fState;
    run->volume = FolderVolume(fDestinationPath);
    run->destination = fDestinationPath;
    const std::string& destination = run->destination;

    // The package's default standard folder is made when it is the destination; any other
    // missing folder is the user's mistake and is reported below.
    BPath defaultFolder;
    if (!destination.empty() && !LibExists(destination.c_str()) &&
        DefaultStandardFolder(fConfig, &defaultFolder) && destination == defaultFolder.Path()) {
        fJournal.MakeFolder(destination);
        // Made before the journal opens: undoing the run removes them itself.
        run->madeDestination = run->created;
    }

    run->destinationFolder.SetTo(destination.c_str());
    if (destination.empty() || run->destinationFolder.InitCheck() != B_OK) {
        LibError("%s", "Failure to find selected installation folder. Unable to install files.");
        return false;
    }
    return true;
}

bool RunDestination::Lock()
{
    // One installation at a time per destination, for the whole run.
    const RunState& run = fState;
    pid_t holder = 0;
    status_t locked = fState.lock.Lock(run.destination, fOptions.waitForLock, &holder);
    if (locked == B_BUSY) {
        std::string who = holder > 0 ? "process " + std::to_string(holder) : "another process";
        LibError("Another installation (%s) is installing into '%s'. Try again when it has "
                 "finished.",
                 who.c_str(), run.destination.c_str());
        return false;
    }
    return true;
}

bool RunDestination::MakeInstallationFolder()
{
    // A name that is not a plain leaf would trash and fill the destination or its parent.
    RunState* run = &fState;
    std::string createdName = fConfig.GetString(config::kOptCreatedFolder);
    run->installFolder = RunState::Join(run->destination, createdName);
    const std::string& installFolder = run->installFolder;
    bool plainName = !createdName.empty() && createdName != "." && createdName != ".." &&
                     createdName.find('/') == std::string::npos;
    if (plainName && LibExists(installFolder.c_str()) &&
        !fJournal.SettleEarlierInstallation(installFolder)) {
        // What the earlier run changed is not all back: installing over it would bury
        // the user's originals, so nothing is installed.
        fState.lock.Unlock();
        LibError("The interrupted installation in '%s' could not be undone completely (see "
                 "above). Nothing was installed; move its remaining entries yourself or run "
                 "the installer again.",
                 installFolder.c_str());
        return false;
    }
    bool onlySaved = TrashEarlierFolder(plainName);
    if (!plainName || (!onlySaved && run->destinationFolder.CreateDirectory(createdName.c_str(),
                                                                            nullptr) != B_OK)) {
        fState.lock.Unlock();
        LibError("Unable to create installation folder '%s'. Unable to install files.",
                 createdName.c_str());
        return false;
    }
    return true;
}

bool RunDestination::TrashEarlierFolder(bool plainName)
{
    const std::string& installFolder = fState.installFolder;
    // An undo that kept the user's entries leaves them in the folder's "Saved Files",
    // which the new installation takes over.
    std::vector<std::string> names;
    bool onlySaved = TreeOps::List(installFolder, &names) == B_OK && names.size() == 1 &&
                     names[0] == "Saved Files";
    fState.trashedFolder.clear();
    if (plainName && !onlySaved && LibExists(installFolder.c_str()) &&
        LibTrash(BPath(installFolder.c_str()), false, &fState.trashedFolder)) {
        // Said where the user reads (standard output when unattended) and in the log.
        const std::string note = "Moved the existing folder '" + installFolder + "' to the Trash.";
        fOutput.UpdateStatus("%s", note.c_str());
        fState.notes.push_back(note);
    }
    return onlySaved;
}

void RunDestination::MakeSavedFilesFolder()
{
    RunState* run = &fState;
    run->saveReplaced = fConfig.GetBool(config::kOptSaveReplaced);
    if (run->saveReplaced) {
        run->savedFiles = RunState::Join(run->installFolder, "Saved Files");
        Libmkdir(run->savedFiles.c_str());
    }
}

void RunDestination::TakeCustomFolders()
{
    fConfig.FindMessage(config::kCustomFolder, &fState.customFolders);
}

bool RunDestination::Resolve(const char* keyword, std::string* result)
{
    return GetNewPath(keyword, &fState.customFolders, fState.volume, fState.savedFiles, result);
}

bool RunDestination::GetNewPath(const char* keyword, BMessage* customFolders, const BVolume& volume,
                                const std::string& savedFiles, std::string* result)
{
    if (result == nullptr)
        return false;
    result->clear();
    if (keyword == nullptr)
        return false;

    BVolume installVolume(volume);
    BVolume* onVolume = installVolume.InitCheck() == B_OK ? &installVolume : nullptr;
    if (customFolders != nullptr &&
        FindCustomFolder(keyword, customFolders, onVolume, savedFiles, result))
        return !result->empty();

    directory_which code;
    if (!LibGetStdDirName(keyword, code))
        return false;
    LibString path;
    if (!LibGetStdDirPath(code, path, false, nullptr))
        return false;
    if (!EntryExists(path.String()))
        fJournal.MakeFolder(path.String());
    *result = path.String();
    return true;
}

bool RunDestination::FindCustomFolder(const char* keyword, BMessage* customFolders,
                                      BVolume* onVolume, const std::string& savedFiles,
                                      std::string* result)
{
    BMessage entry;
    for (int32 index = 0;
         customFolders->FindMessage(config::kCustomFolderEntry, index, &entry) == B_OK; index++) {
        if (entry.GetString(config::kCustomFolderName) != keyword)
            continue;

        // A custom folder whose root is unknown names no folder (result stays empty).
        BPath root;
        if (find_directory(directory_which(entry.GetInt32(config::kCustomRootDir)), &root, false,
                           onVolume) != B_OK)
            return true;
        // The folder below the root may lie deeper than a path object reaches.
        std::string subDir = entry.GetString(config::kCustomSubDir);
        size_t start = subDir.find_first_not_of('/');
        const std::string path =
            start == std::string::npos
                ? std::string(root.Path())
                : BPath::Normalize(RunState::Join(root.Path(), subDir.substr(start)));

        bool replaceExisting = entry.GetBool(config::kCustomReplaceExisting);
        if (replaceExisting && EntryExists(path))
            ClearCustomFolder(path, root.Path(), onVolume, savedFiles);
        if (!EntryExists(path))
            fJournal.MakeFolder(path);

        if (replaceExisting) {
            entry.ReplaceBool(config::kCustomReplaceExisting, false);
            customFolders->ReplaceMessage(config::kCustomFolderEntry, index, &entry);
        }
        *result = path;
        return true;
    }
    return false;
}

void RunDestination::ClearCustomFolder(const std::string& path, const std::string& root,
                                       BVolume* onVolume, const std::string& savedFiles)
{
    // Without a known installation folder the destination itself is protected.
    std::string installFolder = fDestinationPath;
    std::string created = fConfig.GetString(config::kOptCreatedFolder);
    if (!installFolder.empty() && !created.empty())
        installFolder = BPath::Normalize(RunState::Join(installFolder, created));
    if (!MayClear(path, root, installFolder, onVolume)) {
        fprintf(stderr, "InstallConfig::GetNewPath: not clearing %s\n", path.c_str());
    } else if (fConfig.GetBool(config::kOptSaveReplaced)) {
        // Whatever cannot be saved stays where it is.
        fConflicts.SaveExisting(path, savedFiles);
    } else {
        fConflicts.RemoveReplaced(path);
    }
}
