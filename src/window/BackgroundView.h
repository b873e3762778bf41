// BackgroundView: the panel-coloured view "bgview" that fills the installer window and
// holds every other view. Main thread.
#pragma once

#include "View.h"

class BackgroundView : public BView
{
public:
    explicit BackgroundView(BRect frame);
    void Draw(BRect updateRect) override;
};
