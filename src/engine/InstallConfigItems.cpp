// The item loop: every selected item is unpacked into the installation folder, given its
// dates, placed where its destination says, tagged for the deinstaller and linked.
#include "InstallConfig.h"

#include "Configuration.h"
#include "Entry.h"
#include "InstallJournal.h"
#include "InstallRun.h"
#include "LibAppResource.h"
#include "LibFile.h"
#include "Node.h"
#include "TreeOps.h"
#include "Volume.h"
#include "Path.h"
#include "TypeConstants.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
    fVolumeFull = false;
    for (int32 index = 0; instructions.FindMessage(config::kInstallFile, index, &item) == B_OK;
         index++) {
        if (!fDamaged.empty())
            break;
        if (!item.GetBool(config::kInstallToSystem))
            continue;
        if (!fVolumeFull) {
            InstallItem(run, &instructions, index, &item);
            continue;
        }
        // Once the volume is full no later item can arrive: each is named as not installed.
        std::string fileName = item.GetString(config::kFileName);
        const char* leaf = config::LeafOf(fileName.c_str());
        Log("\t\tNot installing : %s\n", leaf);
        NoteFailure(*leaf != '\0' ? leaf : fileName);
        MarkUnplaced(&instructions, index, &item);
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
    // Unpacked under a working name and given the run's id before it takes its name, so
    // that undoing tells every entry of the run's from those the user adds among them.
    std::string working = kUnpackingPrefix + std::to_string(index);
    if (placed.size() >= 8 && placed.compare(placed.size() - 8, 8, ".desktop") == 0)
        working += ".desktop";
    std::string unpacked = InstallRun::Join(run->installFolder, working);
    int32 unpacking = fJournal.Note({"unpack", unpacked, placed});
    // Entries are tagged while they are written; a desktop entry, whose text is filled in
    // by replacing it, is tagged once it is placed.
    std::vector<std::pair<std::string, std::string>> tags;
    if (meta.GetString(config::kDeinstallable) == config::kTrue)
        tags.emplace_back(config::kDeinstallAttribute, run->tag);
    if (!fInstallationId.empty())
        tags.emplace_back(InstallJournal::kInstallationAttribute, fInstallationId);
    const bool desktop = working.size() > 8 && working.compare(working.size() - 8, 8, ".desktop") == 0;
    fItemTaggedAtUnpack = !desktop;
    if (!ExtractItem(index, leaf, unpacked, desktop ? nullptr : &tags) ||
        !TakeUnpacked(unpacked, placed)) {
        // Nothing arrived, so nothing is placed, linked, tagged or offered for launch.
        Log("\t\t\tUnable to extract %s\n", leaf);
        std::string failure = *leaf != '\0' ? leaf : fileName;
        // The half-unpacked item is gone again; when the volume still has less room than
        // the item needs, it is full, and that is the failure to name.
        std::vector<bool> only(size_t(index) + 1, false);
        only[size_t(index)] = true;
        int64 needed = RequiredBytes(only) - RequiredBytes(std::vector<bool>(only.size(), false));
        BVolume volume = DestinationVolume();
        off_t free = volume.FreeBytes();
        if (free >= 0 && needed > int64(free)) {
            fVolumeFull = true;
            std::string name = volume.Name();
            Log("\t\t\tNot enough disk space on the volume '%s'\n", name.c_str());
            failure += " (not enough disk space on the volume '" + name + "')";
        }
        NoteFailure(failure);
        MarkUnplaced(instructions, index, item);
        return;
    }
    fJournal.Confirm(unpacking);
    StampDates(*item, placed);
    bool unplaced = !PlaceItem(run, meta, leaf, &placed);

    item->ReplaceString(config::kFileName, placed.c_str());
    instructions->ReplaceMessage(config::kInstallFile, index, item);
    if (unplaced)
        MarkUnplaced(instructions, index, item);

    int32 priority = 0;
    if (!unplaced && item->FindInt32(config::kRunPriority, &priority) == B_OK) {
        // What the start-up section orders its items by.
        BNode node(placed.c_str());
        if (node.InitCheck() != B_OK ||
            node.WriteAttr(config::kRunPriorityAttribute, B_INT32_TYPE, 0, &priority,
                           sizeof(priority)) != ssize_t(sizeof(priority)))
            Log("\t\t\tUnable to give %s its run priority\n", leaf);
    }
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
    std::vector<std::string>().swap(fItemMade);
    fItemTaggedAtUnpack = false;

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

bool InstallConfig::TakeUnpacked(const std::string& unpacked, const std::string& placed)
{
    // A package's own desktop entry learns the installation folder before it is marked.
    FillDesktopEntry(unpacked, fJournalFolder);
    if (!fItemTaggedAtUnpack)
        MarkOwn(unpacked);
    if (TreeOps::Rename(unpacked, placed) == B_OK)
        return true;
    // An entry of that name arrived earlier: the new one goes over it, as unpacking did.
    status_t status = TreeOps::Copy(unpacked, placed);
    TreeOps::Remove(unpacked);
    return status == B_OK;
}

bool InstallConfig::ExtractItem(int32 index, const char* leaf, const std::string& placed,
                                const std::vector<std::pair<std::string, std::string>>* tags)
{
    fItemMade.clear();
    // A leaf that names no entry of its own would unpack over the installation folder.
    if (*leaf == '\0' || std::strcmp(leaf, ".") == 0 || std::strcmp(leaf, "..") == 0)
        return false;
    LibAppResource resources(B_READ_ONLY);
    resources.CollectFileDigests(true);
    resources.SetVerifiedWhile([this] { return PackageUnchanged(); });
    if (tags != nullptr)
        resources.TagEntries(*tags);
    const int32 id = config::kItemResourceBase + index;
    const bool extracted = resources.ExtractEntry(
        id, placed.c_str(), true, [this](uint64 done, uint64 total) { UpdateProgress(done, total); },
        ExpectedDigest(id));
    if (resources.WasDamaged())
        NoteDamaged("item \"" + std::string(leaf) + "\" is damaged (the installer changed while it ran)");
    fItemFileDigests = resources.FileDigests();
    fItemMade = resources.TakeMadeEntries();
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
    // A destination that is the installation folder itself: the item is where it belongs.
    if (BPath::Normalize(folder) == BPath::Normalize(run->installFolder))
        return true;
    if (!ReplaceControl(folder, *placed, meta.GetString(config::kDestinationExists).c_str(),
                        &run->itemAskAgain, &run->itemLastAnswer, run->savedFiles)) {
        Log("\t\t\tUser desired not to place item in %s\n", folder.c_str());
        return true;
    }
    std::string target = InstallRun::Join(folder, leaf);
    if (!run->saveReplaced && IsFolder(placed->c_str()) && LibExists(target.c_str())) {
        RemoveReplaced(target);
        Log("\t\t\tRemoved existing folder %s\n", target.c_str());
    }
    int32 record = fJournal.NotePlaced(target, *placed);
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
    if (deinstallable && fItemTaggedAtUnpack) {
        // Tagged while unpacked: the entries are recorded for the deinstaller as they are.
        for (std::string& below : fItemMade) {
            fTagged.push_back(placed + below);
            std::string().swap(below);
            fTaggedDigests.push_back(ItemFileDigest(fTagged.back()));
        }
    } else if (deinstallable)
        AddDeinstallTag(placed.c_str(), run.tag.c_str());
    else {
        Log("\t\t\tThis file will not be removed by the de-installer\n");
        fNotRemovable.push_back(placed);
    }
    return deinstallable;
}
