/*
 * Answers alerts without waiting. One mutex covers the rule and the printing, so a rule must not
 * call into this presenter itself.
 */
#include "ConsoleAlertPresenter.h"

#include "StopContext.h"

ConsoleAlertPresenter::ConsoleAlertPresenter(FILE* stream) : fStream(stream) {}

void ConsoleAlertPresenter::SetRule(Rule rule)
{
    std::lock_guard<std::mutex> lock(fLock);
    fRule = std::move(rule);
}

int32 ConsoleAlertPresenter::Present(const BAlert& alert, StopContext* stop)
{
    std::lock_guard<std::mutex> lock(fLock);
    // An already stopped worker gets -1 with nothing printed.
    if (stop != nullptr && stop->IsStopRequested())
        return -1;
    int32 answer = fRule ? fRule(alert) : 0;
    alert.Print(fStream, answer);
    return answer;
}
