/*
 * Forwards copy and move assignment to BMessage, clears by emptying the message, and makes every
 * comparison false.
 */
#include "xmlTagModifiers.h"

#include <utility>

xmlTagModifiers& xmlTagModifiers::operator=(const xmlTagModifiers& other)
{
    BMessage::operator=(other);
    return *this;
}

xmlTagModifiers& xmlTagModifiers::operator=(xmlTagModifiers&& other) noexcept
{
    BMessage::operator=(std::move(other));
    return *this;
}

void xmlTagModifiers::Clear()
{
    MakeEmpty();
}

bool xmlTagModifiers::operator==(const xmlTagModifiers&) const
{
    return false;
}
