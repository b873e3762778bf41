/*
 * Runs a subclass's Action on a std::thread and tracks its state in atomics that any thread may
 * read. Go kills any earlier worker, stores the messenger, name and priority under fLock, resets
 * the stop context and starts the thread through StaticAction. StartAction installs the stop
 * context for the worker, runs Action and reports the end. Kill asks for a stop and joins; called
 * from the worker itself, it only asks.
 */
#include "LibThread.h"

#include "ThreadName.h"

#include <cstdio>
#include <exception>

LibThread::LibThread() = default;

LibThread::~LibThread()
{
    fMessenger.reset();
    Kill();
}

int32 LibThread::Action()
{
    return 0;
}

void LibThread::Suspend()
{
    if (fAlive.load()) {
        fSuspended.store(true);
        fStop.Suspend();
    }
}

void LibThread::Resume()
{
    fSuspended.store(false);
    fStop.Resume();
}

void LibThread::Kill()
{
    if (fThread.joinable() && fThread.get_id() == std::this_thread::get_id()) {
        // A worker cannot wait for itself; it leaves at its next checkpoint.
        fStop.RequestStop();
        return;
    }
    // Only a live worker is asked to stop, but Join runs either way, so a worker that has already
    // ended is still joined.
    if (fAlive.load())
        fStop.RequestStop();
    Join();
}

void LibThread::Join()
{
    // The lock keeps Join from touching fThread while Go replaces it.
    std::lock_guard<std::mutex> lock(fLock);
    if (fThread.joinable())
        fThread.join();
}

status_t LibThread::Go(const char* name, BMessenger* messenger, int32 priority)
{
    // Kill comes before the lock because Join takes the same non-recursive mutex; locking first
    // would deadlock.
    Kill();
    std::lock_guard<std::mutex> lock(fLock);
    fMessenger.reset(messenger);
    fName = name != nullptr ? name : "";
    fPriority.store(priority);
    // Clears the earlier run's stop request, which would otherwise end the new worker at its first
    // checkpoint.
    fStop.Reset();
    fSuspended.store(false);
    // Set before the thread starts, so Status and Kill see a worker at once; a failed start clears
    // it again.
    fAlive.store(true);
    try {
        // std::thread throws std::system_error when the thread cannot be created.
        fThread = std::thread([this] { StaticAction(this); });
    } catch (const std::system_error&) {
        fAlive.store(false);
        return B_NO_MEMORY;
    }
    SetThreadName(fThread, fName);
    return B_OK;
}

int32 LibThread::StaticAction(void* object)
{
    return static_cast<LibThread*>(object)->StartAction();
}

int32 LibThread::StartAction()
{
    StopContext::SetCurrent(&fStop);
    int32 result = -1;
    bool stopped = false;
    try {
        // A stop requested between Go and the thread's start ends it here without running Action.
        StopContext::Checkpoint();
        result = Action();
    } catch (const WorkerStopped&) {
        stopped = true;
    } catch (const std::exception& error) {
        // A fault inside the work ends it as a failure instead of ending the process.
        fprintf(stderr, "LibThread %s: %s\n", fName.c_str(), error.what());
        result = -1;
    }
    // No 'LThC' after a stop, even when Action finished before it saw the request.
    if (!stopped && !fStop.IsStopRequested() && fMessenger != nullptr) {
        BMessage message(kThreadChangeMessage);
        message.AddString("name", fName.c_str());
        message.AddInt32("status", result);
        fMessenger->SendMessage(message);
    }
    StopContext::SetCurrent(nullptr);
    // Cleared last, after the message is sent; from here Status answers 0.
    fAlive.store(false);
    return result;
}

int32 LibThread::Status() const
{
    if (!fAlive.load())
        return 0;
    if (fSuspended.load())
        return B_THREAD_SUSPENDED;
    // Suspension is checked first, so a suspended worker that is waiting reports Suspended.
    if (fStop.IsWaiting())
        return B_THREAD_WAITING;
    return B_THREAD_RUNNING;
}

status_t LibThread::SetPriority(int32 priority)
{
    if (!fAlive.load())
        return B_BAD_THREAD_ID;
    // Priorities are advisory on this platform; the value is kept for reporting.
    fPriority.store(priority);
    return B_OK;
}

void LibThread::PrintToStream() const
{
    static const char* const kNames[] = {"Running", "Ready",     "Receiving",
                                         "Asleep",  "Suspended", "Waiting"};
    int32 state = Status();
    // Status values 1 to 6 index the table at state - 1; B_THREAD_SUSPENDED (5) prints kNames[4],
    // "Suspended", and 0 (no worker) prints "Unknown".
    if (state >= 1 && state <= 6)
        fprintf(stderr, "%s\n", kNames[state - 1]);
    else
        fprintf(stderr, "Unknown\n");
}

status_t LibThread::SendToMessenger(const BMessage& message) const
{
    if (fMessenger == nullptr)
        return B_NO_INIT;
    return fMessenger->SendMessage(message);
}
