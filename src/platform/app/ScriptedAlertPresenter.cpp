/*
 * Present records each alert and takes its answer from the queue or else the rule. While holding
 * is on, it then blocks on fChanged. The scripting methods change the shared state under fLock and
 * notify the same condition variable.
 */
#include "ScriptedAlertPresenter.h"

#include "StopContext.h"

#include <chrono>

void ScriptedAlertPresenter::QueueAnswer(int32 index)
{
    std::lock_guard<std::mutex> lock(fLock);
    fQueue.push_back(index);
}

void ScriptedAlertPresenter::SetRule(Rule rule)
{
    std::lock_guard<std::mutex> lock(fLock);
    fRule = std::move(rule);
}

void ScriptedAlertPresenter::SetHolding(bool holding)
{
    std::lock_guard<std::mutex> lock(fLock);
    fHolding = holding;
    // Turning holding off also bumps the generation, which releases alerts already waiting.
    if (!holding)
        fReleaseGeneration++;
    fChanged.notify_all();
}

void ScriptedAlertPresenter::Release()
{
    std::lock_guard<std::mutex> lock(fLock);
    // Each waiter compares against the generation it saw on entry, so only alerts waiting now are
    // freed; later ones wait for the next Release.
    fReleaseGeneration++;
    fChanged.notify_all();
}

bool ScriptedAlertPresenter::WaitForAlerts(int32 count, bigtime_t timeout)
{
    std::unique_lock<std::mutex> lock(fLock);
    // This counts alerts that entered Present, not finished ones; Clear resets the count.
    return fChanged.wait_for(lock, std::chrono::microseconds(timeout),
                             [&] { return fShown >= count; });
}

int32 ScriptedAlertPresenter::CountWaiting() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fWaiting;
}

std::vector<RecordedAlert> ScriptedAlertPresenter::Alerts() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fAlerts;
}

int32 ScriptedAlertPresenter::CountAlerts() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return static_cast<int32>(fAlerts.size());
}

RecordedAlert ScriptedAlertPresenter::LastAlert() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fAlerts.empty() ? RecordedAlert() : fAlerts.back();
}

void ScriptedAlertPresenter::Clear()
{
    // The rule, the holding state and the waiting count are kept.
    std::lock_guard<std::mutex> lock(fLock);
    fAlerts.clear();
    fQueue.clear();
    fShown = 0;
}

int32 ScriptedAlertPresenter::Present(const BAlert& alert, StopContext* stop)
{
    RecordedAlert record;
    record.title = alert.Title();
    record.text = alert.Text();
    for (int32 i = 0; i < alert.CountButtons(); i++) {
        record.buttons.push_back(alert.ButtonLabel(i));
        record.shortcuts.push_back(alert.Shortcut(i));
    }
    record.defaultButton = alert.DefaultButton();
    record.type = alert.Type();
    record.width = alert.ButtonWidth();

    // The rule runs outside the lock so that it may inspect this presenter.
    Rule rule;
    int32 answer = 0;
    bool fromQueue = false;
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (!fQueue.empty()) {
            answer = fQueue.front();
            fQueue.pop_front();
            fromQueue = true;
        } else {
            // The rule is copied so it can be called after the lock is dropped. With neither a
            // queued answer nor a rule, the answer is 0.
            rule = fRule;
        }
    }
    if (!fromQueue && rule)
        answer = rule(alert);

    bool stopped = false;
    if (stop != nullptr) {
        // The waker takes fLock before notifying, so a stop cannot slip between the predicate
        // check and the wait and be missed.
        stop->SetWaker([this] {
            std::lock_guard<std::mutex> lock(fLock);
            fChanged.notify_all();
        });
    }
    {
        std::unique_lock<std::mutex> lock(fLock);
        fShown++;
        fWaiting++;
        fChanged.notify_all();
        uint64 generation = fReleaseGeneration;
        fChanged.wait(lock, [&] {
            return (stop != nullptr && stop->IsStopRequested()) || !fHolding ||
                   fReleaseGeneration != generation;
        });
        fWaiting--;
        stopped = stop != nullptr && stop->IsStopRequested();
        // A stopped alert answers -1 whatever was chosen. The record is appended only after the
        // wait, so for held alerts CountAlerts lags behind fShown.
        if (stopped)
            answer = -1;
        record.answer = answer;
        record.stopped = stopped;
        fAlerts.push_back(record);
        fChanged.notify_all();
    }
    if (stop != nullptr)
        stop->ClearWaker();
    return answer;
}
