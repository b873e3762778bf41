// LibLabelControl: a view with a bold label at its left and an optional colon before the
// divider, dimmed when disabled. Main thread.
#pragma once

#include "View.h"

class BStringView;

class LibLabelControl : public BView
{
public:
    // label and colon may be null (no view).
    LibLabelControl(BRect frame, float divider, const char* name, const char* label, float topInset,
                    const char* colon, uint32 resizingMode);

    virtual void SetEnabled(bool enabled);
    BStringView* LabelView() const { return fLabel; }
    BStringView* ColonView() const { return fColon; }

private:
    BStringView* fLabel = nullptr;
    BStringView* fColon = nullptr;
};
