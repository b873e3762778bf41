// X11DisplayDriver: the display driver for an X server. The display is the one DISPLAY
// names; the desktop's density is its resource database's Xft.dpi, the window manager's
// hints go through _MOTIF_WM_HINTS. Main thread.
#pragma once

#include "DisplayDriver.h"

class X11DisplayDriver : public DisplayDriver
{
public:
    bool Open() override;
    bool IsOpen() const override;
    float SettingsDpi() const override;
    bool ScreenWidth(int& pixels, int& millimetres) const override;
    int Depth() const override;
    void SetWindowFunctions(Fl_Window* window, uint32 flags) override;

    // The value of "Xft.dpi" in a resource database's text, or 0 when it has none.
    static float DpiFromResources(const char* resources);

private:
    bool fTried = false;
};
