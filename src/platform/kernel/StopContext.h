// Stopping a worker thread at once, safely. A worker runs with a StopContext made
// current for its thread; LibThread::Kill calls RequestStop from another thread, which
// marks the context, terminates the child process group the worker is waiting on and
// wakes whatever the worker is blocked in (an alert, a prompt). The worker leaves its
// work at the next checkpoint by the WorkerStopped exception, which unwinds it cleanly;
// every blocking platform call (running a tool, showing an alert, sending a message)
// is such a checkpoint.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <sys/types.h>

// Thrown on a stopped worker's thread at a checkpoint; caught only by the thread entry.
struct WorkerStopped {
};

class StopContext
{
public:
    StopContext() = default;
    StopContext(const StopContext&) = delete;
    StopContext& operator=(const StopContext&) = delete;

    // Any thread: marks the context stopped, kills the registered child process group
    // and runs the registered waker. Idempotent.
    void RequestStop();
    bool IsStopRequested() const { return fStopped.load(); }
    // Clears the mark before a new run on the same context.
    void Reset();

    // Any thread: holds the worker at its next checkpoint (and stops its child process)
    // until Resume; a stop request releases a held worker.
    void Suspend();
    void Resume();
    bool IsSuspended() const { return fSuspended.load(); }
    // Whether the worker is blocked in a registered wait (a child process or an alert).
    bool IsWaiting() const;

    // Worker thread: registers the process group of a child it waits for; when a stop
    // was already requested the group is killed at once.
    void SetChild(pid_t group);
    void ClearChild();

    // Worker thread: registers a callback that wakes the worker from a blocking wait
    // (called from the stopping thread, once); cleared when the wait ends.
    void SetWaker(std::function<void()> waker);
    void ClearWaker();

    // The calling thread's context, or null outside a worker.
    static StopContext* Current();
    static void SetCurrent(StopContext* context);
    // Throws WorkerStopped when the calling thread's context was stopped.
    static void Checkpoint();

private:
    // Worker thread: blocks while suspended; returns when resumed or stopped.
    void WaitWhileSuspended();

    std::atomic<bool> fStopped{false};
    std::atomic<bool> fSuspended{false};
    mutable std::mutex fLock;
    std::condition_variable fResumed;
    pid_t fChildGroup = 0;
    std::function<void()> fWaker;
};
