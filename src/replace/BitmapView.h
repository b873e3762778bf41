// BitmapView: a 32 x 32 view showing the large icon of an entry over the panel colour.
// Main thread.
#pragma once

#include "View.h"

#include <memory>

class LibBitmap;

class BitmapView : public BView
{
public:
    BitmapView(BPoint where, const char* name, const char* path);
    ~BitmapView() override;

    const LibBitmap* Bitmap() const { return fBitmap.get(); }
    void Draw(BRect updateRect) override;

private:
    std::unique_ptr<LibBitmap> fBitmap;
};
