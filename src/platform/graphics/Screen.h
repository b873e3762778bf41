// Facts about a display screen. The platform layer cannot see the display by itself: the
// GUI glue installs a provider once a display is open, and without one every screen is
// a 0 x 0 screen with no colour space.
#pragma once

#include "GraphicsDefs.h"
#include "Rect.h"
#include "SupportDefs.h"

#include <functional>

struct screen_id {
    int32 id;
};

inline constexpr screen_id B_MAIN_SCREEN_ID = {0};

// What a provider reports for one screen.
struct screen_facts {
    BRect frame;                          // in pixels, both edges included
    color_space space = B_NO_COLOR_SPACE; // the screen's current colour space
};

// Answers the facts of a screen; returns false when it knows no such screen. It is
// called from any thread that constructs a BScreen, so it must answer from facts it
// keeps itself rather than by calling into the toolkit.
using ScreenFactsProvider = std::function<bool(screen_id, screen_facts*)>;

// A snapshot of one screen's facts, taken at construction. Plain value; any thread.
class BScreen
{
public:
    explicit BScreen(screen_id id = B_MAIN_SCREEN_ID);

    // True when a provider reported facts for the screen.
    bool IsValid() const { return fValid; }
    screen_id ID() const { return fID; }
    // The screen's frame; BRect(0, 0, -1, -1), a 0 x 0 frame, without a display.
    BRect Frame() const { return fFacts.frame; }
    // The screen's colour space; B_NO_COLOR_SPACE without a display.
    color_space ColorSpace() const { return fFacts.space; }

    // Installs the process-wide provider (an empty function removes it). Any thread;
    // screens built afterwards ask the new provider.
    static void SetProvider(ScreenFactsProvider provider);

private:
    screen_id fID;
    screen_facts fFacts;
    bool fValid = false;
};
