#include "GuiScale.h"

#include "Environment.h"

#include <FL/x.H>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

std::atomic<float> sScale{1.0f};

float Clamp(float scale)
{
    if (!std::isfinite(scale) || scale <= 0)
        return 1;
    return std::fmin(8.0f, std::fmax(0.5f, scale));
}

// The value of "Xft.dpi" in the display's resource database, or 0.
float XftDpi()
{
    if (fl_display == nullptr)
        return 0;
    const char* resources = XResourceManagerString(fl_display);
    if (resources == nullptr)
        return 0;
    const char* at = resources;
    while ((at = std::strstr(at, "Xft.dpi:")) != nullptr) {
        if (at == resources || at[-1] == '\n') {
            char* end = nullptr;
            float dpi = std::strtof(at + 8, &end);
            if (end != at + 8 && dpi > 0)
                return dpi;
        }
        at += 8;
    }
    return 0;
}

} // namespace

float GuiScale()
{
    return sScale.load();
}

void SetGuiScale(float scale)
{
    sScale.store(Clamp(scale));
}

float DetectGuiScale()
{
    if (std::string text = Environment::Value("GDK_SCALE"); !text.empty()) {
        const char* gdk = text.c_str();
        char* end = nullptr;
        float scale = std::strtof(gdk, &end);
        if (end != gdk && scale > 0)
            return Clamp(scale);
    }
    if (float dpi = XftDpi(); dpi > 0)
        return Clamp(dpi / 96.0f);
    if (fl_display != nullptr) {
        int screen = DefaultScreen(fl_display);
        return ScaleForPhysicalSize(DisplayWidth(fl_display, screen),
                                    DisplayWidthMM(fl_display, screen));
    }
    return 1;
}

float ScaleForPhysicalSize(int pixels, int millimetres)
{
    if (pixels <= 0 || millimetres <= 0)
        return 1;
    float dpi = float(pixels) * 25.4f / float(millimetres);
    // Only a clearly dense screen counts: many screens report sizes that are only roughly
    // right, and an ordinary one must stay at 1. Steps of a half.
    if (dpi < 144)
        return 1;
    return Clamp(std::round(dpi / 96.0f * 2) / 2);
}

int Scaled(float value)
{
    return int(std::lround(value * GuiScale()));
}

int ScaledSpan(float from, float to)
{
    return Scaled(to) - Scaled(from);
}

float Unscaled(int pixels)
{
    return float(pixels) / GuiScale();
}

int ScaledFontSize(float size)
{
    return std::max(1, Scaled(size));
}
