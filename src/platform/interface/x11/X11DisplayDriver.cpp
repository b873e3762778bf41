/*
 * Connects the toolkit to the X server named by the environment and answers the desktop's
 * questions over that one connection. Open makes the connection once, and every later query reads
 * the toolkit's shared fl_display, so each query returns 0 or false until a display is open. The
 * density comes from the Xft.dpi line of the server's resource text. Window functions are written
 * as a _MOTIF_WM_HINTS property, and only on a window that is shown.
 */
#include "X11DisplayDriver.h"

#include "InterfaceDefs.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdlib>
#include <cstring>

std::unique_ptr<DisplayDriver> MakeDisplayDriver()
{
    return std::make_unique<X11DisplayDriver>();
}

bool X11DisplayDriver::Open()
{
    // A second call never retries; it returns whatever IsOpen reports now.
    if (fTried)
        return IsOpen();
    fTried = true;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    // From here on, fl_display is the connection that IsOpen and the queries use.
    fl_open_display(display);
    return true;
}

bool X11DisplayDriver::IsOpen() const
{
    return fl_display != nullptr;
}

float X11DisplayDriver::DpiFromResources(const char* resources)
{
    if (resources == nullptr)
        return 0;
    const char* at = resources;
    while ((at = std::strstr(at, "Xft.dpi:")) != nullptr) {
        // Only a match at the start of a line counts, so a key such as Foo.Xft.dpi: is skipped.
        if (at == resources || at[-1] == '\n') {
            char* end = nullptr;
            // 8 is the length of "Xft.dpi:", and strtof skips leading blanks, so "Xft.dpi:\t96"
            // gives 96.
            float dpi = std::strtof(at + 8, &end);
            // An unreadable or non-positive value falls through, and the search goes on past it.
            if (end != at + 8 && dpi > 0)
                return dpi;
        }
        at += 8;
    }
    return 0;
}

float X11DisplayDriver::SettingsDpi() const
{
    if (!IsOpen())
        return 0;
    return DpiFromResources(XResourceManagerString(fl_display));
}

bool X11DisplayDriver::ScreenWidth(int& pixels, int& millimetres) const
{
    if (!IsOpen())
        return false;
    int screen = DefaultScreen(fl_display);
    pixels = DisplayWidth(fl_display, screen);
    millimetres = DisplayWidthMM(fl_display, screen);
    // Both must be positive for a density to be derived from them.
    return pixels > 0 && millimetres > 0;
}

int X11DisplayDriver::Depth() const
{
    return fl_visual != nullptr ? fl_visual->depth : 0;
}

void X11DisplayDriver::SetWindowFunctions(Fl_Window* window, uint32 flags)
{
    if (!IsOpen() || !window->shown())
        return;
    enum : unsigned long {
        kFunctionsGiven = 1,
        kResize = 2,
        kMove = 4,
        kMinimize = 8,
        kMaximize = 16,
        kClose = 32,
    };
    // Only the word marking functions as given and the functions word are set, and moving is
    // always allowed.
    unsigned long hints[5] = {kFunctionsGiven, kMove, 0, 0, 0};
    // Each B_NOT_ flag withholds one function: B_NOT_RESIZABLE with B_NOT_ZOOMABLE gives functions
    // 4+8+32 = 44.
    if (!(flags & B_NOT_RESIZABLE))
        hints[1] |= kResize;
    if (!(flags & B_NOT_MINIMIZABLE))
        hints[1] |= kMinimize;
    if (!(flags & B_NOT_ZOOMABLE))
        hints[1] |= kMaximize;
    if (!(flags & B_NOT_CLOSABLE))
        hints[1] |= kClose;
    Atom atom = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(fl_display, fl_xid(window), atom, atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
    XFlush(fl_display);
}
