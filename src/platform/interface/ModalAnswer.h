// ModalAnswer: the answer slot of a dialog shown on the main thread for a caller that may
// be any thread, and RunModal, which shows such a dialog and waits for its answer.
#pragma once

#include "SupportDefs.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class StopContext;

class ModalAnswer
{
public:
    virtual ~ModalAnswer() = default;

    // Any thread: the first answer wins.
    void Finish(int32 value);
    bool IsDone();
    // The answer given, -1 until then.
    int32 Answer();
    // Blocks until an answer is given.
    void WaitForAnswer();

protected:
    // Guards the answer and whatever a subclass keeps beside it.
    std::mutex fLock;

private:
    std::condition_variable fAnswered;
    bool fDone = false;
    int32 fAnswer = -1;
};

// Runs open on the main thread and waits for the answer: on the main thread by running
// the loop, elsewhere by blocking while the main thread keeps drawing. A stop request on
// stop (may be null) answers -1 at once. close runs on the main thread once the answer
// is in (also after a stop). Returns the answer.
int32 RunModal(const std::shared_ptr<ModalAnswer>& answer, std::function<void()> open,
               std::function<void()> close, StopContext* stop);
