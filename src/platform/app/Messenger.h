// BMessenger: a value that names a looper (and optionally one of its handlers) and
// sends it messages from any thread. It holds the looper's port, not the looper, so a
// messenger that outlives its target fails to send instead of crashing.
#pragma once

#include "Looper.h"

#include <memory>

class BMessenger
{
public:
    BMessenger() = default;
    explicit BMessenger(const BHandler* target);

    bool IsValid() const;
    // Queues a copy of the message; B_BAD_VALUE when the target is gone or was never set.
    status_t SendMessage(const BMessage& message) const;
    status_t SendMessage(uint32 what) const;

    // Two messengers are equal when they name the same looper and handler.
    bool operator==(const BMessenger& other) const
    {
        return !fPort.owner_before(other.fPort) && !other.fPort.owner_before(fPort) &&
               fHandler == other.fHandler;
    }

private:
    std::weak_ptr<LooperPort> fPort;
    BHandler* fHandler = nullptr; // null: the looper itself
};
