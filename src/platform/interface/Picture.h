// BPicture: a recorded drawing. Here a picture is what the program records into one: a
// bitmap drawn at the origin, which the picture keeps by value. Any thread.
#pragma once

#include "Bitmap.h"

#include <memory>

class BPicture
{
public:
    BPicture() = default;
    explicit BPicture(const BBitmap& bitmap) : fBitmap(std::make_unique<BBitmap>(bitmap)) {}

    // The recorded bitmap, null for an empty picture.
    const BBitmap* Bitmap() const { return fBitmap.get(); }

private:
    std::unique_ptr<BBitmap> fBitmap;
};
