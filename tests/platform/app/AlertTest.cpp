/*
 * Tests BAlert and its presenters. An alert keeps the button labels up to the first null and
 * shortcuts only for existing buttons. Go hands the alert to the presenter installed by
 * ScopedAlertPresenter. A ScriptedAlertPresenter records each alert and answers from its queue
 * first, then from its rule, then with button 0. An answer outside the buttons becomes -1. Without
 * a presenter the alert is printed to stderr. On a worker thread with a current StopContext, a
 * stop requested before or during Go throws WorkerStopped.
 */
#include "Alert.h"
#include "AlertPresenter.h"
#include "ScriptedAlertPresenter.h"
#include "StopContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(Alert, TakesButtonsUpToTheFirstMissingLabel)
{
    BAlert one("T", "text", "OK");
    EXPECT_EQ(one.CountButtons(), 1);
    // The null second label ends the list, so C is dropped.
    BAlert gap("T", "text", "A", nullptr, "C");
    EXPECT_EQ(gap.CountButtons(), 1);
    BAlert three("T", "text", "A", "B", "C", B_WIDTH_FROM_WIDEST, B_STOP_ALERT);
    EXPECT_EQ(three.CountButtons(), 3);
    EXPECT_EQ(three.ButtonLabel(2), "C");
    // Out-of-range indexes give an empty label rather than failing.
    EXPECT_EQ(three.ButtonLabel(3), "");
    EXPECT_EQ(three.ButtonLabel(-1), "");
    EXPECT_EQ(three.ButtonWidth(), B_WIDTH_FROM_WIDEST);
    EXPECT_EQ(three.Type(), B_STOP_ALERT);
}

TEST(Alert, ShortcutsBelongToExistingButtonsOnly)
{
    BAlert alert("", "text", "Don't Replace", "Replace");
    alert.SetShortcut(0, 'd');
    alert.SetShortcut(1, 'r');
    // Index 5 has no button, so its shortcut is ignored and reads back as 0.
    alert.SetShortcut(5, 'x');
    EXPECT_EQ(alert.Shortcut(0), 'd');
    EXPECT_EQ(alert.Shortcut(1), 'r');
    EXPECT_EQ(alert.Shortcut(2), 0);
    EXPECT_EQ(alert.Shortcut(5), 0);
}

TEST(Alert, GoRecordsTheAlertAndReturnsTheScriptedAnswer)
{
    ScriptedAlertPresenter presenter;
    ScopedAlertPresenter scope(&presenter);
    presenter.QueueAnswer(1);
    presenter.QueueAnswer(2);

    BAlert alert("Title", "Line one\nLine two", "A", "B", "C", B_WIDTH_FROM_LABEL, B_WARNING_ALERT);
    alert.SetShortcut(1, 'b');
    EXPECT_EQ(alert.Go(), 1);
    EXPECT_EQ(alert.Go(), 2);
    EXPECT_EQ(alert.Go(), 0); // queue empty, no rule: the first button

    ASSERT_EQ(presenter.CountAlerts(), 3);
    RecordedAlert first = presenter.Alerts()[0];
    EXPECT_EQ(first.title, "Title");
    EXPECT_EQ(first.text, "Line one\nLine two");
    EXPECT_EQ(first.buttons, (std::vector<std::string>{"A", "B", "C"}));
    // Each button gets one slot, with 0 where no shortcut was set.
    EXPECT_EQ(first.shortcuts, (std::vector<char>{0, 'b', 0}));
    EXPECT_EQ(first.type, B_WARNING_ALERT);
    EXPECT_EQ(first.width, B_WIDTH_FROM_LABEL);
    EXPECT_EQ(first.answer, 1);
    EXPECT_FALSE(first.stopped);
}

TEST(Alert, RuleAnswersAfterTheQueueRunsOut)
{
    ScriptedAlertPresenter presenter;
    ScopedAlertPresenter scope(&presenter);
    presenter.QueueAnswer(0);
    // Once the queued 0 is used, the rule picks the last button for every later call.
    presenter.SetRule([](const BAlert& alert) { return alert.CountButtons() - 1; });
    BAlert alert("", "text", "Abort", "Continue");
    EXPECT_EQ(alert.Go(), 0);
    EXPECT_EQ(alert.Go(), 1);
    EXPECT_EQ(alert.Go(), 1);
}

TEST(Alert, AnswerOutOfRangeIsNoButton)
{
    ScriptedAlertPresenter presenter;
    ScopedAlertPresenter scope(&presenter);
    presenter.QueueAnswer(2);
    presenter.QueueAnswer(-7);
    BAlert alert("", "text", "A", "B");
    // Both 2 (with two buttons) and -7 are outside 0..1, so each call gives -1.
    EXPECT_EQ(alert.Go(), -1);
    EXPECT_EQ(alert.Go(), -1);
}

TEST(Alert, ScopedPresenterRestoresThePreviousOne)
{
    ScriptedAlertPresenter outer, inner;
    ScopedAlertPresenter outerScope(&outer);
    {
        ScopedAlertPresenter innerScope(&inner);
        EXPECT_EQ(GetAlertPresenter(), &inner);
    }
    EXPECT_EQ(GetAlertPresenter(), &outer);
}

TEST(Alert, WithoutAPresenterTheAlertIsPrintedAndAnsweredWithTheFirstButton)
{
    // Installing null removes any presenter for this scope.
    ScopedAlertPresenter none(nullptr);
    EXPECT_EQ(GetAlertPresenter(), nullptr);
    testing::internal::CaptureStderr();
    int32 answer = BAlert("Title", "Nobody is there.", "First", "Second", nullptr, B_WIDTH_AS_USUAL,
                          B_WARNING_ALERT)
                       .Go();
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(printed, "[warning alert] Title\nNobody is there.\nButtons: [First] [Second]\n"
                       "Answer: First\n");
}

TEST(Alert, StoppedWorkerThrowsBeforeShowing)
{
    ScriptedAlertPresenter presenter;
    ScopedAlertPresenter scope(&presenter);
    StopContext context;
    // The stop is requested before the worker starts, so Go throws before the presenter records
    // anything.
    context.RequestStop();
    bool threw = false;
    std::thread worker([&] {
        // The current context is set per thread and cleared before the thread ends.
        StopContext::SetCurrent(&context);
        try {
            BAlert("", "never shown", "OK").Go();
        } catch (const WorkerStopped&) {
            threw = true;
        }
        StopContext::SetCurrent(nullptr);
    });
    worker.join();
    EXPECT_TRUE(threw);
    EXPECT_EQ(presenter.CountAlerts(), 0);
}

TEST(Alert, StopWhileWaitingClosesTheAlertAndThrows)
{
    ScriptedAlertPresenter presenter;
    ScopedAlertPresenter scope(&presenter);
    // While holding, the presenter keeps each alert waiting without answering.
    presenter.SetHolding(true);
    StopContext context;
    std::atomic<bool> threw{false};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        StopContext::SetCurrent(&context);
        try {
            BAlert("", "waiting", "Cancel", "Replace").Go();
            returned = true;
        } catch (const WorkerStopped&) {
            threw = true;
        }
        StopContext::SetCurrent(nullptr);
    });
    // Waiting for the alert to arrive first makes sure the stop hits an alert already on show.
    ASSERT_TRUE(presenter.WaitForAlerts(1));
    context.RequestStop();
    worker.join(); // the presenter is still holding: only the stop can end the wait
    EXPECT_TRUE(threw);
    EXPECT_FALSE(returned);
    RecordedAlert record = presenter.LastAlert();
    EXPECT_TRUE(record.stopped);
    // The stopped alert is recorded with no answer.
    EXPECT_EQ(record.answer, -1);
    EXPECT_EQ(record.text, "waiting");
}

TEST(Alert, ReleaseLetsHeldAlertsAnswer)
{
    ScriptedAlertPresenter presenter;
    ScopedAlertPresenter scope(&presenter);
    presenter.SetHolding(true);
    presenter.QueueAnswer(1);
    // -2 is not a possible answer, so it shows Go has not returned yet.
    std::atomic<int32> answer{-2};
    std::thread worker([&] { answer = BAlert("", "held", "No", "Yes").Go(); });
    ASSERT_TRUE(presenter.WaitForAlerts(1));
    EXPECT_EQ(presenter.CountWaiting(), 1);
    EXPECT_EQ(answer.load(), -2);
    presenter.Release();
    worker.join();
    EXPECT_EQ(answer.load(), 1);
    EXPECT_EQ(presenter.CountWaiting(), 0);
}

TEST(Alert, AlertsOutsideAWorkerIgnoreStops)
{
    ScriptedAlertPresenter presenter;
    ScopedAlertPresenter scope(&presenter);
    StopContext context;
    // This context is never made current on this thread, so its stop does not affect Go.
    context.RequestStop(); // not the current thread's context
    EXPECT_EQ(BAlert("", "text", "OK").Go(), 0);
}

TEST(Alert, TypeNamesAreDistinct)
{
    EXPECT_STREQ(BAlert::TypeName(B_EMPTY_ALERT), "empty");
    EXPECT_STREQ(BAlert::TypeName(B_INFO_ALERT), "info");
    EXPECT_STREQ(BAlert::TypeName(B_IDEA_ALERT), "idea");
    EXPECT_STREQ(BAlert::TypeName(B_WARNING_ALERT), "warning");
    EXPECT_STREQ(BAlert::TypeName(B_STOP_ALERT), "stop");
}
