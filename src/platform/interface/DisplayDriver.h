// DisplayDriver: what the kit needs from the display system besides the toolkit itself:
// opening the display, the densities the desktop asks for, the screen's depth and the
// window manager's hints. Each display system has its driver in a folder of its own below
// this one, which defines MakeDisplayDriver; the build links exactly one. Main thread.
#pragma once

#include "SupportDefs.h"

#include <memory>

class Fl_Window;

class DisplayDriver
{
public:
    virtual ~DisplayDriver() = default;

    // Opens the display the environment names and hands it to the toolkit; false when
    // there is none. Later calls return the first answer.
    virtual bool Open() = 0;
    virtual bool IsOpen() const = 0;
    // The dots per inch the desktop's settings ask for; 0 when they say nothing.
    virtual float SettingsDpi() const = 0;
    // The main screen's width in pixels and in millimetres; false when either is unknown.
    virtual bool ScreenWidth(int& pixels, int& millimetres) const = 0;
    // Bits per pixel of the display's pixels; 0 when unknown.
    virtual int Depth() const = 0;
    // Tells the window manager which of its functions a shown window offers, from the
    // window's B_NOT_RESIZABLE, B_NOT_MINIMIZABLE, B_NOT_ZOOMABLE and B_NOT_CLOSABLE flags.
    virtual void SetWindowFunctions(Fl_Window* window, uint32 flags) = 0;

    // The program's driver, made on first use.
    static DisplayDriver& Default();
};

// The driver of the display system the program was built for.
std::unique_ptr<DisplayDriver> MakeDisplayDriver();
