/*
 * Implements the xmlTag value. Copying and moving carry the name, content, parent location, child
 * list and attributes together, and a moved-from tag is cleared so it reads as an empty tag. The
 * parser builds content one character at a time: leading blanks are dropped as they arrive, and
 * trailing whitespace is stripped afterwards. Each child is a new heap tag, copied or moved from
 * the one given, and handed to the child list.
 */
#include "xmlTag.h"

#include <cstdio>

xmlTag::xmlTag() = default;

xmlTag::xmlTag(const xmlTag& other) = default;

xmlTag::xmlTag(xmlTag&& other) noexcept
    : fName(std::move(other.fName)), fContent(std::move(other.fContent)),
      fParentLocation(other.fParentLocation), fChildren(std::move(other.fChildren)),
      fModifiers(std::move(other.fModifiers))
{
    // The source is left empty with location 0, not half-moved, so it can be reused like a fresh
    // tag.
    other.Clear();
}

xmlTag::~xmlTag() = default;

xmlTag& xmlTag::operator=(const xmlTag& other)
{
    if (this != &other) {
        fName = other.fName;
        fContent = other.fContent;
        fParentLocation = other.fParentLocation;
        fChildren = other.fChildren;
        fModifiers = other.fModifiers;
    }
    return *this;
}

xmlTag& xmlTag::operator=(xmlTag&& other) noexcept
{
    // Without this guard, the Clear below would wipe the data this tag had just moved into itself.
    if (this != &other) {
        fName = std::move(other.fName);
        fContent = std::move(other.fContent);
        fParentLocation = other.fParentLocation;
        fChildren = std::move(other.fChildren);
        fModifiers = std::move(other.fModifiers);
        other.Clear();
    }
    return *this;
}

bool xmlTag::operator==(const xmlTag& other) const
{
    // Content, children, location and attributes play no part, so two tags with the same name are
    // equal.
    return fName == other.fName;
}

void xmlTag::SetName(const char* name)
{
    fName = name;
}

void xmlTag::AddContent(const char& character)
{
    // Only blanks before the first character are dropped; once content has a character, every
    // space and tab is kept. For example, "  a b" becomes "a b". Newlines are never dropped here.
    if ((character == ' ' || character == '\t') && fContent.Length() == 0)
        return;
    fContent += character;
}

void xmlTag::StripTrailingContent()
{
    fContent.StripSpaces(LibString::kTrailing);
}

void xmlTag::AddChild(const xmlTag& child)
{
    fChildren.Insert(std::make_unique<xmlTag>(child));
}

void xmlTag::AddChild(xmlTag&& child)
{
    fChildren.Insert(std::make_unique<xmlTag>(std::move(child)));
}

void xmlTag::SetParentLocation(const int32& location)
{
    fParentLocation = location;
}

void xmlTag::Clear()
{
    fName = "";
    fContent = "";
    fParentLocation = 0;
    fChildren.Clear();
    fModifiers.Clear();
}

void xmlTag::PrintToStream()
{
    // An empty name or content prints as nothing when String() returns null.
    fprintf(stderr, "xmlTag: <%s>\n", fName.String() ? fName.String() : "");
    fprintf(stderr, "\tcontents <%s>\n", fContent.String() ? fContent.String() : "");
    fprintf(stderr, "\tParent Local : %ld\n", long(fParentLocation));
    fModifiers.PrintToStream(stderr);
    // Each child prints its own subtree in turn, so the whole tree comes out depth-first.
    for (xmlTag* child = fChildren.First(); child; child = fChildren.Next())
        child->PrintToStream();
}
