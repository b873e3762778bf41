// LibBitmap: a bitmap that can load the icon of a file-system entry: a folder, an
// application (an executable file), a document, or any of these with a link mark when
// the entry is a symbolic link. Any thread.
#pragma once

#include "Bitmap.h"

class BNode;

enum icon_size {
    B_MINI_ICON = 16,
    B_LARGE_ICON = 32,
};

class LibBitmap : public BBitmap
{
public:
    // From an archive ("class" may be "LibBitmap" or "BBitmap").
    explicit LibBitmap(BMessage* archive);
    // The two flags are the platform's view and contiguity flags; they change nothing here.
    LibBitmap(BRect bounds, color_space space, bool acceptsViews = false,
              bool needsContiguous = false);

    // Loads the icon of the node at the bitmap's size. On failure one line goes to
    // standard error and the pixels are left as they were.
    void SetTo(BNode& node, icon_size size);
    void SetTo(const char* path, icon_size size);
};
