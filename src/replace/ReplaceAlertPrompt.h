// ReplaceAlertPrompt: the GUI's answer to the engine's replace questions: it shows the
// replace dialog for each question. Asked from the install worker; thread-safe.
#pragma once

#include "ReplacePrompt.h"

class ReplaceAlertPrompt : public ReplacePrompt
{
public:
    ReplaceAnswer Ask(const char* incomingPath, const char* existingPath, bool offerApplyToAll,
                      StopContext* stop) override;
};
