// The install procedure: from the requirements check to the completion message.

#include "InstallConfig.h"

#include "Alert.h"
#include "Configuration.h"
#include "Directory.h"
#include "Entry.h"
#include "InstallSelection.h"
#include "LibAlert.h"
#include "LibAppResource.h"
#include "LibFile.h"
#include "LibString.h"
#include "Node.h"
#include "Path.h"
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

    // A name that is not a plain leaf would trash and fill the destination or its parent.
    std::string createdName = GetString(config::kOptCreatedFolder);
    std::string installFolder = JoinPath(destination, createdName.c_str());
    bool plainName = !createdName.empty() && createdName != "." && createdName != ".." &&
                     createdName.find('/') == std::string::npos;
    if (plainName && LibExists(installFolder.c_str()))
        LibTrash(BPath(installFolder.c_str()));
    if (!plainName || destinationFolder.CreateDirectory(createdName.c_str(), nullptr) != B_OK) {
        LibError("Unable to create installation folder '%s'. Unable to install files.",
                 createdName.c_str());
        return kInstallNoFolder;
    }

    bool saveReplaced = GetBool(config::kOptSaveReplaced);
    std::string savedFiles;
    if (saveReplaced) {
        savedFiles = JoinPath(installFolder, "Saved Files");
        Libmkdir(savedFiles.c_str());
    }

    OpenLog(JoinPath(installFolder, "Log").c_str());
    LogHeader(volume, installFolder.c_str(), savedFiles.c_str());

    UpdateStatus("Creating deinstaller...");
    MakeDeinstaller(installFolder.c_str());

    BMessage customFolders;
    FindMessage(config::kCustomFolder, &customFolders);

    if (GetBool(config::kOptCreateStartup)) {
        LibString startup;
        GetNewPath(config::kStartUpFolder, &customFolders, volume, savedFiles.c_str(), &startup);
        Log("\tCreating StartUp folder in %s.\n", startup.String());
        std::string text = BuildStartupString(startup.String());
        EditScriptFile("UserBootscript", "StartUpFolder", text.c_str());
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
                if (LibMove(placed.c_str(), folder.String())) {
                    Log("\t\t\tPlaced in %s\n", folder.String());
                    placed = target;
                } else {
                    Log("\t\t\tUnable to place item in %s\n", folder.String());
                    NoteFailure(leaf);
                    unplaced = true;
                }
            }
        }

        item.ReplaceString(config::kFileName, placed.c_str());
        instructions.ReplaceMessage(config::kInstallFile, index, &item);
        if (unplaced)
            MarkUnplaced(&instructions, index, &item);

        bool deinstallable = meta.GetString(config::kDeinstallable) == config::kTrue;
        if (deinstallable)
            AddDeinstallTag(placed.c_str(), tag.c_str());
        else
            Log("\t\t\tThis file will not be removed by the de-installer\n");

        std::string linkKeyword = meta.GetString(config::kLink);
        if (linkKeyword.empty() || linkKeyword == config::kNone)
            continue;
        LibString linkFolder;
        bool userSelectedLink = linkKeyword == config::kUserSelected;
        if (userSelectedLink) {
            linkFolder = installFolder.c_str();
        } else if (!GetNewPath(linkKeyword.c_str(), &customFolders, volume, savedFiles.c_str(),
                               &linkFolder)) {
            Log("\t\t\tUnable to place a link in %s\n", linkKeyword.c_str());
            NoteFailure(std::string(leaf) + " (link)");
            continue;
        }
        std::string linkPath = JoinPath(linkFolder.String(), leaf);
        if (linkPath == placed) {
            // The item itself stands there; a link in its place would replace it.
            Log("\t\t\tNo link needed in %s\n", linkFolder.String());
            continue;
        }
        if (!userSelectedLink && !ReplaceControl(linkFolder.String(), BPath(placed.c_str()),
                                                 meta.GetString(config::kLinkExists).c_str(),
                                                 &linkAskAgain, &linkLastAnswer, savedFilesPath)) {
            Log("\t\t\tUser desired not to place a link in %s\n", linkFolder.String());
            continue;
        }
        if (!LibSymLink(placed.c_str(), linkPath.c_str())) {
            Log("\t\t\tUnable to place a link in %s\n", linkFolder.String());
            NoteFailure(std::string(leaf) + " (link)");
            continue;
        }
        Libmimeset(linkFolder.String());
        Log("\t\t\tPlaced a link in %s\n", linkFolder.String());
        if (deinstallable)
            AddDeinstallTag(linkPath.c_str(), tag.c_str());
        else
            Log("\t\t\tThis link will not be removed by the de-installer\n");
    }

    ReplaceMessage(config::kInstallInstructions, &instructions);
    FinishDeinstaller();

    if (GetBool(config::kEditBootscript)) {
        std::string scriptTag = GetString(config::kEditBootscriptTag);
        Log("\tAdded script tab %s to /boot/home/config/boot/UserBootscript\n", scriptTag.c_str());
        EditScriptFile("UserBootscript", scriptTag.c_str(),
                       GetString(config::kEditBootscriptContents).c_str());
    }
    if (GetBool(config::kEditSetupEnv)) {
        std::string scriptTag = GetString(config::kEditSetupEnvTag);
        Log("\tAdded script tab %s to /boot/home/config/boot/UserSetupEnvironment\n",
            scriptTag.c_str());
        EditScriptFile("UserSetupEnvironment", scriptTag.c_str(),
                       GetString(config::kEditSetupEnvContents).c_str());
    }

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

    if (GetBool(config::kCompleteDisplayFolder))
        LibOpenEntry(installFolder.c_str());

    return fFailures.empty() ? kInstallDone : kInstallIncomplete;
}
