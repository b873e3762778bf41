/*
 * Cancels one worker. A stop flag is turned into WorkerStopped by checkpoints, the child process
 * group is killed and a waker unblocks a wait. The current context is kept per thread.
 */
#include "StopContext.h"

#include <signal.h>

namespace {
thread_local StopContext* sCurrent = nullptr;
}

void StopContext::RequestStop()
{
    std::function<void()> waker;
    pid_t group = 0;
    {
        std::lock_guard<std::mutex> lock(fLock);
        // Only the first request acts; later ones return at once.
        if (fStopped.exchange(true))
            return;
        group = fChildGroup;
        waker = fWaker;
    }
    // The kill and the waker run outside the lock, so a waker may call back into this context.
    if (group > 0)
        kill(-group, SIGKILL);
    if (waker)
        waker();
}

void StopContext::Reset()
{
    std::lock_guard<std::mutex> lock(fLock);
    fStopped.store(false);
    fChildGroup = 0;
    fWaker = nullptr;
}

void StopContext::SetChild(pid_t group)
{
    std::lock_guard<std::mutex> lock(fLock);
    fChildGroup = group;
    // A child registered after the stop is killed at once.
    if (fStopped.load() && group > 0)
        kill(-group, SIGKILL);
}

void StopContext::ClearChild()
{
    std::lock_guard<std::mutex> lock(fLock);
    fChildGroup = 0;
}

void StopContext::SetWaker(std::function<void()> waker)
{
    bool stopped = false;
    {
        std::lock_guard<std::mutex> lock(fLock);
        fWaker = waker;
        stopped = fStopped.load();
    }
    if (stopped && waker)
        waker();
}

void StopContext::ClearWaker()
{
    std::lock_guard<std::mutex> lock(fLock);
    fWaker = nullptr;
}

StopContext* StopContext::Current() { return sCurrent; }

void StopContext::SetCurrent(StopContext* context) { sCurrent = context; }

void StopContext::Checkpoint()
{
    if (sCurrent != nullptr && sCurrent->IsStopRequested())
        throw WorkerStopped();
}
