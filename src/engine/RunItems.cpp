// The item loop: every selected item is unpacked into the installation folder, given its
// dates, placed where its destination says, tagged for the deinstaller and linked.
#include "RunItems.h"

#include "Configuration.h"
#include "Entry.h"
#include "InstallJournal.h"
#include "InstallSelection.h"
#include "LibAppResource.h"
#include "LibFile.h"
#include "Node.h"
#include "Path.h"
#include "RunConflicts.h"
#include "RunDeinstaller.h"
#include "RunDestination.h"
#include "RunJournal.h"
#include "RunLinks.h"
#include "RunOutput.h"
#include "RunPackageCheck.h"
#include "RunRequirements.h"
#include "RunState.h"
#include "StatusLine.h"
#include "TreeOps.h"
#include "TypeConstants.h"
#include "Volume.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The working name's prefix of an item being unpacked into the installation folder.
constexpr const char* kUnpackingPrefix = ".velquor-unpacking-";

bool IsFolder(const char* path)
{
    BEntry entry(path);
    return entry.Exists() && entry.IsDirectory();
}

} // namespace

void RunItems::InstallAll()
{
    BMessage instructions;
    fConfig.FindMessage(config::kInstallInstructions, &instructions);
    BMessage item;
    fVolumeFull = false;
    for (int32 index = 0; instructions.FindMessage(config::kInstallFile, index, &item) == B_OK;
         index++) {
        if (!fHelpers.package.Damaged().empty())
            break;
        if (!item.GetBool(config::kInstallToSystem))
            continue;
        if (!fVolumeFull) {
            InstallItem(&instructions, index, &item);
            continue;
        }
        // Once the volume is full no later item can arrive: each is named as not installed.
        std::string fileName = item.GetString(config::kFileName);
        const char* leaf = config::LeafOf(fileName.c_str());
        fOutput.Log("\t\tNot installing : %s\n", leaf);
        fState.NoteFailure(*leaf != '\0' ? leaf : fileName);
        MarkUnplaced(&instructions, index, &item);
    }
    // Every item's file name now names its final place, which auto-launch reads.
    fConfig.ReplaceMessage(config::kInstallInstructions, &instructions);
}

void RunItems::InstallItem(BMessage* instructions, int32 index, BMessage* item)
{
    std::string fileName = item->GetString(config::kFileName);
    const char* leaf = config::LeafOf(fileName.c_str());
    BMessage meta;
    item->FindMessage(config::kInstallMeta, &meta);

    if (item->RemoveName(config::kUnplaced) == B_OK)
        instructions->ReplaceMessage(config::kInstallFile, index, item);

    fOutput.Log("\t\tInstalling : %s\n", leaf);
    fOutput.UpdateStatus("Installing %s...", leaf);

    std::string placed = RunState::Join(fState.installFolder, leaf);
    if (!Unpack(index, meta, leaf, placed)) {
        NoteNotArrived(instructions, index, item, fileName);
        return;
    }
    StampDates(*item, placed);
    bool unplaced = !PlaceItem(meta, leaf, &placed);

    item->ReplaceString(config::kFileName, placed.c_str());
    instructions->ReplaceMessage(config::kInstallFile, index, item);
    if (unplaced)
        MarkUnplaced(instructions, index, item);
    if (!unplaced)
        GiveRunPriority(*item, placed, leaf);
    // The files' digests from unpacking hold for what was placed, but for a desktop entry,
    // whose text was just filled in.
    const std::string desktopSuffix = ".desktop";
    if (!unplaced && !(placed.size() >= desktopSuffix.size() &&
                       placed.compare(placed.size() - desktopSuffix.size(), desktopSuffix.size(),
                                      desktopSuffix) == 0))
        fHelpers.deinstaller.SetItemDigests(placed, std::move(fItemFileDigests));
    bool deinstallable = TagItem(meta, placed);
    fHelpers.deinstaller.SetItemDigests(std::string(), {});
    fItemFileDigests.clear();
    std::vector<std::string>().swap(fItemMade);
    fItemTaggedAtUnpack = false;

    fHelpers.links.Place({*item, meta, placed, leaf, deinstallable});
}

bool RunItems::Unpack(int32 index, const BMessage& meta, const char* leaf,
                      const std::string& placed)
{
    // Unpacked under a working name and given the run's id before it takes its name, so
    // that undoing tells every entry of the run's from those the user adds among them.
    std::string working = kUnpackingPrefix + std::to_string(index);
    const bool desktop =
        placed.size() >= 8 && placed.compare(placed.size() - 8, 8, ".desktop") == 0;
    if (desktop)
        working += ".desktop";
    std::string unpacked = RunState::Join(fState.installFolder, working);
    int32 unpacking = fHelpers.journal.Journal().Note({"unpack", unpacked, placed});
    // Entries are tagged while they are written; a desktop entry, whose text is filled in
    // by replacing it, is tagged once it is placed.
    std::vector<std::pair<std::string, std::string>> tags;
    if (meta.GetString(config::kDeinstallable) == config::kTrue)
        tags.emplace_back(config::kDeinstallAttribute, fState.tag);
    if (!fState.installationId.empty())
        tags.emplace_back(InstallJournal::kInstallationAttribute, fState.installationId);
    fItemTaggedAtUnpack = !desktop;
    if (!ExtractItem(index, leaf, unpacked, desktop ? nullptr : &tags) ||
        !TakeUnpacked(unpacked, placed))
        return false;
    fHelpers.journal.Journal().Confirm(unpacking);
    return true;
}

void RunItems::NoteNotArrived(BMessage* instructions, int32 index, BMessage* item,
                              const std::string& fileName)
{
    // Nothing arrived, so nothing is placed, linked, tagged or offered for launch.
    const char* leaf = config::LeafOf(fileName.c_str());
    fOutput.Log("\t\t\tUnable to extract %s\n", leaf);
    std::string failure = *leaf != '\0' ? leaf : fileName;
    // The half-unpacked item is gone again; when the volume still has less room than
    // the item needs, it is full, and that is the failure to name.
    int64 needed = fHelpers.requirements.ItemBytes(index);
    BVolume volume = FolderVolume(fState.destination);
    off_t free = volume.FreeBytes();
    if (free >= 0 && needed > int64(free)) {
        fVolumeFull = true;
        std::string name = volume.Name();
        fOutput.Log("\t\t\tNot enough disk space on the volume '%s'\n", name.c_str());
        failure += " (not enough disk space on the volume '" + name + "')";
    }
    fState.NoteFailure(failure);
    MarkUnplaced(instructions, index, item);
}

void RunItems::GiveRunPriority(const BMessage& item, const std::string& placed, const char* leaf)
{
    int32 priority = 0;
    if (item.FindInt32(config::kRunPriority, &priority) == B_OK) {
        // What the start-up section orders its items by.
        BNode node(placed.c_str());
        if (node.InitCheck() != B_OK ||
            node.WriteAttr(config::kRunPriorityAttribute, B_INT32_TYPE, 0, &priority,
                           sizeof(priority)) != ssize_t(sizeof(priority)))
            fOutput.Log("\t\t\tUnable to give %s its run priority\n", leaf);
    }
}

bool RunItems::TakeUnpacked(const std::string& unpacked, const std::string& placed)
{
    // A package's own desktop entry learns the installation folder before it is marked.
    RunLinks::FillDesktopEntry(unpacked, fState.installFolder);
    if (!fItemTaggedAtUnpack)
        fHelpers.journal.MarkOwn(unpacked);
    if (TreeOps::Rename(unpacked, placed) == B_OK)
        return true;
    // An entry of that name arrived earlier: the new one goes over it, as unpacking did.
    status_t status = TreeOps::Copy(unpacked, placed);
    TreeOps::Remove(unpacked);
    return status == B_OK;
}

bool RunItems::ExtractItem(int32 index, const char* leaf, const std::string& placed,
                           const std::vector<std::pair<std::string, std::string>>* tags)
{
    fItemMade.clear();
    // A leaf that names no entry of its own would unpack over the installation folder.
    if (*leaf == '\0' || std::strcmp(leaf, ".") == 0 || std::strcmp(leaf, "..") == 0)
        return false;
    LibAppResource resources(B_READ_ONLY);
    resources.CollectFileDigests(true);
    resources.SetVerifiedWhile([this] { return fHelpers.package.Unchanged(); });
    if (tags != nullptr)
        resources.TagEntries(*tags);
    const int32 id = config::kItemResourceBase + index;
    const bool extracted = resources.ExtractEntry(
        id, placed.c_str(), true,
        [this](uint64 done, uint64 total) { fHelpers.status.Progress(done, total); },
        fHelpers.package.ExpectedDigest(id));
    if (resources.WasDamaged())
        fHelpers.package.NoteDamaged("item \"" + std::string(leaf) +
                                     "\" is damaged (the installer changed while it ran)");
    fItemFileDigests = resources.FileDigests();
    fItemMade = resources.TakeMadeEntries();
    std::sort(fItemFileDigests.begin(), fItemFileDigests.end());
    return extracted;
}

void RunItems::StampDates(const BMessage& item, const std::string& placed)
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

bool RunItems::PlaceItem(const BMessage& meta, const char* leaf, std::string* placed)
{
    RunState* run = &fState;
    std::string destinationKeyword = meta.GetString(config::kDestination);
    if (destinationKeyword == config::kUserSelected)
        return true;
    std::string folder;
    if (!fHelpers.destination.Resolve(destinationKeyword.c_str(), &folder)) {
        fOutput.Log("\t\t\tUnable to place item in %s\n", destinationKeyword.c_str());
        fState.NoteFailure(leaf);
        return false;
    }
    // A destination that is the installation folder itself: the item is where it belongs.
    if (BPath::Normalize(folder) == BPath::Normalize(run->installFolder))
        return true;
    if (!fHelpers.conflicts.ReplaceControl(
            folder, *placed, meta.GetString(config::kDestinationExists).c_str(),
            &run->itemAnswers.askAgain, &run->itemAnswers.lastAnswer, run->savedFiles)) {
        fOutput.Log("\t\t\tUser desired not to place item in %s\n", folder.c_str());
        return true;
    }
    std::string target = RunState::Join(folder, leaf);
    if (!run->saveReplaced && IsFolder(placed->c_str()) && LibExists(target.c_str())) {
        fHelpers.conflicts.RemoveReplaced(target);
        fOutput.Log("\t\t\tRemoved existing folder %s\n", target.c_str());
    }
    int32 record = fHelpers.journal.Journal().NotePlaced(target, *placed);
    if (!LibMove(placed->c_str(), folder.c_str())) {
        fOutput.Log("\t\t\tUnable to place item in %s\n", folder.c_str());
        fState.NoteFailure(leaf);
        return false;
    }
    fHelpers.journal.Journal().ConfirmPlaced(record, target);
    fOutput.Log("\t\t\tPlaced in %s\n", folder.c_str());
    *placed = target;
    return true;
}

bool RunItems::TagItem(const BMessage& meta, const std::string& placed)
{
    bool deinstallable = meta.GetString(config::kDeinstallable) == config::kTrue;
    if (deinstallable && fItemTaggedAtUnpack)
        fHelpers.deinstaller.AddTagged(placed, &fItemMade);
    else if (deinstallable)
        fHelpers.deinstaller.AddTag(placed.c_str(), fState.tag.c_str());
    else {
        fOutput.Log("\t\t\tThis file will not be removed by the de-installer\n");
        fHelpers.deinstaller.NoteNotRemovable(placed);
    }
    return deinstallable;
}

void RunItems::MarkUnplaced(BMessage* instructions, int32 index, BMessage* item)
{
    item->RemoveName(config::kUnplaced);
    item->AddBool(config::kUnplaced, true);
    instructions->ReplaceMessage(config::kInstallFile, index, item);
}
