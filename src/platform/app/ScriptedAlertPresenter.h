// A presenter for tests: records every alert it is asked to show and answers from a
// queue of chosen indices, else from a rule (default: button 0). It can hold alerts
// open until released, to test what happens while a worker waits in an alert.
// Thread-safe: workers present, the test thread scripts and inspects.
#pragma once

#include "Alert.h"
#include "AlertPresenter.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct RecordedAlert {
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
    std::vector<char> shortcuts; // one per button, 0 for none
    int32 defaultButton = -1;    // the button Enter presses
    alert_type type = B_EMPTY_ALERT;
    button_width width = B_WIDTH_AS_USUAL;
    int32 answer = -1;    // what the presenter returned
    bool stopped = false; // closed by a stop request
};

class ScriptedAlertPresenter : public AlertPresenter
{
public:
    using Rule = std::function<int32(const BAlert&)>;

    // Queued answers are used first, one per alert, in order.
    void QueueAnswer(int32 index);
    // Answers alerts once the queue is empty.
    void SetRule(Rule rule);

    // While holding, alerts wait in Present until Release (or a stop request).
    void SetHolding(bool holding);
    // Lets every alert waiting now go on with its answer.
    void Release();
    // Blocks until at least count alerts have been shown (entered Present); false when
    // the timeout (microseconds) passed first.
    bool WaitForAlerts(int32 count, bigtime_t timeout = 10000000);
    // How many alerts wait in Present now.
    int32 CountWaiting() const;

    std::vector<RecordedAlert> Alerts() const;
    int32 CountAlerts() const;
    // The last alert recorded; a default record when none.
    RecordedAlert LastAlert() const;
    void Clear();

    int32 Present(const BAlert& alert, StopContext* stop) override;

private:
    mutable std::mutex fLock;
    std::condition_variable fChanged;
    std::deque<int32> fQueue;
    Rule fRule;
    bool fHolding = false;
    uint64 fReleaseGeneration = 0;
    int32 fShown = 0;
    int32 fWaiting = 0;
    std::vector<RecordedAlert> fAlerts;
};
