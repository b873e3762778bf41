/*
 * Keeps a control's label, value, enabled state and owned message, passes label and enabled
 * changes on to its toolkit widget, and on Invoke sends a stamped copy of the message to the
 * target or the window.
 */
#include "Control.h"

#include "Window.h"

#include <FL/Fl_Widget.H>

#include <chrono>

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
                   uint32 resizingMode, uint32 flags, Fl_Widget* widget)
    : BView(frame, name, resizingMode, flags, widget), fLabel(label != nullptr ? label : ""),
      fMessage(message)
{
}

BControl::~BControl() = default;

void BControl::SetLabel(const char* label)
{
    fLabel = label != nullptr ? label : "";
    LabelChanged();
    Invalidate();
}

void BControl::LabelChanged()
{
    Widget()->copy_label(fLabel.c_str());
}

void BControl::SetValue(int32 value)
{
    fValue = value;
    Invalidate();
}

void BControl::SetEnabled(bool enabled)
{
    fEnabled = enabled;
    if (enabled)
        Widget()->activate();
    else
        Widget()->deactivate();
    Invalidate();
}

void BControl::SetMessage(BMessage* message)
{
    fMessage.reset(message);
}

status_t BControl::Invoke(BMessage* message)
{
    // A message passed in is only read, never taken; the stored one is copied, so repeated Invokes
    // never pile extra "when" and "source" fields onto it.
    const BMessage* source = message != nullptr ? message : fMessage.get();
    if (source == nullptr)
        return B_BAD_VALUE;
    BMessage copy(*source);
    copy.AddInt64("when", std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count());
    copy.AddString("source", Name());
    // A set target always wins; without one, a control not yet in a window returns B_BAD_VALUE and
    // nothing is posted.
    if (fHasTarget)
        return fTarget.SendMessage(copy);
    if (Window() == nullptr)
        return B_BAD_VALUE;
    return Window()->PostMessage(copy);
}
