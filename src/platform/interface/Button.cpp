#include "Button.h"

#include "Window.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/fl_draw.H>

namespace
{

// A button that draws a heavier frame while it is the default one.
class ButtonWidget : public Fl_Button
{
public:
    ButtonWidget() : Fl_Button(0, 0, 1, 1) {}
    void draw() override
    {
        Fl_Button::draw();
        if (fDefault) {
            fl_color(active_r() ? FL_BLACK : FL_DARK3);
            fl_rect(x(), y(), w(), h());
        }
    }
    bool fDefault = false;
};

} // namespace

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
                 uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags, new ButtonWidget)
{
    Widget()->copy_label(Label());
    Widget()->callback(Clicked, this);
    SetFont(be_plain_font);
    SetFontSize(12);
}

BButton::~BButton()
{
    Fl::remove_timeout(Release, this);
}

void BButton::Clicked(Fl_Widget*, void* data)
{
    auto* button = static_cast<BButton*>(data);
    if (button->fHeld)
        return;
    // The press's message is handled later; the second click of a double-click must
    // not meet the label it is about to get.
    button->Hold();
    button->Invoke();
}

void BButton::LabelChanged()
{
    BControl::LabelChanged();
    if (Window() != nullptr)
        Hold();
}

void BButton::Hold()
{
    fHeld = true;
    Fl::remove_timeout(Release, this);
    Fl::add_timeout(kLabelHold, Release, this);
}

void BButton::Release(void* data)
{
    static_cast<BButton*>(data)->fHeld = false;
}

void BButton::MakeDefault(bool isDefault)
{
    fDefault = isDefault;
    auto* widget = static_cast<ButtonWidget*>(Widget());
    widget->fDefault = isDefault;
    widget->shortcut(isDefault ? FL_Enter : 0);
    if (Window() != nullptr)
        Window()->SetDefaultButton(isDefault ? this : nullptr);
    Invalidate();
}
