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
    if (stop != nullptr && stop->IsStopRequested())
        return -1;
    int32 answer = fRule ? fRule(alert) : 0;
    std::fprintf(fStream, "[%s alert]%s%s\n", BAlert::TypeName(alert.Type()),
                 alert.Title().empty() ? "" : " ", alert.Title().c_str());
    std::fprintf(fStream, "%s\n", alert.Text().c_str());
    std::fprintf(fStream, "Buttons:");
    for (int32 i = 0; i < alert.CountButtons(); i++)
        std::fprintf(fStream, " [%s]", alert.ButtonLabel(i).c_str());
    std::fprintf(fStream, "\n");
    if (answer >= 0 && answer < alert.CountButtons())
        std::fprintf(fStream, "Answer: %s\n", alert.ButtonLabel(answer).c_str());
    else
        std::fprintf(fStream, "Answer: none\n");
    std::fflush(fStream);
    return answer;
}
