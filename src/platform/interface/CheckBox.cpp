/*
 * Wraps a toolkit check button in a BControl, keeping the widget's tick and the control's value in
 * step: SetValue moves both from code, and Toggled follows a click and then posts the message.
 */
#include "CheckBox.h"

#include <FL/Fl_Check_Button.H>

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
                     uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags, new Fl_Check_Button(0, 0, 1, 1))
{
    Widget()->copy_label(Label());
    Widget()->callback(Toggled, this);
    SetFont(be_plain_font);
    SetFontSize(12);
}

void BCheckBox::SetValue(int32 value)
{
    // Any nonzero value counts as on, so Value() only ever reads B_CONTROL_ON or B_CONTROL_OFF.
    static_cast<Fl_Check_Button*>(Widget())->value(value != B_CONTROL_OFF ? 1 : 0);
    BControl::SetValue(value != B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
}

void BCheckBox::Toggled(Fl_Widget* widget, void* data)
{
    auto* box = static_cast<BCheckBox*>(data);
    box->BControl::SetValue(static_cast<Fl_Check_Button*>(widget)->value() ? B_CONTROL_ON
                                                                           : B_CONTROL_OFF);
    box->Invoke();
}
