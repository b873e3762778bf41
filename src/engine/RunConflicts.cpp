// The existing-item policy: what happens to an entry already at the place where an item
// or its link is to go.
#include "RunConflicts.h"

#include "Configuration.h"
#include "HostTypes.h"
#include "LibFile.h"
#include "LibString.h"
#include "Path.h"
#include "ReplacePrompt.h"
#include "RunDeinstaller.h"
#include "RunJournal.h"
#include "RunOutput.h"
#include "RunState.h"
#include "TreeOps.h"

#include <cstring>
#include <string>

namespace
{

// Upper bound of the "<leaf> copy n" series tried for a free name in the saved-files
// folder.
constexpr int32 kMaxSavedNames = 100000;

// Whether anything, a dangling link included, is at path (of any length).
bool EntryExists(const std::string& path)
{
    return TreeOps::Exists(path);
}

// Whether both paths name one and the same node (links not followed).
bool SameNode(const std::string& first, const std::string& second)
{
    struct stat firstStat, secondStat;
    if (TreeOps::Stat(first, &firstStat) != B_OK || TreeOps::Stat(second, &secondStat) != B_OK)
        return false;
    return firstStat.st_dev == secondStat.st_dev && firstStat.st_ino == secondStat.st_ino;
}

// The last component of a path in normal form ("" for the root).
std::string LeafOf(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

// The folder of a path in normal form ("/" for an entry of the root).
std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool RunConflicts::SaveExisting(const std::string& path, const std::string& savedFolder)
{
    if (path.empty() || savedFolder.empty())
        return false;
    std::string original = BPath::Normalize(path);
    std::string leaf = LeafOf(original);
    if (leaf.empty())
        return false;
    if (!EntryExists(savedFolder))
        Libmkdir(savedFolder.c_str());

    // An earlier saved entry of the same name is never overwritten.
    std::string folder = BPath::Normalize(savedFolder);
    std::string target = RunState::Join(folder, leaf);
    for (int32 index = 0; EntryExists(target); index++) {
        if (index >= kMaxSavedNames)
            return false;
        target = RunState::Join(folder, LibCopyName(leaf.c_str(), index).String());
    }
    int32 record = fJournal.Journal().Note({"saved", original, target});
    // The user's entry keeps exactly its attributes, across file systems too: it is
    // moved, never re-identified, so that restoring it brings back what was there.
    if (TreeOps::Move(original, target) != B_OK || EntryExists(original))
        return false;
    fJournal.Journal().Confirm(record);
    fDeinstaller.NoteSaved(target, original);
    return true;
}

bool RunConflicts::RenameAside(const std::string& path)
{
    if (path.empty())
        return false;
    std::string original = BPath::Normalize(path);
    std::string leaf = LeafOf(original);
    if (leaf.empty())
        return false;
    std::string folder = FolderOf(original);
    // The name series of LibDuplicate, each name journalled before it is taken.
    for (int32 index = 0; index <= kMaxSavedNames; index++) {
        std::string target = RunState::Join(folder, LibCopyName(leaf.c_str(), index).String());
        if (EntryExists(target))
            continue;
        int32 record = fJournal.Journal().Note({"aside", original, target});
        status_t status = TreeOps::Rename(original, target);
        if (status == B_FILE_EXISTS)
            continue;
        if (status != B_OK)
            return false;
        fJournal.Journal().Confirm(record);
        return true;
    }
    return false;
}

bool RunConflicts::ReplaceControl(const std::string& destFolder, const std::string& incoming,
                                  const char* policy, bool* askAgain, bool* lastAnswer,
                                  const std::string& savedFiles)
{
    if (destFolder.empty() || incoming.empty())
        return false;
    const std::string incomingPath = BPath::Normalize(incoming);
    const std::string leaf = LeafOf(incomingPath);
    const std::string existingPath = BPath::Normalize(RunState::Join(destFolder, leaf));
    if (!EntryExists(existingPath))
        return true;
    // Nothing arrived to take the existing entry's place (a failed extraction): it stays.
    if (!EntryExists(incomingPath))
        return false;
    // The incoming entry itself is already there (a destination that is where the item
    // was unpacked, or a link folder that holds the item): nothing may be removed, and
    // nothing need be placed.
    if (existingPath == incomingPath || SameNode(existingPath, incomingPath))
        return false;

    const std::string savedFolder = savedFiles.empty() ? "" : BPath::Normalize(savedFiles);
    if (policy == nullptr)
        policy = "";

    if (std::strcmp(policy, config::kPrompt) == 0)
        return AskToReplace(existingPath, incomingPath, askAgain, lastAnswer, savedFolder);

    if (std::strcmp(policy, config::kRename) == 0) {
        if (!RenameAside(existingPath) || EntryExists(existingPath)) {
            fState.NoteFailure(leaf);
            return false;
        }
        fOutput.Log("\t\t\tExisting file renamed\n");
        return true;
    }
    return SaveOrRemove(existingPath, savedFolder);
}

bool RunConflicts::AskToReplace(const std::string& existingPath, const std::string& incomingPath,
                                bool* askAgain, bool* lastAnswer, const std::string& savedFolder)
{
    bool answer;
    if (askAgain != nullptr && !*askAgain) {
        answer = lastAnswer != nullptr ? *lastAnswer : true;
    } else {
        ReplaceAnswer reply = AskReplace(incomingPath.c_str(), existingPath.c_str(), true);
        answer = reply.replace;
        if (lastAnswer != nullptr)
            *lastAnswer = answer;
        if (askAgain != nullptr)
            *askAgain = !reply.applyToAll;
    }
    if (answer && fConfig.GetBool(config::kOptSaveReplaced)) {
        // An entry that could not be saved is kept rather than overwritten.
        if (!SaveExisting(existingPath, savedFolder)) {
            fState.NoteFailure(LeafOf(incomingPath));
            return false;
        }
        fOutput.Log("\t\t\tExisting file saved.\n");
    }
    return answer;
}

bool RunConflicts::SaveOrRemove(const std::string& existingPath, const std::string& savedFolder)
{
    const std::string leaf = LeafOf(existingPath);
    if (fConfig.GetBool(config::kOptSaveReplaced)) {
        if (!SaveExisting(existingPath, savedFolder)) {
            fState.NoteFailure(leaf);
            return false;
        }
        fOutput.Log("\t\t\tExisting file saved.\n");
        return true;
    }
    // What cannot be removed stays, and the incoming entry is not placed over it.
    if (!RemoveReplaced(existingPath) && EntryExists(existingPath)) {
        fState.NoteFailure(leaf);
        return false;
    }
    fOutput.Log("\t\t\tExisting file removed.\n");
    return true;
}

bool RunConflicts::RemoveReplaced(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (fJournal.Journal().IsOpen() && slash != std::string::npos) {
        std::string aside = path.substr(0, slash + 1) + "." + path.substr(slash + 1) +
                            ".velquor-replaced-" + std::to_string(fReplacedAside.size());
        int32 record = fJournal.Journal().Note({"aside", path, aside});
        if (TreeOps::Rename(path, aside) == B_OK) {
            fJournal.Journal().Confirm(record);
            fReplacedAside.push_back(aside);
            return true;
        }
    }
    return TreeOps::Remove(path) == B_OK;
}

void RunConflicts::DropReplaced()
{
    for (const std::string& aside : fReplacedAside)
        TreeOps::Remove(aside);
    fReplacedAside.clear();
}
