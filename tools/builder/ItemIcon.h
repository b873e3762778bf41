// ItemIcon: the small icon an install item carries in its file_icon: an archived 16 x 16
// colour-mapped bitmap of class "LibBitmap", drawn per kind of item (a page for a file, a
// diamond for an application, a folder for a folder). Stateless; any thread.
#pragma once

#include "Message.h"
#include "SupportDefs.h"

class BBitmap;

class ItemIcon
{
public:
    static constexpr int32 kSize = 16;
    static constexpr const char* kClassName = "LibBitmap";

    // The archive for kind (0 file, 1 application, 2 folder; others draw as a file).
    static BMessage Archive(int8 kind);
    // The archive of source scaled down (or up) to 16 x 16, each pixel the average of the
    // area it covers, mostly transparent areas transparent. False when source cannot be
    // read as colours.
    static bool Scaled(const BBitmap& source, BMessage* archive);
};
