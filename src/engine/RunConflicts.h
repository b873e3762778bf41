// RunConflicts: the existing-item policy. What happens to an entry already at the place
// where an item or its link is to go: the user is asked, or it is renamed aside, saved in
// the installation's "Saved Files" or replaced; every such change is journalled. Worker
// thread.
#pragma once

#include "Message.h"

#include <string>
#include <vector>

class RunDeinstaller;
class RunJournal;
class RunOutput;
struct RunState;

class RunConflicts
{
public:
    RunConflicts(const BMessage& config, RunOutput& output, RunState& state, RunJournal& journal,
                 RunDeinstaller& deinstaller)
        : fConfig(config), fOutput(output), fState(state), fJournal(journal),
          fDeinstaller(deinstaller)
    {
    }

    // Settles a conflict at destFolder with the incoming entry's name by the policy;
    // true when the caller may place the incoming entry. askAgain and lastAnswer carry the
    // user's "apply to all" between conflicts (either may be null). savedFiles is the
    // folder replaced entries are saved in (empty: none usable).
    bool ReplaceControl(const std::string& destFolder, const std::string& incoming,
                        const char* policy, bool* askAgain, bool* lastAnswer,
                        const std::string& savedFiles);
    // Moves the entry at path into savedFolder under a name free there and records it for
    // the deinstaller; false (nothing moved) when that could not be done.
    bool SaveExisting(const std::string& path, const std::string& savedFolder);
    // Removes an entry the run replaces. While the run is journalled the entry is only
    // renamed aside beside itself, so that undoing puts it back; the run lets go of it
    // when it ends.
    bool RemoveReplaced(const std::string& path);
    // Removes the entries RemoveReplaced put aside.
    void DropReplaced();
    // Forgets the entries put aside by the last run (they stay where they are).
    void Reset() { fReplacedAside.clear(); }

private:
    // The "prompt" policy: the user's answer (or the one given for all), the existing
    // entry saved first when replaced entries are saved.
    bool AskToReplace(const std::string& existingPath, const std::string& incomingPath,
                      bool* askAgain, bool* lastAnswer, const std::string& savedFolder);
    // The "replace" policy: the existing entry saved, or removed.
    bool SaveOrRemove(const std::string& existingPath, const std::string& savedFolder);
    // Renames the entry at path aside in its folder ("<leaf> copy", "<leaf> copy 1"...),
    // journalled; false when it could not.
    bool RenameAside(const std::string& path);

    const BMessage& fConfig;
    RunOutput& fOutput;
    RunState& fState;
    RunJournal& fJournal;
    RunDeinstaller& fDeinstaller;
    std::vector<std::string> fReplacedAside; // entries the run replaced, until it ends
};
