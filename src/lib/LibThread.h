// LibThread: a worker-thread base. Go runs Action on a named thread and, when Action
// returns, sends 'LThC' ("name", "status") to the messenger given to Go. Kill stops the
// worker at once but safely: the worker's stop context is marked, the child process it
// waits on is killed and an alert it is blocked in is dismissed; the worker leaves Action
// at its next checkpoint without sending 'LThC', and Kill returns when it has ended.
// Go, Kill, Status, Suspend, Resume and PrintToStream may be called from any thread but
// the worker's own; Action runs on the worker thread.
#pragma once

#include "Messenger.h"
#include "StopContext.h"
#include "SupportDefs.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

constexpr uint32 kThreadChangeMessage = FourCC("LThC");

// Scheduling states as Status reports them; any other value means no such thread.
enum thread_state {
    B_THREAD_RUNNING = 1,
    B_THREAD_READY = 2,
    B_THREAD_RECEIVING = 3,
    B_THREAD_ASLEEP = 4,
    B_THREAD_SUSPENDED = 5,
    B_THREAD_WAITING = 6,
};

constexpr int32 B_NORMAL_PRIORITY = 10;

class LibThread
{
public:
    LibThread();
    // Deletes the messenger, then kills the worker.
    virtual ~LibThread();
    LibThread(const LibThread&) = delete;
    LibThread& operator=(const LibThread&) = delete;

    // The work; the base does nothing and returns 0.
    virtual int32 Action();
    virtual void Suspend();
    virtual void Resume();
    virtual void Kill();
    // Takes ownership of the messenger (may be null), starts the thread and returns at
    // once. A worker still running from an earlier Go is killed first.
    virtual status_t Go(const char* name, BMessenger* messenger, int32 priority);
    virtual void PrintToStream() const;

    static int32 StaticAction(void* object);
    // Runs Action and reports its end; the worker thread's body.
    int32 StartAction();

    int32 Status() const;
    status_t SetPriority(int32 priority);
    const char* ThreadName() const { return fName.c_str(); }

protected:
    // The worker's stop context, for blocking operations of subclasses.
    StopContext& Stop() { return fStop; }
    // Sends a message through the messenger given to Go; B_NO_INIT without one.
    status_t SendToMessenger(const BMessage& message) const;
    bool HasMessenger() const { return fMessenger != nullptr; }

private:
    void Join();

    std::thread fThread;
    std::unique_ptr<BMessenger> fMessenger;
    std::string fName;
    StopContext fStop;
    std::atomic<bool> fAlive{false};
    std::atomic<bool> fSuspended{false};
    std::atomic<int32> fPriority{B_NORMAL_PRIORITY};
    std::mutex fLock;
};
