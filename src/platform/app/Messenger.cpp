/*
 * Takes a handler's looper port and posts messages through it, locking the weak reference on each
 * call so a destroyed port makes sending fail.
 */
#include "Messenger.h"

BMessenger::BMessenger(const BHandler* target)
{
    // A detached handler leaves the port empty, so IsValid is false and sends return B_BAD_VALUE.
    if (target == nullptr || target->Looper() == nullptr)
        return;
    fPort = target->Looper()->Port();
    if (target != target->Looper())
        fHandler = const_cast<BHandler*>(target);
}

bool BMessenger::IsValid() const
{
    auto port = fPort.lock();
    return port != nullptr && port->IsOpen();
}

status_t BMessenger::SendMessage(const BMessage& message) const
{
    auto port = fPort.lock();
    if (port == nullptr)
        return B_BAD_VALUE;
    return port->Post(message, fHandler);
}

status_t BMessenger::SendMessage(uint32 what) const
{
    return SendMessage(BMessage(what));
}
