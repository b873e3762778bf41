// The item loop: every selected item is unpacked into the installation folder, given its
// dates, placed where its destination says, tagged for the deinstaller and linked.
#include "InstallConfig.h"

#include "Configuration.h"
#include "Entry.h"
#include "InstallRun.h"
#include "LibAppResource.h"
#include "LibFile.h"
#include "Node.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

bool IsFolder(const char* path)
{
    BEntry entry(path);
    return entry.Exists() && entry.IsDirectory();
}

} // namespace

void InstallConfig::InstallItems(InstallRun* run)
{
    BMessage instructions;
    FindMessage(config::kInstallInstructions, &instructions);
    BMessage item;
    for (int32 index = 0; instructions.FindMessage(config::kInstallFile, index, &item) == B_OK;
         index++) {
        if (!fDamaged.empty())
            break;
        if (item.GetBool(config::kInstallToSystem))
            InstallItem(run, &instructions, index, &item);
    }
    // Every item's file name now names its final place, which auto-launch reads.
    ReplaceMessage(config::kInstallInstructions, &instructions);
}

void InstallConfig::InstallItem(InstallRun* run, BMessage* instructions, int32 index,
                                BMessage* item)
{
    std::string fileName = item->GetString(config::kFileName);
    const char* leaf = config::LeafOf(fileName.c_str());
    BMessage meta;
    item->FindMessage(config::kInstallMeta, &meta);

    if (item->RemoveName(config::kUnplaced) == B_OK)
        instructions->ReplaceMessage(config::kInstallFile, index, item);

    Log("\t\tInstalling : %s\n", leaf);
    UpdateStatus("Installing %s...", leaf);

    std::string placed = InstallRun::Join(run->installFolder, leaf);
    if (!ExtractItem(index, leaf, placed)) {
        // Nothing arrived, so nothing is placed, linked, tagged or offered for launch.
        Log("\t\t\tUnable to extract %s\n", leaf);
        NoteFailure(*leaf != '\0' ? leaf : fileName);
        MarkUnplaced(instructions, index, item);
        return;
    }
    StampDates(*item, placed);
    bool unplaced = !PlaceItem(run, meta, leaf, &placed);

    FillDesktopEntry(placed, run->installFolder);
    item->ReplaceString(config::kFileName, placed.c_str());
    instructions->ReplaceMessage(config::kInstallFile, index, item);
    if (unplaced)
        MarkUnplaced(instructions, index, item);

    // The files' digests from unpacking hold for what was placed, but for a desktop entry,
    // whose text was just filled in.
    const std::string desktopSuffix = ".desktop";
    if (!unplaced && !(placed.size() >= desktopSuffix.size() &&
                       placed.compare(placed.size() - desktopSuffix.size(), desktopSuffix.size(),
                                      desktopSuffix) == 0))
        fItemRoot = placed;
    bool deinstallable = TagItem(*run, meta, placed);
    fItemRoot.clear();
    fItemFileDigests.clear();

    LinkRequest link{*item,
                     meta,
                     placed,
                     leaf,
                     run->installFolder,
                     run->savedFiles,
                     &run->customFolders,
                     &run->volume,
                     &run->linkAskAgain,
                     &run->linkLastAnswer,
                     deinstallable,
                     run->tag};
    PlaceLink(link);
}

bool InstallConfig::ExtractItem(int32 index, const char* leaf, const std::string& placed)
{
    // A leaf that names no entry of its own would unpack over the installation folder.
    if (*leaf == '\0' || std::strcmp(leaf, ".") == 0 || std::strcmp(leaf, "..") == 0)
        return false;
    LibAppResource resources(B_READ_ONLY);
    resources.CollectFileDigests(true);
    resources.SetVerifiedWhile([this] { return PackageUnchanged(); });
    const int32 id = config::kItemResourceBase + index;
    const bool extracted = resources.ExtractEntry(
        id, placed.c_str(), true, [this](uint64 done, uint64 total) { UpdateProgress(done, total); },
        ExpectedDigest(id));
    if (resources.WasDamaged())
        NoteDamaged("item \"" + std::string(leaf) + "\" is damaged (the installer changed while it ran)");
    fItemFileDigests = resources.FileDigests();
    std::sort(fItemFileDigests.begin(), fItemFileDigests.end());
    return extracted;
}

void InstallConfig::StampDates(const BMessage& item, const std::string& placed)
{
    // Only the item's own entry takes the recorded dates.
    BNode node(placed.c_str());
    if (node.InitCheck() != B_OK) {
        fprintf(stderr, "unable to set date/time for %s\n", placed.c_str());
        return;
    }
    int64 seconds = 0;
    if (item.FindInt64(config::kFileCreation, &seconds) == B_OK)
        node.SetCreationTime(time_t(seconds));
    if (item.FindInt64(config::kFileModified, &seconds) == B_OK)
        node.SetModificationTime(time_t(seconds));
    if (item.FindInt64(config::kFileAccessed, &seconds) == B_OK)
        node.SetAccessTime(time_t(seconds));
}

bool InstallConfig::PlaceItem(InstallRun* run, const BMessage& meta, const char* leaf,
                              std::string* placed)
{
    std::string destinationKeyword = meta.GetString(config::kDestination);
    if (destinationKeyword == config::kUserSelected)
        return true;
    std::string folder;
    if (!GetNewPath(destinationKeyword.c_str(), &run->customFolders, run->volume, run->savedFiles,
                    &folder)) {
        Log("\t\t\tUnable to place item in %s\n", destinationKeyword.c_str());
        NoteFailure(leaf);
        return false;
    }
    if (!ReplaceControl(folder, *placed, meta.GetString(config::kDestinationExists).c_str(),
                        &run->itemAskAgain, &run->itemLastAnswer, run->savedFiles)) {
        Log("\t\t\tUser desired not to place item in %s\n", folder.c_str());
        return true;
    }
    std::string target = InstallRun::Join(folder, leaf);
    if (!run->saveReplaced && IsFolder(placed->c_str()) && LibExists(target.c_str())) {
        LibUnlink(target.c_str());
        Log("\t\t\tRemoved existing folder %s\n", target.c_str());
    }
    int32 record = fJournal.NotePlaced(target);
    if (!LibMove(placed->c_str(), folder.c_str())) {
        Log("\t\t\tUnable to place item in %s\n", folder.c_str());
        NoteFailure(leaf);
        return false;
    }
    fJournal.ConfirmPlaced(record, target);
    Log("\t\t\tPlaced in %s\n", folder.c_str());
    *placed = target;
    return true;
}

bool InstallConfig::TagItem(const InstallRun& run, const BMessage& meta, const std::string& placed)
{
    bool deinstallable = meta.GetString(config::kDeinstallable) == config::kTrue;
    if (deinstallable)
        AddDeinstallTag(placed.c_str(), run.tag.c_str());
    else
        Log("\t\t\tThis file will not be removed by the de-installer\n");
    return deinstallable;
}
