#include "ReplacePrompt.h"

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
    ReplaceAnswer answer;
    if (ReplacePrompt* prompt = sPrompt.load()) {
        answer = prompt->Ask(incomingPath != nullptr ? incomingPath : "",
                             existingPath != nullptr ? existingPath : "", offerApplyToAll,
                             StopContext::Current());
    }
    StopContext::Checkpoint();
    if (!offerApplyToAll)
        answer.applyToAll = false;
    return answer;
}
