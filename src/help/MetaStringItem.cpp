/*
 * A string list item that carries a BMessage of metadata.
 */
#include "MetaStringItem.h"

MetaStringItem::MetaStringItem(const char* text) : BStringItem(text, 0, true) {}
