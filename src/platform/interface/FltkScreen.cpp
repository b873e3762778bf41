/*
 * Keeps one snapshot of the main screen's frame and colour space behind a mutex.
 * RefreshFltkScreenFacts fills the snapshot from the toolkit's first screen and the display
 * driver's depth. The provider that is installed for BScreen copies the snapshot out, and only for
 * the main screen id.
 */
#include "FltkScreen.h"

#include "DisplayDriver.h"
#include "GuiScale.h"
#include "Screen.h"

#include <FL/Fl.H>

#include <mutex>

namespace
{

std::mutex sLock;
screen_facts sFacts;

// Depths 32 and 24, and any other depth above 24, give B_RGB32; unlisted depths of 24 or less give
// B_NO_COLOR_SPACE.
color_space SpaceForDepth(int depth)
{
    switch (depth) {
    case 32:
    case 24:
        return B_RGB32;
    case 16:
        return B_RGB16;
    case 15:
        return B_RGB15;
    case 8:
        return B_CMAP8;
    default:
        return depth > 24 ? B_RGB32 : B_NO_COLOR_SPACE;
    }
}

} // namespace

void RefreshFltkScreenFacts()
{
    int x = 0, y = 0, w = 0, h = 0;
    Fl::screen_xywh(x, y, w, h, 0);
    int depth = DisplayDriver::Default().Depth();
    screen_facts facts;
    // The frame is in layout units and includes its right and bottom edges: 1920 pixels at scale 2
    // give a right edge of 959.
    facts.frame = BRect(0, 0, Unscaled(w) - 1, Unscaled(h) - 1);
    facts.space = SpaceForDepth(depth);
    std::lock_guard<std::mutex> lock(sLock);
    sFacts = facts;
}

void InstallFltkScreenProvider()
{
    RefreshFltkScreenFacts();
    BScreen::SetProvider([](screen_id id, screen_facts* facts) {
        if (id.id != B_MAIN_SCREEN_ID.id || facts == nullptr)
            return false;
        std::lock_guard<std::mutex> lock(sLock);
        *facts = sFacts;
        // facts has already been overwritten when this reports false for an invalid frame.
        return sFacts.frame.IsValid();
    });
}
