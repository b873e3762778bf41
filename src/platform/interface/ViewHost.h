// ViewHost: what a view asks of the window it is attached to: the window's frame on the
// screen, its toolkit window, and to forget the view when the view goes. BWindow is the
// host; views reach their window through this alone. Main thread.
#pragma once

#include "Rect.h"

class BView;
class Fl_Double_Window;

class ViewHost
{
public:
    virtual ~ViewHost() = default;
    virtual BRect Frame() const = 0;
    virtual Fl_Double_Window* FlWindow() const = 0;
    virtual void ForgetView(BView* view) = 0;
};
