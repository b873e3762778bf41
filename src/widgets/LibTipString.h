// LibTipString: the text of a tool tip on light yellow; its pulse hides its window.
// Main thread.
#pragma once

#include "StringView.h"

class LibTipString : public BStringView
{
public:
    LibTipString();
    void Pulse() override;
};
