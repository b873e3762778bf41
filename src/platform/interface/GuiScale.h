// One scale factor for every pixel position and font size of the GUI, so the window stays
// usable on high-density screens. Positions in the program are written in the units the
// layout was designed in; Scaled turns them into screen pixels. Set once at start-up, on
// the main thread, before windows are built; read from any thread.
#pragma once

// The factor in use (1 until set).
float GuiScale();
void SetGuiScale(float scale);
// The factor the environment asks for: GDK_SCALE when set, else the display's Xft.dpi
// divided by 96 when the display is open and sets it, else the screen's physical density
// (ScaleForPhysicalSize); kept within 1/2 to 8.
float DetectGuiScale();
// The factor for a screen that many pixels and millimetres wide, used when neither
// GDK_SCALE nor Xft.dpi says: 1 below 144 dots per inch, else the density over 96 in
// steps of a half.
float ScaleForPhysicalSize(int pixels, int millimetres);

// A layout length in pixels, rounded to the nearest pixel.
int Scaled(float value);
// The pixel length of the span from a to b, so that neighbouring spans meet exactly.
int ScaledSpan(float from, float to);
// A layout length from pixels.
float Unscaled(int pixels);
// A font size in pixels, at least 1.
int ScaledFontSize(float size);

// The toolkit's number of the GUI's two faces: Helvetica and Helvetica Bold.
int GuiFont(bool bold);
