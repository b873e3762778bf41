// ReplaceAlert: the warning that an entry of the incoming one's name already exists. It
// names the existing entry and shows six facts (created, modified, size, kind, folder,
// version) with the icon of each entry, the existing one above "With" and the incoming
// one below, and offers "Don't Replace" (0, key d) and "Replace" (1, key r, Enter), and
// optionally "Apply to all future collisions". The facts are read when the alert is
// made, on the caller's thread; Go shows the dialog on the GUI's main thread (handing it
// over from a worker and waiting) and returns the button's index. A stop request on the
// caller's StopContext closes the dialog at once and Go answers -1.
#pragma once

#include "Alert.h"
#include "Message.h"

#include <memory>
#include <string>

class BPath;

constexpr uint32 kApplyToAllToggled = 1000;

class ReplaceAlert : public BAlert
{
public:
    // The six facts of one entry, as the dialog shows them.
    struct Facts {
        std::string path;
        std::string created, modified, size, kind, folder, version;
    };

    // incoming: the entry about to be installed; existing: the one in place. With
    // checkBox, the dialog offers "Apply to all future collisions".
    ReplaceAlert(const BPath& incoming, const BPath& existing, bool checkBox);
    ~ReplaceAlert() override;

    // Shows the dialog and waits; 0 "Don't Replace", 1 "Replace", -1 stopped or no display
    // could ask (then nothing is replaced).
    int32 Go();
    // The check box's state when the dialog closed (false without a box).
    bool ApplyToAll() const;

    // The facts of the entry at path.
    static Facts ReadFacts(const char* path);

    struct State;

private:
    std::shared_ptr<State> fState;
};
