// LibTipString: the text of a tool tip on light yellow; its pulse hides the tip through
// the action its window gives it. Main thread.
#pragma once

#include "StringView.h"

#include <functional>

class LibTipString : public BStringView
{
public:
    LibTipString();
    // What a pulse does: the tip window hands in its own hiding.
    void SetPulseAction(std::function<void()> action);
    void Pulse() override;

private:
    std::function<void()> fPulseAction;
};
