// xmlTagModifiers: the attributes of one markup tag, kept as string fields of a message,
// one field per attribute name with one value per occurrence, in order of appearance.
// A value; one thread at a time may use a given table.
#pragma once

#include "Message.h"

class xmlTagModifiers : public BMessage
{
public:
    xmlTagModifiers() = default;
    xmlTagModifiers(const xmlTagModifiers& other) = default;
    xmlTagModifiers(xmlTagModifiers&& other) noexcept = default;
    xmlTagModifiers& operator=(const xmlTagModifiers& other);
    xmlTagModifiers& operator=(xmlTagModifiers&& other) noexcept;

    // Removes every attribute.
    void Clear();
    // Attribute tables never compare equal, so tags compare by name alone.
    bool operator==(const xmlTagModifiers& other) const;
};
