// The seam through which the engine asks whether an existing entry is to be replaced by
// an incoming one. The GUI installs its comparison dialog, unattended runs and tests their
// own answers. Asked from the install worker; implementations must be thread-safe.
#pragma once

#include "SupportDefs.h"

#include <string>

class BPath;
class StopContext;

struct ReplaceAnswer {
    bool replace = false;
    bool applyToAll = false;
};

class ReplacePrompt
{
public:
    virtual ~ReplacePrompt();

    // Blocks until answered. applyToAll is only meaningful when offerApplyToAll is set.
    // When stop is not null the prompt registers a waker on it while it waits
    // (see AlertPresenter::Present) and returns at once when a stop is requested.
    virtual ReplaceAnswer Ask(const char* incomingPath, const char* existingPath,
                              bool offerApplyToAll, StopContext* stop) = 0;
};

// Installs the prompt (not owned; null: none, and every question is answered "don't
// replace", which loses nothing).
void SetReplacePrompt(ReplacePrompt* prompt);

// What the engine calls: asks the installed prompt with the calling thread's StopContext.
// A worker checkpoint: throws WorkerStopped when the worker is stopped before or while
// the prompt is shown.
ReplaceAnswer AskReplace(const char* incomingPath, const char* existingPath, bool offerApplyToAll);

// The question about the existing entry, as the replace dialog shows it and unattended
// runs print it: "The file 'name' already exists. Do you wish to replace existing".
std::string ReplaceQuestion(const BPath& existing);
// "file", "folder" or "symbolic link" for the entry at path (not following links).
const char* ReplaceKindWord(const char* path);
