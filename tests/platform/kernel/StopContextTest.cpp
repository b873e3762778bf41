/*
 * Tests StopContext against a real child that waits in a process group of its own. After SetChild
 * registers the child, waitpid sees Suspend, Resume and RequestStop as a stop, a continue and a
 * SIGKILL, and a stop requested before registration kills the child as soon as it is registered.
 * The last test checks that a stop releases a thread blocked at Checkpoint in a suspended context
 * by throwing WorkerStopped.
 */
#include "StopContext.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

// A child process in a process group of its own that waits for signals.
pid_t StartWaitingChild()
{
    pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        // The child only ends through a signal; pause returns after each caught one.
        for (;;)
            pause();
    }
    if (child > 0)
        setpgid(child, child); // either side may come first
    return child;
}

} // namespace

TEST(StopContext, SuspendResumeAndStopReachTheChildGroup)
{
    pid_t child = StartWaitingChild();
    ASSERT_GT(child, 0);
    StopContext context;
    context.SetChild(child);
    EXPECT_TRUE(context.IsWaiting());

    context.Suspend();
    EXPECT_TRUE(context.IsSuspended());
    int status = 0;
    // WUNTRACED makes waitpid report the stop, not only the death.
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    EXPECT_TRUE(WIFSTOPPED(status));

    context.Resume();
    EXPECT_FALSE(context.IsSuspended());
    // WCONTINUED makes waitpid report the SIGCONT.
    ASSERT_EQ(waitpid(child, &status, WCONTINUED), child);
    EXPECT_TRUE(WIFCONTINUED(status));

    context.RequestStop();
    context.RequestStop(); // idempotent
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_TRUE(context.IsStopRequested());
}

TEST(StopContext, AChildRegisteredAfterTheStopIsKilledAtOnce)
{
    StopContext context;
    context.RequestStop();
    pid_t child = StartWaitingChild();
    ASSERT_GT(child, 0);
    context.SetChild(child);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    // After ClearChild and Reset, the context has neither a stop request nor a child.
    context.ClearChild();
    context.Reset();
    EXPECT_FALSE(context.IsStopRequested());
    EXPECT_FALSE(context.IsWaiting());
}

TEST(StopContext, AStopReleasesASuspendedWorkerAtItsCheckpoint)
{
    StopContext context;
    // The context is suspended with no child, so the worker's checkpoint blocks until the stop.
    context.Suspend();
    bool stopped = false;
    std::thread worker([&] {
        StopContext::SetCurrent(&context);
        try {
            StopContext::Checkpoint();
        } catch (const WorkerStopped&) {
            stopped = true;
        }
        StopContext::SetCurrent(nullptr);
    });
    context.RequestStop();
    worker.join();
    EXPECT_TRUE(stopped);
    // Outside a worker a checkpoint is nothing.
    EXPECT_EQ(StopContext::Current(), nullptr);
    EXPECT_NO_THROW(StopContext::Checkpoint());
}
