/*
 * Panel-coloured view that fills the window; Draw paints nothing, so the view colour alone shows.
 */
#include "BackgroundView.h"

BackgroundView::BackgroundView(BRect frame)
    : BView(frame, "bgview", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

void BackgroundView::Draw(BRect) {}
