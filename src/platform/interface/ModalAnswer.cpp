/*
 * Finish, IsDone, Answer and WaitForAnswer share one lock. Finish keeps only the first answer and
 * wakes every blocked waiter. RunModal either nests the event loop or posts open and blocks. If a
 * stop context is given, its waker answers -1 and posts close.
 */
#include "ModalAnswer.h"

#include "MainThread.h"
#include "StopContext.h"

void ModalAnswer::Finish(int32 value)
{
    std::lock_guard<std::mutex> guard(fLock);
    if (fDone)
        return;
    fDone = true;
    fAnswer = value;
    fAnswered.notify_all();
}

bool ModalAnswer::IsDone()
{
    std::lock_guard<std::mutex> guard(fLock);
    return fDone;
}

int32 ModalAnswer::Answer()
{
    std::lock_guard<std::mutex> guard(fLock);
    return fAnswer;
}

void ModalAnswer::WaitForAnswer()
{
    std::unique_lock<std::mutex> guard(fLock);
    fAnswered.wait(guard, [this] { return fDone; });
}

int32 RunModal(const std::shared_ptr<ModalAnswer>& answer, std::function<void()> open,
               std::function<void()> close, StopContext* stop)
{
    if (stop != nullptr) {
        stop->SetWaker([answer, close] {
            answer->Finish(-1);
            MainThread::Post(close);
        });
    }
    if (MainThread::IsMainThread()) {
        open();
        // The nested loop ends as soon as any answer arrives; close then runs right here.
        MainThread::RunUntil([&] { return answer->IsDone(); });
        close();
    } else {
        MainThread::Post(open);
        // On this path RunModal never calls close itself.
        answer->WaitForAnswer();
    }
    if (stop != nullptr)
        stop->ClearWaker();
    return answer->Answer();
}
