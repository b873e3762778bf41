// MetaStringItem: one entry of the help contents, a text with its metadata: the string
// fields "PAGE" (the page it shows, at most one) and "VIEW" (the view paths it is the
// topic for, in file order). Main thread.
#pragma once

#include "ListItem.h"
#include "Message.h"

class MetaStringItem : public BStringItem
{
public:
    explicit MetaStringItem(const char* text);

    BMessage& Metadata() { return fMetadata; }
    const BMessage& Metadata() const { return fMetadata; }

private:
    BMessage fMetadata;
};
