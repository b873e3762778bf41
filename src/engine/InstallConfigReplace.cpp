// The existing-item policy: what happens to an entry already at the place where an item
// or its link is to go.
#include "InstallConfig.h"

#include "Configuration.h"
#include "Entry.h"
#include "HostTypes.h"
#include "LibFile.h"
#include "LibString.h"
#include "Path.h"
#include "ReplacePrompt.h"
#include "TreeOps.h"

#include <cstring>
#include <string>

namespace
{

// Upper bound of the "<leaf> copy n" series tried for a free name in the saved-files
// folder.
constexpr int32 kMaxSavedNames = 100000;

bool EntryExists(const char* path)
{
    BEntry entry(path);
    return entry.InitCheck() == B_OK && entry.Exists();
}

// Whether both paths name one and the same node (links not followed).
bool SameNode(const char* first, const char* second)
{
    struct stat firstStat, secondStat;
    BEntry firstEntry(first), secondEntry(second);
    if (firstEntry.GetStat(&firstStat) != B_OK || secondEntry.GetStat(&secondStat) != B_OK)
        return false;
    return firstStat.st_dev == secondStat.st_dev && firstStat.st_ino == secondStat.st_ino;
}

} // namespace

bool InstallConfig::SaveExisting(const char* path, const char* savedFolder)
{
    if (path == nullptr || savedFolder == nullptr || savedFolder[0] == '\0')
        return false;
    BPath original(path);
    if (original.InitCheck() != B_OK || original.Leaf() == nullptr)
        return false;
    if (!EntryExists(savedFolder))
        Libmkdir(savedFolder);

    // An earlier saved entry of the same name is never overwritten.
    const char* leaf = original.Leaf();
    BPath target(savedFolder, leaf);
    for (int32 index = 0; target.InitCheck() == B_OK && EntryExists(target.Path()); index++) {
        if (index >= kMaxSavedNames)
            return false;
        target.SetTo(savedFolder, LibCopyName(leaf, index).String());
    }
    if (target.InitCheck() != B_OK)
        return false;
    int32 record = fJournal.Note({"saved", original.Path(), target.Path()});
    if (!LibMove(original.Path(), target.Path()) || EntryExists(original.Path()))
        return false;
    fJournal.Confirm(record);
    fSaved.emplace_back(target.Path(), original.Path());
    return true;
}

bool InstallConfig::RenameAside(const char* path)
{
    BPath original(path);
    BPath folder;
    if (original.InitCheck() != B_OK || original.GetParent(&folder) != B_OK ||
        original.Leaf() == nullptr)
        return false;
    std::string leaf = original.Leaf();
    // The name series of LibDuplicate, each name journalled before it is taken.
    for (int32 index = 0; index <= kMaxSavedNames; index++) {
        BPath target(folder.Path(), LibCopyName(leaf.c_str(), index).String());
        if (target.InitCheck() != B_OK)
            return false;
        if (EntryExists(target.Path()))
            continue;
        int32 record = fJournal.Note({"aside", original.Path(), target.Path()});
        status_t status = TreeOps::Rename(original.Path(), target.Path());
        if (status == B_FILE_EXISTS)
            continue;
        if (status != B_OK)
            return false;
        fJournal.Confirm(record);
        return true;
    }
    return false;
}

bool InstallConfig::ReplaceControl(const char* destFolder, const BPath& incoming,
                                   const char* policy, bool* askAgain, bool* lastAnswer,
                                   const BPath& savedFiles)
{
    if (destFolder == nullptr || incoming.InitCheck() != B_OK)
        return false;
    BPath existing(destFolder, incoming.Leaf());
    if (existing.InitCheck() != B_OK)
        return false;
    const char* existingPath = existing.Path();
    if (!EntryExists(existingPath))
        return true;
    // Nothing arrived to take the existing entry's place (a failed extraction): it stays.
    if (!EntryExists(incoming.Path()))
        return false;
    // The incoming entry itself is already there (a destination that is where the item
    // was unpacked, or a link folder that holds the item): nothing may be removed, and
    // nothing need be placed.
    if (existing == incoming || SameNode(existingPath, incoming.Path()))
        return false;

    const bool saveReplaced = GetBool(config::kOptSaveReplaced);
    const char* savedFolder = savedFiles.InitCheck() == B_OK ? savedFiles.Path() : "";
    if (policy == nullptr)
        policy = "";

    if (std::strcmp(policy, config::kPrompt) == 0) {
        bool answer;
        if (askAgain != nullptr && !*askAgain) {
            answer = lastAnswer != nullptr ? *lastAnswer : true;
        } else {
            ReplaceAnswer reply = AskReplace(incoming.Path(), existingPath, true);
            answer = reply.replace;
            if (lastAnswer != nullptr)
                *lastAnswer = answer;
            if (askAgain != nullptr)
                *askAgain = !reply.applyToAll;
        }
        if (answer && saveReplaced) {
            // An entry that could not be saved is kept rather than overwritten.
            if (!SaveExisting(existingPath, savedFolder)) {
                NoteFailure(incoming.Leaf());
                return false;
            }
            Log("\t\t\tExisting file saved.\n");
        }
        return answer;
    }

    if (std::strcmp(policy, config::kRename) == 0) {
        if (!RenameAside(existingPath) || EntryExists(existingPath)) {
            NoteFailure(incoming.Leaf());
            return false;
        }
        Log("\t\t\tExisting file renamed\n");
        return true;
    }

    if (saveReplaced) {
        if (!SaveExisting(existingPath, savedFolder)) {
            NoteFailure(incoming.Leaf());
            return false;
        }
        Log("\t\t\tExisting file saved.\n");
        return true;
    }
    // What cannot be removed stays, and the incoming entry is not placed over it.
    if (!LibUnlink(existingPath) && EntryExists(existingPath)) {
        NoteFailure(incoming.Leaf());
        return false;
    }
    Log("\t\t\tExisting file removed.\n");
    return true;
}
