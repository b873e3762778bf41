// BMenuItem: one choice of a menu field: a label, the message it posts when chosen, and
// whether it is enabled and marked. Main thread.
#pragma once

#include "Message.h"

#include <memory>
#include <string>

class BMenuItem
{
public:
    // Takes the message (may be null).
    BMenuItem(const char* label, BMessage* message);
    virtual ~BMenuItem();

    const char* Label() const { return fLabel.c_str(); }
    void SetLabel(const char* label) { fLabel = label != nullptr ? label : ""; }
    BMessage* Message() const { return fMessage.get(); }
    bool IsEnabled() const { return fEnabled; }
    void SetEnabled(bool enabled) { fEnabled = enabled; }
    bool IsMarked() const { return fMarked; }
    void SetMarked(bool marked) { fMarked = marked; }
    bool IsSeparator() const { return fSeparator; }

    // A separator line.
    static BMenuItem* Separator();

private:
    std::string fLabel;
    std::unique_ptr<BMessage> fMessage;
    bool fEnabled = true;
    bool fMarked = false;
    bool fSeparator = false;
};
