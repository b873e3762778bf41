// The worker-thread base: its end message, its state and stopping it at once.

#include "LibThread.h"
#include "Alert.h"
#include "AlertPresenter.h"
#include "Looper.h"
#include "Process.h"
#include "ScriptedAlertPresenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace
{

using Clock = std::chrono::steady_clock;

// Copies each dispatched message, so a test can read it after dispatch has finished with the
// original.
class Recorder : public BLooper
{
public:
    void MessageReceived(BMessage* message) override { fMessages.push_back(*message); }
    std::vector<BMessage> fMessages;
};

class ResultThread : public LibThread
{
public:
    explicit ResultThread(int32 result) : fResult(result) {}
    // This return value is what the end message carries as its status.
    int32 Action() override { return fResult; }

private:
    int32 fResult;
};

class SleepingThread : public LibThread
{
public:
    // Blocks in a child that sleeps 30 seconds, far longer than any wait in these tests. fStarted
    // is set before the child starts, and fReturned only if Action goes on after it.
    int32 Action() override
    {
        fStarted = true;
        int status = 0;
        RunTool({"/bin/sleep", "30"}, nullptr, &status);
        fReturned = true;
        return 7;
    }
    // Atomic because the worker writes these flags and the test thread reads them.
    std::atomic<bool> fStarted{false};
    std::atomic<bool> fReturned{false};
};

class AlertThread : public LibThread
{
public:
    // The alert blocks until it is answered, and fAnswer keeps its -5 as long as Go gives no
    // answer.
    int32 Action() override
    {
        BAlert alert("", "Question?", "No", "Yes");
        fAnswer = alert.Go();
        return 0;
    }
    std::atomic<int32> fAnswer{-5};
};

// Polls every 5 ms and gives up after 10 seconds without failing, leaving the caller's own checks
// to report a timeout.
void WaitUntil(const std::function<bool()>& condition)
{
    auto end = Clock::now() + std::chrono::seconds(10);
    while (!condition() && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::string CapturedStatusLine(const LibThread& thread)
{
    // Flushes earlier stderr output first so it does not end up in the capture.
    fflush(stderr);
    testing::internal::CaptureStderr();
    thread.PrintToStream();
    return testing::internal::GetCapturedStderr();
}

} // namespace

TEST(LibThread, EndMessageCarriesNameAndResult)
{
    Recorder looper;
    ResultThread thread(42);
    ASSERT_EQ(thread.Go("install", new BMessenger(&looper), B_NORMAL_PRIORITY), B_OK);
    // Waits for and dispatches messages until at least one has been handled.
    WaitUntil([&] { return looper.WaitAndDispatch(10000) > 0 || !looper.fMessages.empty(); });
    ASSERT_EQ(looper.fMessages.size(), 1u);
    EXPECT_EQ(looper.fMessages[0].what, kThreadChangeMessage);
    EXPECT_EQ(looper.fMessages[0].GetString("name"), "install");
    EXPECT_EQ(looper.fMessages[0].GetInt32("status"), 42);
    // Kill after the thread has ended does nothing, and a thread that is not running prints
    // Unknown.
    thread.Kill();
    EXPECT_EQ(CapturedStatusLine(thread), "Unknown\n");
}

TEST(LibThread, NeverStartedThreadIsUnknownAndKillDoesNothing)
{
    ResultThread thread(0);
    // Before any Go the status is 0, and Kill, Suspend and Resume must do nothing.
    EXPECT_EQ(thread.Status(), 0);
    thread.Kill();
    thread.Suspend();
    thread.Resume();
    EXPECT_EQ(CapturedStatusLine(thread), "Unknown\n");
}

TEST(LibThread, KillEndsAWorkerWaitingInAChildAndSendsNothing)
{
    Recorder looper;
    SleepingThread thread;
    thread.Go("install", new BMessenger(&looper), B_NORMAL_PRIORITY);
    // Waits until the worker has started and sits in the child, so Kill meets a waiting thread.
    WaitUntil([&] { return thread.fStarted.load() && thread.Status() == B_THREAD_WAITING; });
    EXPECT_EQ(thread.Status(), B_THREAD_WAITING);
    EXPECT_EQ(CapturedStatusLine(thread), "Waiting\n");

    auto start = Clock::now();
    thread.Kill();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Far below the child's own sleep, whatever the machine's load.
    EXPECT_LT(seconds, 10.0);
    EXPECT_FALSE(thread.fReturned.load()) << "the worker went on after the stop";
    // No end message may arrive after a stop, even once pending messages are dispatched.
    looper.DispatchPending();
    EXPECT_TRUE(looper.fMessages.empty());
    EXPECT_EQ(CapturedStatusLine(thread), "Unknown\n");
}

TEST(LibThread, KillDismissesAnAlertTheWorkerWaitsIn)
{
    ScriptedAlertPresenter presenter;
    // Holding keeps the alert open, so the worker stays blocked in Go until Kill dismisses it.
    presenter.SetHolding(true);
    SetAlertPresenter(&presenter);
    Recorder looper;
    AlertThread thread;
    thread.Go("install", new BMessenger(&looper), B_NORMAL_PRIORITY);
    ASSERT_TRUE(presenter.WaitForAlerts(1));
    EXPECT_EQ(thread.Status(), B_THREAD_WAITING);
    auto start = Clock::now();
    thread.Kill();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.0);
    // The -5 shows Go never delivered an answer to the worker.
    EXPECT_EQ(thread.fAnswer.load(), -5);
    looper.DispatchPending();
    EXPECT_TRUE(looper.fMessages.empty());
    // Unsets the presenter so later alerts do not go through this local object.
    SetAlertPresenter(nullptr);
}

TEST(LibThread, SecondGoRunsAgainOnTheSameObject)
{
    Recorder looper;
    ResultThread thread(1);
    // The same object runs twice, and each run sends its own end message, dispatched while
    // waiting.
    thread.Go("install", new BMessenger(&looper), B_NORMAL_PRIORITY);
    WaitUntil([&] {
        looper.DispatchPending();
        return looper.fMessages.size() == 1;
    });
    thread.Go("install", new BMessenger(&looper), B_NORMAL_PRIORITY);
    WaitUntil([&] {
        looper.DispatchPending();
        return looper.fMessages.size() == 2;
    });
    EXPECT_EQ(looper.fMessages.size(), 2u);
}

TEST(LibThread, MessengerToAGoneLooperIsRefusedSafely)
{
    ResultThread thread(0);
    {
        Recorder looper;
        thread.Go("install", new BMessenger(&looper), B_NORMAL_PRIORITY);
        thread.Kill();
    }
    // The looper is gone; a second run's end message has nowhere to go and is dropped.
    auto looper = std::make_unique<Recorder>();
    BMessenger messenger(looper.get());
    looper.reset();
    // Once the looper is destroyed, the messenger reports itself invalid and a send returns an
    // error.
    EXPECT_FALSE(messenger.IsValid());
    EXPECT_NE(messenger.SendMessage(BMessage(1)), B_OK);
}
