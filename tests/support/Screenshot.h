// Pictures of windows for the documentation: when VELQUOR_SCREENSHOT_DIR names a folder,
// Shot saves the window's contents (cropped to the window) as NAME<suffix>.png there,
// the suffix coming from VELQUOR_SCREENSHOT_SUFFIX ("@2x" for a doubled scale). Needs
// ImageMagick's import. Main thread, for GUI test programs; include it after every other
// header (the X11 headers define short names others use).
#pragma once

#include "GuiPump.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace guitest
{

inline bool TakingScreenshots()
{
    const char* folder = getenv("VELQUOR_SCREENSHOT_DIR");
    return folder != nullptr && *folder != '\0';
}

// True when the picture was saved (or none was asked for).
inline bool Shot(Fl_Window* window, const std::string& name)
{
    if (!TakingScreenshots())
        return true;
    if (window == nullptr || !window->shown())
        return false;
    Settle();
    window->redraw();
    Fl::flush();
    XSync(fl_display, False);
    Settle();
    const char* suffix = getenv("VELQUOR_SCREENSHOT_SUFFIX");
    char id[32];
    snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(fl_xid(window)));
    std::string command = std::string("import -window ") + id + " '" +
                          getenv("VELQUOR_SCREENSHOT_DIR") + "/" + name +
                          (suffix != nullptr ? suffix : "") + ".png'";
    return system(command.c_str()) == 0;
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
