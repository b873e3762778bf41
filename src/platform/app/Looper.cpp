/*
 * Implements a looper over a shared LooperPort. Posters append under the port's mutex and then
 * wake both a condition-variable waiter and the optional wake hook. The owner swaps the whole
 * queue out and hands each message to its handler. Handlers are tracked as raw pointers, and a
 * looper and its handlers clear each other's links when either is destroyed.
 */
#include "Looper.h"

#include <algorithm>
#include <chrono>

status_t LooperPort::Post(BMessage message, BHandler* target)
{
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (!fOpen)
            return B_BAD_VALUE;
        fQueue.push_back(Entry{std::move(message), target});
        hook = fWakeHook;
    }
    fCondition.notify_all();
    // The hook runs after the lock is released, so a hook that posts again does not deadlock on
    // the port's mutex.
    if (hook)
        hook();
    return B_OK;
}

std::deque<LooperPort::Entry> LooperPort::TakeAll()
{
    std::lock_guard<std::mutex> lock(fLock);
    std::deque<Entry> taken;
    taken.swap(fQueue);
    return taken;
}

bool LooperPort::Wait(bigtime_t timeout)
{
    std::unique_lock<std::mutex> lock(fLock);
    // Also wakes on close, so a waiter is not left blocked after the looper goes.
    auto ready = [this] { return !fQueue.empty() || !fOpen; };
    if (timeout < 0)
        fCondition.wait(lock, ready);
    else
        fCondition.wait_for(lock, std::chrono::microseconds(timeout), ready);
    // False after a timeout, or after a close with nothing queued.
    return !fQueue.empty();
}

void LooperPort::Close()
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        fOpen = false;
        // Messages still queued at close are dropped and never dispatched.
        fQueue.clear();
        fWakeHook = nullptr;
    }
    fCondition.notify_all();
}

bool LooperPort::IsOpen() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fOpen;
}

void LooperPort::SetWakeHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(fLock);
    fWakeHook = std::move(hook);
}

BLooper::BLooper(const char* name) : BHandler(name), fPort(std::make_shared<LooperPort>())
{
    // A looper is its own looper; ~BHandler uses this to skip removing it from itself.
    BHandler::fLooper = this;
}

BLooper::~BLooper()
{
    fPort->Close();
    // Handlers that outlive the looper then skip calling back into it from their destructor.
    for (BHandler* handler : fHandlers)
        handler->fLooper = nullptr;
}

status_t BLooper::PostMessage(const BMessage& message, BHandler* handler)
{
    return fPort->Post(message, handler);
}

status_t BLooper::PostMessage(uint32 what, BHandler* handler)
{
    return fPort->Post(BMessage(what), handler);
}

int32 BLooper::DispatchPending()
{
    int32 count = 0;
    // Messages posted while dispatching are handled in the same call, after these.
    for (;;) {
        std::deque<LooperPort::Entry> entries = fPort->TakeAll();
        if (entries.empty())
            return count;
        for (auto& entry : entries) {
            DispatchMessage(&entry.message, entry.target);
            count++;
        }
    }
}

int32 BLooper::WaitAndDispatch(bigtime_t timeout)
{
    fPort->Wait(timeout);
    return DispatchPending();
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
    BHandler* target = handler != nullptr ? handler : this;
    // A message for a handler that was not added to this looper is dropped silently.
    if (target != this && std::find(fHandlers.begin(), fHandlers.end(), target) == fHandlers.end())
        return;
    target->MessageReceived(message);
}

bool BLooper::QuitRequested()
{
    return true;
}

void BLooper::AddHandler(BHandler* handler)
{
    if (handler == nullptr || handler == this)
        return;
    // Adding the same handler twice keeps one entry.
    if (std::find(fHandlers.begin(), fHandlers.end(), handler) == fHandlers.end())
        fHandlers.push_back(handler);
    handler->fLooper = this;
}

void BLooper::RemoveHandler(BHandler* handler)
{
    fHandlers.erase(std::remove(fHandlers.begin(), fHandlers.end(), handler), fHandlers.end());
    if (handler != nullptr && handler != this)
        handler->fLooper = nullptr;
}

bool BLooper::Lock()
{
    fLock.lock();
    return true;
}

void BLooper::Unlock()
{
    fLock.unlock();
}

void BLooper::SetWakeHook(std::function<void()> hook)
{
    fPort->SetWakeHook(std::move(hook));
}

// A handler leaves its looper here, where both are known.
BHandler::~BHandler()
{
    if (fLooper != nullptr && fLooper != this)
        fLooper->RemoveHandler(this);
}
