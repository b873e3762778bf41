// Helpers for GUI tests: finding dialogs and buttons on screen and pressing them.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

#include <cstring>
#include <functional>
#include <string>

namespace guitest
{

// The shown window whose label is the title, or null.
inline Fl_Window* FindWindow(const std::string& title)
{
    for (Fl_Window* window = Fl::first_window(); window != nullptr;
         window = Fl::next_window(window)) {
        if (window->shown() && window->label() != nullptr && title == window->label())
            return window;
    }
    return nullptr;
}

// The button with the label inside the window, or null.
inline Fl_Button* FindButton(Fl_Window* window, const std::string& label)
{
    for (int i = 0; window != nullptr && i < window->children(); i++) {
        Fl_Button* button = dynamic_cast<Fl_Button*>(window->child(i));
        if (button != nullptr && button->label() != nullptr && label == button->label())
            return button;
    }
    return nullptr;
}

// Calls the action on the main thread every tick until it returns true.
class Repeat
{
public:
    explicit Repeat(std::function<bool()> action) : fAction(std::move(action))
    {
        Fl::add_timeout(0.02, Tick, this);
    }
    ~Repeat() { Fl::remove_timeout(Tick, this); }

private:
    static void Tick(void* data)
    {
        Repeat* self = static_cast<Repeat*>(data);
        if (!self->fAction())
            Fl::repeat_timeout(0.02, Tick, data);
    }
    std::function<bool()> fAction;
};

// Sends a typed key to the window as the toolkit would.
inline int TypeKey(Fl_Window* window, char key)
{
    static char text[2];
    text[0] = key;
    text[1] = '\0';
    Fl::e_text = text;
    Fl::e_length = 1;
    Fl::e_keysym = static_cast<unsigned char>(key);
    return window->handle(FL_KEYBOARD);
}

} // namespace guitest
