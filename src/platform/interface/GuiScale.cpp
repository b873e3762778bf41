/*
 * Holds the GUI scale in an atomic, so any thread can read it, and converts between layout units
 * and pixels with it. DetectGuiScale tries GDK_SCALE, then the display's dpi setting over 96, then
 * the physical density. Whatever it returns lies between 0.5 and 8.
 */
#include "GuiScale.h"

#include "DisplayDriver.h"
#include "Environment.h"

#include <FL/Enumerations.H>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>

namespace
{

std::atomic<float> sScale{1.0f};

float Clamp(float scale)
{
    // Non-finite or non-positive input falls back to 1, not to the lower bound of 0.5.
    if (!std::isfinite(scale) || scale <= 0)
        return 1;
    return std::fmin(8.0f, std::fmax(0.5f, scale));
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
        // A value that does not start with a number, or is not positive, is ignored and detection
        // moves on to the display.
        if (end != gdk && scale > 0)
            return Clamp(scale);
    }
    DisplayDriver& display = DisplayDriver::Default();
    if (float dpi = display.SettingsDpi(); dpi > 0)
        return Clamp(dpi / 96.0f);
    int pixels = 0, millimetres = 0;
    if (display.ScreenWidth(pixels, millimetres))
        return ScaleForPhysicalSize(pixels, millimetres);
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
    // Rounds twice the ratio to get half steps: 250 dpi gives 250/96*2 = 5.21, which rounds to 5
    // and so to 2.5.
    return Clamp(std::round(dpi / 96.0f * 2) / 2);
}

int Scaled(float value)
{
    return int(std::lround(value * GuiScale()));
}

int ScaledSpan(float from, float to)
{
    // Rounding both ends, not the length, keeps spans gap-free. At scale 1.5, 0 to 1 gives 2 and 1
    // to 2 gives 3-2 = 1, so together they give 3, which is Scaled(2).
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

int GuiFont(bool bold)
{
    return bold ? FL_HELVETICA_BOLD : FL_HELVETICA;
}
