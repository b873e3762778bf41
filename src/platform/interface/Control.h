// BControl: a view that carries a label, a value, an enabled state and a message it
// posts when invoked. The message goes to the target messenger when one is set, else to
// the control's window (its MessageReceived). Main thread, like every view.
#pragma once

#include "Messenger.h"
#include "View.h"

#include <memory>
#include <string>

enum : int32 {
    B_CONTROL_OFF = 0,
    B_CONTROL_ON = 1,
};

class BControl : public BView
{
public:
    // Takes the message (may be null) and the widget (null: a plain view).
    BControl(BRect frame, const char* name, const char* label, BMessage* message,
             uint32 resizingMode, uint32 flags, Fl_Widget* widget = nullptr);
    ~BControl() override;

    void SetLabel(const char* label);
    const char* Label() const { return fLabel.c_str(); }
    virtual void SetValue(int32 value);
    int32 Value() const { return fValue; }
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const { return fEnabled; }

    // Takes the message (null: the control sends nothing).
    void SetMessage(BMessage* message);
    BMessage* Message() const { return fMessage.get(); }
    uint32 Command() const { return fMessage != nullptr ? fMessage->what : 0; }
    void SetTarget(const BMessenger& target)
    {
        fTarget = target;
        fHasTarget = true;
    }

    // Posts a copy of the message (or of the given one) with "when" and "source" added.
    virtual status_t Invoke(BMessage* message = nullptr);

protected:
    // A change of the label reaches the widget here.
    virtual void LabelChanged();

private:
    std::string fLabel;
    int32 fValue = B_CONTROL_OFF;
    bool fEnabled = true;
    std::unique_ptr<BMessage> fMessage;
    BMessenger fTarget;
    bool fHasTarget = false;
};
