/*
 * Builds the tip's text view with B_PULSE_NEEDED, so each window pulse reaches Pulse and runs the
 * stored action when one is set.
 */
#include "LibTipString.h"

LibTipString::LibTipString()
    : BStringView(BRect(0, 0, 100, 13), "text_view", "", B_FOLLOW_ALL_SIDES,
                  B_WILL_DRAW | B_PULSE_NEEDED)
{
    SetViewColor({255, 255, 203, 255});
    SetFontSize(10);
}

void LibTipString::Pulse()
{
    if (fPulseAction)
        fPulseAction();
}
