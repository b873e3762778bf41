/*
 * Stores an alert's contents and runs it through the installed presenter, falling back to printing
 * on standard error. Stop checkpoints on both sides of the wait turn a stop into WorkerStopped.
 */
#include "Alert.h"

#include "AlertPresenter.h"
#include "StopContext.h"

#include <mutex>

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
               const char* button2, button_width width, alert_type type)
    : fTitle(title != nullptr ? title : ""), fText(text != nullptr ? text : ""), fWidth(width),
      fType(type)
{
    // Labels after the first null are ignored: ("OK", null, "Cancel") gives one button.
    for (const char* label : {button0, button1, button2}) {
        if (label == nullptr)
            break;
        fButtons.emplace_back(label);
    }
}

BAlert::~BAlert() = default;

const std::string& BAlert::ButtonLabel(int32 index) const
{
    // A static, so the returned reference stays valid.
    static const std::string kNone;
    if (index < 0 || index >= CountButtons())
        return kNone;
    return fButtons[index];
}

void BAlert::SetShortcut(int32 index, char key)
{
    // Bounded by kMaxButtons rather than by the button count, so a shortcut can be stored for a
    // slot with no button; Shortcut reads only existing buttons.
    if (index >= 0 && index < kMaxButtons)
        fShortcuts[index] = key;
}

char BAlert::Shortcut(int32 index) const
{
    if (index < 0 || index >= CountButtons())
        return 0;
    return fShortcuts[index];
}

void BAlert::SetDefaultButton(int32 index)
{
    if (index >= 0 && index < CountButtons())
        fDefault = index;
}

int32 BAlert::DefaultButton() const
{
    // With three buttons and no default set this gives 2; with no buttons it gives -1.
    return fDefault >= 0 ? fDefault : CountButtons() - 1;
}

int32 BAlert::Go()
{
    // Throws before anything is shown when the stop was already requested.
    StopContext::Checkpoint();
    StopContext* stop = StopContext::Current();
    int32 answer = -1;
    if (AlertPresenter* presenter = GetAlertPresenter()) {
        answer = presenter->Present(*this, stop);
    } else if (stop == nullptr || !stop->IsStopRequested()) {
        // Nobody to ask: said on standard error, whole and one alert at a time.
        static std::mutex sPrinting;
        std::lock_guard<std::mutex> lock(sPrinting);
        answer = 0;
        Print(stderr, answer);
    }
    // A stop that closed the alert, or came while it was answered, ends the worker here.
    StopContext::Checkpoint();
    // A stop with no presenter leaves answer at -1 and the checkpoint above throws; an answer of 0
    // with zero buttons comes back as -1.
    if (answer < 0 || answer >= CountButtons())
        return -1;
    return answer;
}

void BAlert::Print(FILE* stream, int32 answer) const
{
    std::fprintf(stream, "[%s alert]%s%s\n", TypeName(fType), fTitle.empty() ? "" : " ",
                 fTitle.c_str());
    std::fprintf(stream, "%s\n", fText.c_str());
    std::fprintf(stream, "Buttons:");
    for (const std::string& label : fButtons)
        std::fprintf(stream, " [%s]", label.c_str());
    std::fprintf(stream, "\n");
    if (answer >= 0 && answer < CountButtons())
        std::fprintf(stream, "Answer: %s\n", fButtons[answer].c_str());
    else
        std::fprintf(stream, "Answer: none\n");
    std::fflush(stream);
}

const char* BAlert::TypeName(alert_type type)
{
    switch (type) {
    case B_EMPTY_ALERT:
        return "empty";
    case B_INFO_ALERT:
        return "info";
    case B_IDEA_ALERT:
        return "idea";
    case B_WARNING_ALERT:
        return "warning";
    case B_STOP_ALERT:
        return "stop";
    }
    // Reached for a value outside the enumerators.
    return "unknown";
}
