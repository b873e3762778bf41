/*
 * Implements the handshake between a worker thread and the thread that stops or suspends it. The
 * stop and suspend flags, the registered child process group and the waker are shared under one
 * mutex. The worker registers what it blocks in and clears it afterwards, while RequestStop,
 * Suspend and Resume act on whatever is registered at that moment. A thread-local pointer holds
 * each thread's current context, which Checkpoint consults.
 */
#include "StopContext.h"

#include "SystemCalls.h"

namespace
{
thread_local StopContext* sCurrent = nullptr;
}

void StopContext::RequestStop()
{
    std::function<void()> waker;
    pid_t group = 0;
    {
        std::lock_guard<std::mutex> lock(fLock);
        // The exchange under the lock lets only the first caller through, so the group is killed
        // and the waker run at most once.
        if (fStopped.exchange(true))
            return;
        group = fChildGroup;
        waker = fWaker;
    }
    fResumed.notify_all();
    if (group > 0)
        SystemCalls::SignalGroup(group, SIGKILL);
    if (waker)
        waker();
}

void StopContext::Suspend()
{
    std::lock_guard<std::mutex> lock(fLock);
    fSuspended.store(true);
    if (fChildGroup > 0)
        SystemCalls::SignalGroup(fChildGroup, SIGSTOP);
}

void StopContext::Resume()
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        fSuspended.store(false);
        if (fChildGroup > 0)
            SystemCalls::SignalGroup(fChildGroup, SIGCONT);
    }
    fResumed.notify_all();
}

bool StopContext::IsWaiting() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fChildGroup > 0 || fWaker != nullptr;
}

void StopContext::WaitWhileSuspended()
{
    std::unique_lock<std::mutex> lock(fLock);
    fResumed.wait(lock, [this] { return !fSuspended.load() || fStopped.load(); });
}

void StopContext::Reset()
{
    std::lock_guard<std::mutex> lock(fLock);
    fStopped.store(false);
    fSuspended.store(false);
    fChildGroup = 0;
    fWaker = nullptr;
}

void StopContext::SetChild(pid_t group)
{
    std::lock_guard<std::mutex> lock(fLock);
    fChildGroup = group;
    // A group registered after the stop request is killed here, which covers a stop arriving
    // between starting the child and registering it.
    if (fStopped.load() && group > 0)
        SystemCalls::SignalGroup(group, SIGKILL);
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

StopContext* StopContext::Current()
{
    return sCurrent;
}

void StopContext::SetCurrent(StopContext* context)
{
    sCurrent = context;
}

void StopContext::Checkpoint()
{
    if (sCurrent == nullptr)
        return;
    if (sCurrent->IsSuspended())
        sCurrent->WaitWhileSuspended();
    if (sCurrent->IsStopRequested())
        throw WorkerStopped();
}
