// The install procedure: from the requirements check to the completion message.

#include "InstallConfig.h"

#include "Alert.h"
#include "BootHooks.h"
#include "Configuration.h"
#include "Directory.h"
#include "Entry.h"
#include "FindDirectory.h"
#include "InstallSelection.h"
#include "LibAlert.h"
#include "LibAppResource.h"
#include "LibFile.h"
#include "LibString.h"
#include "Node.h"
#include "Path.h"
#include "TreeOps.h"
#include "Volume.h"

#include <cstring>

namespace
{

std::string JoinPath(const std::string& folder, const char* leaf)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + leaf;
    return folder + "/" + leaf;
}

bool IsFolder(const char* path)
{
    BEntry entry(path);
    return entry.Exists() && entry.IsDirectory();
}

} // namespace

int32 InstallConfig::Action()
{
    fFailures.clear();
    fTagged.clear();
    fSaved.clear();
    fCreated.clear();
    fDeinstallerPath.clear();
    fRestartRequested = false;
    fStoppedByRequirements = false;
    fRunNotes.clear();
    fJournal.Close();
    fJournalFolder.clear();
    fInstallationId.clear();
    fLock.Unlock();

    // Preparation: nothing is written before the requirements are accepted.
    UpdateStatus("Checking System Resources...");
    int32 requirements = CheckSystemResources();
    if (requirements == kRequirementsNoSpace)
        return kInstallNoDiskSpace;
    if (requirements == kRequirementsAbort) {
        fStoppedByRequirements = true;
        return kInstallDone;
    }

    BVolume volume = DestinationVolume();
    std::string destination = DestinationPath();

    // The package's default standard folder is made when it is the destination; any other
    // missing folder is the user's mistake and is reported below.
    BPath defaultFolder;
    if (!destination.empty() && !LibExists(destination.c_str()) &&
        DefaultStandardFolder(*this, &defaultFolder) && destination == defaultFolder.Path())
        MakeFolder(destination.c_str());

    BDirectory destinationFolder(destination.c_str());
    if (destination.empty() || destinationFolder.InitCheck() != B_OK) {
        LibError("%s", "Failure to find selected installation folder. Unable to install files.");
        return kInstallNoFolder;
    }

    // One installation at a time per destination, for the whole run.
    pid_t holder = 0;
    status_t locked = fLock.Lock(destination, fWaitForLock, &holder);
    if (locked == B_BUSY) {
        std::string who = holder > 0 ? "process " + std::to_string(holder) : "another process";
        LibError("Another installation (%s) is installing into '%s'. Try again when it has "
                 "finished.",
                 who.c_str(), destination.c_str());
        return kInstallNoFolder;
    }

    // A name that is not a plain leaf would trash and fill the destination or its parent.
    std::string createdName = GetString(config::kOptCreatedFolder);
    std::string installFolder = JoinPath(destination, createdName.c_str());
    bool plainName = !createdName.empty() && createdName != "." && createdName != ".." &&
                     createdName.find('/') == std::string::npos;
    if (plainName && LibExists(installFolder.c_str()))
        SettleEarlierInstallation(installFolder);
    if (plainName && LibExists(installFolder.c_str()))
        LibTrash(BPath(installFolder.c_str()));
    if (!plainName || destinationFolder.CreateDirectory(createdName.c_str(), nullptr) != B_OK) {
        fLock.Unlock();
        LibError("Unable to create installation folder '%s'. Unable to install files.",
                 createdName.c_str());
        return kInstallNoFolder;
    }
    // From here on every change outside the installation folder is journalled first.
    fJournalFolder = installFolder;
    fInstallationId = NewInstallationId();
    if (fJournal.Begin(installFolder, GetString(config::kAppName), GetString(config::kVersion),
                       DeinstallTag(), fInstallationId) != B_OK)
        fprintf(stderr, "InstallConfig::Action: no journal in %s\n", installFolder.c_str());

    bool saveReplaced = GetBool(config::kOptSaveReplaced);
    std::string savedFiles;
    if (saveReplaced) {
        savedFiles = JoinPath(installFolder, "Saved Files");
        Libmkdir(savedFiles.c_str());
    }

    OpenLog(JoinPath(installFolder, "Log").c_str());
    LogHeader(volume, installFolder.c_str(), savedFiles.c_str());
    for (const std::string& note : fRunNotes)
        Log("\t%s\n", note.c_str());

    UpdateStatus("Creating deinstaller...");
    MakeDeinstaller(installFolder.c_str());

    BMessage customFolders;
    FindMessage(config::kCustomFolder, &customFolders);

    if (GetBool(config::kOptCreateStartup)) {
        LibString startup;
        GetNewPath(config::kStartUpFolder, &customFolders, volume, savedFiles.c_str(), &startup);
        Log("\tCreating StartUp folder in %s.\n", startup.String());
        std::string text = BuildStartupString(startup.String());
        EditScript("UserBootscript", "StartUpFolder", text.c_str());
    }

    // The item loop.
    bool itemAskAgain = true, itemLastAnswer = true;
    bool linkAskAgain = true, linkLastAnswer = true;
    BPath savedFilesPath(savedFiles.empty() ? nullptr : savedFiles.c_str());
    std::string tag = DeinstallTag();
    BMessage instructions;
    FindMessage(config::kInstallInstructions, &instructions);
    BMessage item;
    for (int32 index = 0; instructions.FindMessage(config::kInstallFile, index, &item) == B_OK;
         index++) {
        if (!item.GetBool(config::kInstallToSystem))
            continue;
        std::string fileName = item.GetString(config::kFileName);
        const char* leaf = config::LeafOf(fileName.c_str());
        BMessage meta;
        item.FindMessage(config::kInstallMeta, &meta);

        if (item.RemoveName(config::kUnplaced) == B_OK)
            instructions.ReplaceMessage(config::kInstallFile, index, &item);

        Log("\t\tInstalling : %s\n", leaf);
        UpdateStatus("Installing %s...", leaf);

        std::string placed = JoinPath(installFolder, leaf);
        bool extracted = false;
        if (*leaf != '\0' && std::strcmp(leaf, ".") != 0 && std::strcmp(leaf, "..") != 0) {
            LibAppResource resources(B_READ_ONLY);
            extracted = resources.ExtractEntry(
                config::kItemResourceBase + index, placed.c_str(), true,
                [this](uint64 done, uint64 total) { UpdateProgress(done, total); });
        }
        if (!extracted) {
            // Nothing arrived, so nothing is placed, linked, tagged or offered for launch.
            Log("\t\t\tUnable to extract %s\n", leaf);
            NoteFailure(*leaf != '\0' ? leaf : fileName);
            MarkUnplaced(&instructions, index, &item);
            continue;
        }

        // Only the item's own entry takes the recorded dates.
        BNode node(placed.c_str());
        if (node.InitCheck() == B_OK) {
            int64 seconds = 0;
            if (item.FindInt64(config::kFileCreation, &seconds) == B_OK)
                node.SetCreationTime(time_t(seconds));
            if (item.FindInt64(config::kFileModified, &seconds) == B_OK)
                node.SetModificationTime(time_t(seconds));
            if (item.FindInt64(config::kFileAccessed, &seconds) == B_OK)
                node.SetAccessTime(time_t(seconds));
        } else {
            fprintf(stderr, "unable to set date/time for %s\n", placed.c_str());
        }

        std::string destinationKeyword = meta.GetString(config::kDestination);
        bool unplaced = false;
        if (destinationKeyword != config::kUserSelected) {
            LibString folder;
            if (!GetNewPath(destinationKeyword.c_str(), &customFolders, volume, savedFiles.c_str(),
                            &folder)) {
                Log("\t\t\tUnable to place item in %s\n", destinationKeyword.c_str());
                NoteFailure(leaf);
                unplaced = true;
            } else if (!ReplaceControl(folder.String(), BPath(placed.c_str()),
                                       meta.GetString(config::kDestinationExists).c_str(),
                                       &itemAskAgain, &itemLastAnswer, savedFilesPath)) {
                Log("\t\t\tUser desired not to place item in %s\n", folder.String());
            } else {
                std::string target = JoinPath(folder.String(), leaf);
                if (!saveReplaced && IsFolder(placed.c_str()) && LibExists(target.c_str())) {
                    LibUnlink(target.c_str());
                    Log("\t\t\tRemoved existing folder %s\n", target.c_str());
                }
                int32 record = fJournal.NotePlaced(target);
                if (LibMove(placed.c_str(), folder.String())) {
                    fJournal.ConfirmPlaced(record, target);
                    Log("\t\t\tPlaced in %s\n", folder.String());
                    placed = target;
                } else {
                    Log("\t\t\tUnable to place item in %s\n", folder.String());
                    NoteFailure(leaf);
                    unplaced = true;
                }
            }
        }

        FillDesktopEntry(placed, installFolder);
        item.ReplaceString(config::kFileName, placed.c_str());
        instructions.ReplaceMessage(config::kInstallFile, index, &item);
        if (unplaced)
            MarkUnplaced(&instructions, index, &item);

        bool deinstallable = meta.GetString(config::kDeinstallable) == config::kTrue;
        if (deinstallable)
            AddDeinstallTag(placed.c_str(), tag.c_str());
        else
            Log("\t\t\tThis file will not be removed by the de-installer\n");

        LinkRequest link{item,           meta,
                         placed,         leaf,
                         installFolder,  savedFiles,
                         &customFolders, &volume,
                         &linkAskAgain,  &linkLastAnswer,
                         deinstallable,  tag};
        PlaceLink(link);
    }

    ReplaceMessage(config::kInstallInstructions, &instructions);

    if (GetBool(config::kEditBootscript)) {
        std::string scriptTag = GetString(config::kEditBootscriptTag);
        Log("\tAdded script tab %s to %s\n", scriptTag.c_str(),
            BootScriptPath("UserBootscript").c_str());
        EditScript("UserBootscript", scriptTag.c_str(),
                   GetString(config::kEditBootscriptContents).c_str());
    }
    if (GetBool(config::kEditSetupEnv)) {
        std::string scriptTag = GetString(config::kEditSetupEnvTag);
        Log("\tAdded script tab %s to %s\n", scriptTag.c_str(),
            BootScriptPath("UserSetupEnvironment").c_str());
        EditScript("UserSetupEnvironment", scriptTag.c_str(),
                   GetString(config::kEditSetupEnvContents).c_str());
    }
    // After the script edits, so that the folders they made are recorded too.
    FinishDeinstaller();

    fJournal.Finish();
    fLock.Unlock();

    AutoLaunch();

    bool logged = IsLogOpen();
    Log("\tInstallation Complete: %s\n", LogDateTime().c_str());
    CloseLog();
    if (logged)
        LibSetMimeType(JoinPath(installFolder, "Log").c_str(), "text/plain");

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

    // Where no file manager can be started, the user is told where the folder is.
    if (GetBool(config::kCompleteDisplayFolder) && !LibOpenEntry(installFolder.c_str()))
        LibInfo("The installation folder could not be shown. It is:\n\n%s", installFolder.c_str());

    return fFailures.empty() ? kInstallDone : kInstallIncomplete;
}

void InstallConfig::SettleEarlierInstallation(const std::string& installFolder)
{
    InstallJournal::State earlier = InstallJournal::Read(installFolder);
    if (!earlier.exists) {
        // A run killed between making its folder and opening its journal leaves the folder
        // empty: it holds nothing of the user's, so it goes instead of into the Trash.
        std::vector<std::string> names;
        if (TreeOps::List(installFolder, &names) == B_OK && names.empty())
            TreeOps::RemoveEntry(installFolder);
        return;
    }
    std::vector<std::string> failures;
    std::string product = earlier.product + " " + earlier.version;
    if (!earlier.finished) {
        // A killed run: its changes go first, so that the user's originals are back in
        // place before anything is replaced again.
        UpdateStatus("Undoing the interrupted installation of %s...", product.c_str());
        fRunNotes.push_back("Undid the interrupted installation of " + product + ".");
        failures = InstallJournal::Undo(installFolder, InstallJournal::kUndoRun);
    } else if (earlier.product == GetString(config::kAppName)) {
        // An upgrade or a reinstall: the earlier installation is removed as its
        // deinstaller would, restoring what it saved.
        UpdateStatus("Removing the earlier installation of %s...", product.c_str());
        fRunNotes.push_back("Removed the earlier installation of " + product + ".");
        failures = InstallJournal::Undo(installFolder, InstallJournal::kRemoveInstallation);
    }
    for (const std::string& failure : failures) {
        fprintf(stderr, "%s\n", failure.c_str());
        fRunNotes.push_back(failure);
    }
}

std::vector<std::string> InstallConfig::UndoLastRun()
{
    std::vector<std::string> failures;
    if (fJournalFolder.empty())
        return failures;
    CloseLog();
    fJournal.Close();
    failures = InstallJournal::Undo(fJournalFolder, InstallJournal::kUndoRun);
    fJournalFolder.clear();
    fLock.Unlock();
    return failures;
}

void InstallConfig::KeepLastRun()
{
    fJournal.Close();
    fLock.Unlock();
}

void InstallConfig::EditScript(const char* fileName, const char* tag, const char* contents)
{
    std::string script = fileName != nullptr ? BootScriptPath(fileName) : std::string();
    if (!script.empty() && fJournal.IsOpen()) {
        // The folders the edit may make, for the script and for its login hook, are
        // journalled before they are made, outermost first.
        for (std::string folder : {script, BootHooks::HookPath(script)}) {
            std::vector<std::string> missing;
            for (folder = folder.substr(0, folder.find_last_of('/'));
                 !folder.empty() && !TreeOps::Exists(folder);
                 folder = folder.substr(0, folder.find_last_of('/')))
                missing.push_back(folder);
            for (auto it = missing.rbegin(); it != missing.rend(); ++it)
                fJournal.Note({"folder", *it});
        }
        bool existed = TreeOps::Exists(script);
        std::string copy = existed ? fJournal.KeepScriptCopy(script) : std::string();
        int32 record =
            fJournal.Note({"script", script, tag != nullptr ? tag : "", existed ? "1" : "0", copy});
        EditScriptFile(fileName, tag, contents, &fCreated);
        fJournal.Confirm(record);
        return;
    }
    EditScriptFile(fileName, tag, contents, &fCreated);
}

std::string InstallConfig::NewInstallationId()
{
    return JournalFile::UniqueId();
}
