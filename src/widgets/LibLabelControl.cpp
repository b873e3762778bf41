/*
 * Builds the label and the colon as bold 12-point string views inside the control, each as tall as
 * the frame less topInset. SetEnabled recolours both to show the state.
 */
#include "LibLabelControl.h"

#include "LibSystemColor.h"
#include "StringView.h"

LibLabelControl::LibLabelControl(BRect frame, float divider, const char* name, const char* label,
                                 float topInset, const char* colon, uint32 resizingMode)
    : BView(frame, name, resizingMode, B_WILL_DRAW)
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    float bottom = frame.Height() - topInset;
    if (label != nullptr) {
        // With a colon, the label ends 12 units before the divider, leaving room for the colon
        // view from divider-11 to divider-2. For example, divider 100 gives a label from 0 to 88
        // and a colon from 89 to 98.
        float right = colon != nullptr ? divider - 12 : divider - 2;
        fLabel = new BStringView(BRect(0, 0, right, bottom), "label", label);
        fLabel->SetFont(be_bold_font);
        fLabel->SetFontSize(12);
        fLabel->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
        AddChild(fLabel);
    }
    if (colon != nullptr) {
        fColon = new BStringView(BRect(divider - 11, 0, divider - 2, bottom), "colon", colon);
        fColon->SetFont(be_bold_font);
        fColon->SetFontSize(12);
        fColon->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
        AddChild(fColon);
    }
}

void LibLabelControl::SetEnabled(bool enabled)
{
    // Black or mid-grey is mapped to the nearest system colour, and Invalidate makes each existing
    // view redraw in it.
    rgb_color color =
        lib_nearest_system_color(enabled ? rgb_color{0, 0, 0, 255} : rgb_color{128, 128, 128, 255});
    for (BStringView* view : {fLabel, fColon}) {
        if (view != nullptr) {
            view->SetHighColor(color);
            view->Invalidate();
        }
    }
}
