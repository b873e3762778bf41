#include "Alert.h"

#include "AlertPresenter.h"
#include "StopContext.h"

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
               const char* button2, button_width width, alert_type type)
    : fTitle(title != nullptr ? title : ""), fText(text != nullptr ? text : ""), fWidth(width),
      fType(type)
{
    for (const char* label : {button0, button1, button2}) {
        if (label == nullptr)
            break;
        fButtons.emplace_back(label);
    }
}

BAlert::~BAlert() = default;

const std::string& BAlert::ButtonLabel(int32 index) const
{
    static const std::string kNone;
    if (index < 0 || index >= CountButtons())
        return kNone;
    return fButtons[index];
}

void BAlert::SetShortcut(int32 index, char key)
{
    if (index >= 0 && index < kMaxButtons)
        fShortcuts[index] = key;
}

char BAlert::Shortcut(int32 index) const
{
    if (index < 0 || index >= CountButtons())
        return 0;
    return fShortcuts[index];
}

int32 BAlert::Go()
{
    StopContext::Checkpoint();
    int32 answer = GetAlertPresenter()->Present(*this, StopContext::Current());
    // A stop that closed the alert, or came while it was answered, ends the worker here.
    StopContext::Checkpoint();
    if (answer < 0 || answer >= CountButtons())
        return -1;
    return answer;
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
    return "unknown";
}
