// What the window manager is told about a shown window: its class, the functions it
// offers (minimize, maximize, resize, close) and whether its size may change. For GUI
// test programs; main thread. Include it after every other header: the X11 headers
// define short names (None, Success...) that other headers use.
#pragma once

#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <string>
#include <utility>

namespace guitest
{

enum : unsigned long {
    kWmResize = 2,
    kWmMove = 4,
    kWmMinimize = 8,
    kWmMaximize = 16,
    kWmClose = 32,
};

// Whether the X server shows the window now (mapped, and its parents with it).
inline bool IsShownOnScreen(Fl_Window* window)
{
    XWindowAttributes attributes;
    return window->shown() && XGetWindowAttributes(fl_display, fl_xid(window), &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

// The window's offered functions, or ~0 when it states none (the manager's defaults).
inline unsigned long WindowFunctions(Fl_Window* window)
{
    Atom atom = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long functions = ~0ul;
    if (XGetWindowProperty(fl_display, fl_xid(window), atom, 0, 5, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && count >= 2) {
        auto* hints = reinterpret_cast<unsigned long*>(data);
        if (hints[0] & 1)
            functions = hints[1];
    }
    if (data != nullptr)
        XFree(data);
    return functions;
}

inline std::string WindowClass(Fl_Window* window)
{
    XClassHint hint{};
    std::string name;
    if (XGetClassHint(fl_display, fl_xid(window), &hint) != 0) {
        if (hint.res_class != nullptr)
            name = hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return name;
}

// The size of the window's icon (_NET_WM_ICON: width, height, pixels...), 0 x 0 when none.
inline std::pair<unsigned long, unsigned long> WindowIconSize(Fl_Window* window)
{
    Atom atom = XInternAtom(fl_display, "_NET_WM_ICON", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::pair<unsigned long, unsigned long> size{0, 0};
    if (XGetWindowProperty(fl_display, fl_xid(window), atom, 0, 2, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && count >= 2) {
        auto* values = reinterpret_cast<unsigned long*>(data);
        size = {values[0], values[1]};
    }
    if (data != nullptr)
        XFree(data);
    return size;
}

// Whether the manager may change the window's size.
inline bool WindowSizeMayChange(Fl_Window* window)
{
    XSizeHints hints{};
    long supplied = 0;
    if (XGetWMNormalHints(fl_display, fl_xid(window), &hints, &supplied) == 0)
        return true;
    if (!(hints.flags & PMinSize) || !(hints.flags & PMaxSize))
        return true;
    return hints.min_width != hints.max_width || hints.min_height != hints.max_height;
}

// The smallest size the manager may give the window (0 x 0 when it is not said).
inline std::pair<int, int> WindowMinimumSize(Fl_Window* window)
{
    XSizeHints hints{};
    long supplied = 0;
    if (XGetWMNormalHints(fl_display, fl_xid(window), &hints, &supplied) == 0 ||
        !(hints.flags & PMinSize))
        return {0, 0};
    return {hints.min_width, hints.min_height};
}

// The window the window is transient for (WM_TRANSIENT_FOR), 0 when none.
inline unsigned long TransientFor(Fl_Window* window)
{
    ::Window owner = 0;
    if (XGetTransientForHint(fl_display, fl_xid(window), &owner) == 0)
        return 0;
    return owner;
}

} // namespace guitest

// The X11 headers' short macro names would clash with the test's own names.
#undef Status
#undef Bool
#undef None
#undef Success
#undef True
#undef False
#undef Always
