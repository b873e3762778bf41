// Driving windows with toolkit events as a user would: pointer clicks at window pixels,
// keys and the close box, all through the toolkit's own event handling (so modal
// dialogs, focus and grabs decide who gets them). Main thread, for test programs that
// link the toolkit glue.
#pragma once

#include "GuiPump.h"
#include "View.h"
#include "Window.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

namespace guitest
{

// Presses and releases the left button at (x, y) in the window's pixels. clicks 1
// makes it the second click of a double-click.
inline void ClickAt(Fl_Window* window, int x, int y, int state = 0, int clicks = 0)
{
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_x_root = window->x() + x;
    Fl::e_y_root = window->y() + y;
    Fl::e_keysym = FL_Button + 1;
    Fl::e_clicks = clicks;
    Fl::e_is_click = 1;
    Fl::e_state = state | FL_BUTTON1;
    Fl::handle(FL_PUSH, window);
    Fl::e_state = state;
    Fl::handle(FL_RELEASE, window);
    Fl::e_clicks = 0;
}

// Clicks the middle of a view (or dx, dy pixels from its top-left corner).
inline void ClickView(BView* view, int dx = -1, int dy = -1, int state = 0, int clicks = 0)
{
    Fl_Widget* widget = view->Widget();
    Fl_Window* window = widget->window();
    int x = widget->x() + (dx < 0 ? widget->w() / 2 : dx);
    int y = widget->y() + (dy < 0 ? widget->h() / 2 : dy);
    ClickAt(window, x, y, state, clicks);
}

// Types one key: key is a toolkit key code ('a', FL_Tab, FL_Enter...), text what it types.
inline void PressKey(Fl_Window* window, int key, const char* text = "", int state = 0)
{
    static char buffer[8];
    int length = 0;
    while (text[length] != '\0' && length < 7) {
        buffer[length] = text[length];
        length++;
    }
    buffer[length] = '\0';
    Fl::e_keysym = key;
    Fl::e_original_keysym = key;
    Fl::e_state = state;
    Fl::e_text = buffer;
    Fl::e_length = length;
    Fl::handle(FL_KEYDOWN, window);
    Fl::handle(FL_KEYUP, window);
    Fl::e_state = 0;
    Fl::e_length = 0;
}

inline void PressKey(BWindow* window, int key, const char* text = "", int state = 0)
{
    PressKey(window->FlWindow(), key, text, state);
}

// The close box, as the window manager reports it.
inline void CloseBox(BWindow* window)
{
    Fl::handle(FL_CLOSE, window->FlWindow());
}

} // namespace guitest
