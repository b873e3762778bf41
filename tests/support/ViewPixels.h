// What a window looks like, drawn off screen: for tests of a view's drawing that must not
// depend on the window manager mapping the window in time. Main thread, display open.
// Include it after every other header: the X11 headers it brings define short names.
#pragma once

#include "Window.h"

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Image_Surface.H>

#include <algorithm>
#include <functional>
#include <vector>

namespace guitest
{

struct Pixel {
    int red, green, blue;
};

class WindowPixels
{
public:
    // Draws the window's views as they are now.
    explicit WindowPixels(BWindow* window)
    {
        Fl_Double_Window* toolkit = window->FlWindow();
        fWidth = toolkit->w();
        fHeight = toolkit->h();
        Fl_Image_Surface surface(fWidth, fHeight);
        surface.set_current();
        surface.draw(toolkit, 0, 0);
        Fl_RGB_Image* image = surface.image();
        Fl_Display_Device::display_device()->set_current();
        const unsigned char* data = reinterpret_cast<const unsigned char*>(image->data()[0]);
        int depth = image->d();
        for (int i = 0; i < fWidth * fHeight; i++)
            fPixels.push_back({data[i * depth], data[i * depth + 1], data[i * depth + 2]});
        delete image;
    }

    Pixel At(int x, int y) const { return fPixels[size_t(y * fWidth + x)]; }

    // How many pixels of the area (window pixels) pass the test.
    int Count(int x, int y, int w, int h, const std::function<bool(Pixel)>& test) const
    {
        int count = 0;
        for (int row = std::max(0, y); row < std::min(fHeight, y + h); row++) {
            for (int column = std::max(0, x); column < std::min(fWidth, x + w); column++)
                count += test(At(column, row)) ? 1 : 0;
        }
        return count;
    }

private:
    int fWidth = 0, fHeight = 0;
    std::vector<Pixel> fPixels;
};

} // namespace guitest
