/*
 * Answers one replace question by showing a ReplaceAlert while the given stop context is the
 * thread's current one. It then turns the button index into a ReplaceAnswer.
 */
#include "ReplaceAlertPrompt.h"

#include "Path.h"
#include "ReplaceAlert.h"
#include "StopContext.h"

ReplaceAnswer ReplaceAlertPrompt::Ask(const char* incomingPath, const char* existingPath,
                                      bool offerApplyToAll, StopContext* stop)
{
    ReplaceAnswer answer;
    // The dialog follows the calling thread's stop context; a worker's is the one given.
    StopContext* previous = StopContext::Current();
    if (stop != nullptr && stop != previous)
        StopContext::SetCurrent(stop);
    ReplaceAlert alert(BPath(incomingPath), BPath(existingPath), offerApplyToAll);
    int32 result = alert.Go();
    // Restores the caller's context only when it was swapped, so a null stop, or the context
    // already current, leaves it as it was.
    if (stop != nullptr && stop != previous)
        StopContext::SetCurrent(previous);
    // A result of -1 sets neither replace nor apply-to-all, so a stopped dialog never counts as a
    // lasting choice.
    answer.replace = result == 1;
    answer.applyToAll = result >= 0 && alert.ApplyToAll();
    return answer;
}
