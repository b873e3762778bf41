// BAlert: a toolkit-neutral modal alert (title, text, up to three buttons, button width
// mode, kind, keyboard shortcuts). Go asks the process's alert presenter (AlertPresenter.h)
// to show it and waits for the answer, so the same code runs under the GUI, unattended
// and in tests. Any thread may build and run an alert; one thread at a time per object.
#pragma once

#include "SupportDefs.h"

#include <cstdio>
#include <string>
#include <vector>

enum button_width {
    B_WIDTH_AS_USUAL,
    B_WIDTH_FROM_WIDEST,
    B_WIDTH_FROM_LABEL,
};

enum alert_type {
    B_EMPTY_ALERT,
    B_INFO_ALERT,
    B_IDEA_ALERT,
    B_WARNING_ALERT,
    B_STOP_ALERT,
};

class BAlert
{
public:
    static constexpr int32 kMaxButtons = 3;

    // Buttons are taken up to the first null label, at most three. The last button is
    // the default one (Enter) unless SetDefaultButton names another.
    BAlert(const char* title, const char* text, const char* button0, const char* button1 = nullptr,
           const char* button2 = nullptr, button_width width = B_WIDTH_AS_USUAL,
           alert_type type = B_INFO_ALERT);
    virtual ~BAlert();
    BAlert(const BAlert&) = default;
    BAlert& operator=(const BAlert&) = default;

    const std::string& Title() const { return fTitle; }
    const std::string& Text() const { return fText; }
    void SetText(const char* text) { fText = text != nullptr ? text : ""; }
    int32 CountButtons() const { return static_cast<int32>(fButtons.size()); }
    // The label of a button; empty for an index out of range.
    const std::string& ButtonLabel(int32 index) const;
    button_width ButtonWidth() const { return fWidth; }
    alert_type Type() const { return fType; }

    // The key that presses a button (0: none). Letters match either case when shown.
    void SetShortcut(int32 index, char key);
    char Shortcut(int32 index) const;
    // The button Enter presses; an index out of range leaves the last one.
    void SetDefaultButton(int32 index);
    int32 DefaultButton() const;

    // Shows the alert and blocks the calling thread until a button is chosen; returns
    // its index, or -1 when the alert could not ask anyone. Without an installed presenter
    // the alert is printed on standard error and answered with the first button. A worker
    // checkpoint: when the calling thread's StopContext is stopped before or while the alert is
    // shown, the alert closes as dismissed and WorkerStopped is thrown.
    int32 Go();

    // Writes the alert as a terminal shows it: kind and title, the whole text, the
    // buttons, and the answer taken (the button's label, or "none" for one out of range).
    void Print(FILE* stream, int32 answer) const;

    // A name for the kind, for diagnostics: "empty", "info", "idea", "warning", "stop".
    static const char* TypeName(alert_type type);

private:
    std::string fTitle;
    std::string fText;
    std::vector<std::string> fButtons;
    char fShortcuts[kMaxButtons] = {0, 0, 0};
    int32 fDefault = -1;
    button_width fWidth;
    alert_type fType;
};
