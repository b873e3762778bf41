// LibTipString: the text of a tool tip on light yellow; its pulse runs the action its
// tip window gives it (hiding the window). Main thread.
#pragma once

#include "StringView.h"

#include <functional>

class LibTipString : public BStringView
{
public:
    LibTipString();
    // What a pulse does; nothing until set.
    void SetPulseAction(std::function<void()> action) { fPulseAction = std::move(action); }
    void Pulse() override;

private:
    std::function<void()> fPulseAction;
};
