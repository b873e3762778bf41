// BLooper: a handler with an ordered message queue. Any thread may post; the looper's
// owner drains the queue with DispatchPending on the thread that owns it (the GUI's main
// thread, through the wake hook it installs, or a test directly). The queue outlives the
// looper through the port shared with messengers, so a message posted to a looper that
// is gone is refused instead of crashing.
#pragma once

#include "Handler.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class BLooper;

// The shared queue behind a looper and the messengers aimed at it. Thread-safe.
class LooperPort
{
public:
    struct Entry {
        BMessage message;
        BHandler* target; // null: the looper's preferred handler (itself)
    };

    status_t Post(BMessage message, BHandler* target);
    // Takes every queued entry, in order; empty when none.
    std::deque<Entry> TakeAll();
    // Blocks until an entry is queued, the port closes or the timeout (microseconds,
    // negative = forever) passes; true when entries are waiting.
    bool Wait(bigtime_t timeout);
    void Close();
    bool IsOpen() const;
    void SetWakeHook(std::function<void()> hook);

private:
    mutable std::mutex fLock;
    std::condition_variable fCondition;
    std::deque<Entry> fQueue;
    bool fOpen = true;
    std::function<void()> fWakeHook;
};

class BLooper : public BHandler
{
public:
    explicit BLooper(const char* name = nullptr);
    ~BLooper() override;

    // Any thread: queues a copy of the message for the handler (null: this looper).
    status_t PostMessage(const BMessage& message, BHandler* handler = nullptr);
    status_t PostMessage(uint32 what, BHandler* handler = nullptr);

    // Owner thread: dispatches every queued message in order; returns how many.
    int32 DispatchPending();
    // Owner thread: waits up to timeout (microseconds, negative = forever) for a message,
    // then dispatches what is queued; returns how many were dispatched.
    int32 WaitAndDispatch(bigtime_t timeout);

    // Hands one message to its handler; override to route messages before handlers.
    virtual void DispatchMessage(BMessage* message, BHandler* handler);
    // Whether the looper agrees to quit; the default agrees.
    virtual bool QuitRequested();

    void AddHandler(BHandler* handler);
    void RemoveHandler(BHandler* handler);

    // The looper's lock, recursive, for callers that change its state from another thread.
    bool Lock();
    void Unlock();

    // Called (from the posting thread) after each post; the GUI uses it to wake the main
    // thread. Set before other threads post.
    void SetWakeHook(std::function<void()> hook);

    std::shared_ptr<LooperPort> Port() const { return fPort; }

private:
    std::shared_ptr<LooperPort> fPort;
    std::vector<BHandler*> fHandlers;
    std::recursive_mutex fLock;
};
