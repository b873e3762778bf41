/*
 * Holds the process-wide replace prompt in an atomic pointer and wraps each question in stop
 * checkpoints on both sides.
 */
#include "ReplacePrompt.h"

#include "Entry.h"
#include "Path.h"
#include "StopContext.h"

#include <atomic>

namespace
{
std::atomic<ReplacePrompt*> sPrompt{nullptr};
}

ReplacePrompt::~ReplacePrompt() = default;

void SetReplacePrompt(ReplacePrompt* prompt)
{
    sPrompt.store(prompt);
}

ReplaceAnswer AskReplace(const char* incomingPath, const char* existingPath, bool offerApplyToAll)
{
    StopContext::Checkpoint();
    // Without an installed prompt the default answer stands: don't replace, not for all. Null
    // paths reach the prompt as empty strings.
    ReplaceAnswer answer;
    if (ReplacePrompt* prompt = sPrompt.load()) {
        answer = prompt->Ask(incomingPath != nullptr ? incomingPath : "",
                             existingPath != nullptr ? existingPath : "", offerApplyToAll,
                             StopContext::Current());
    }
    StopContext::Checkpoint();
    // The prompt's applyToAll is discarded when it was not offered.
    if (!offerApplyToAll)
        answer.applyToAll = false;
    return answer;
}

std::string ReplaceQuestion(const BPath& existing)
{
    const char* existingPath = existing.Path() != nullptr ? existing.Path() : "";
    std::string leaf = existing.Leaf() != nullptr ? existing.Leaf() : "";
    return std::string("The ") + ReplaceKindWord(existingPath) + " '" + leaf +
           "' already exists. Do you wish to replace existing";
}

// Links are checked first, so a symbolic link is reported as such even when it points to a folder.
// Anything that is neither a link nor a folder is "file".
const char* ReplaceKindWord(const char* path)
{
    BEntry entry(path, false);
    if (entry.IsSymLink())
        return "symbolic link";
    if (entry.IsDirectory())
        return "folder";
    return "file";
}
