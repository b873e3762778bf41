// xmlTag: one element read by xmlParser: its name, its own text (without its children's),
// where it sits in its parent's text, its attributes and its child elements in document
// order. A value: copying copies the whole subtree. One thread at a time.
#pragma once

#include "LibString.h"
#include "LinkList.h"
#include "SupportDefs.h"
#include "xmlTagModifiers.h"

class xmlTag
{
public:
    xmlTag();
    xmlTag(const xmlTag& other);
    xmlTag(xmlTag&& other) noexcept;
    virtual ~xmlTag();
    xmlTag& operator=(const xmlTag& other);
    xmlTag& operator=(xmlTag&& other) noexcept;
    // Tags compare by name only, case-sensitive.
    bool operator==(const xmlTag& other) const;

    void SetName(const char* name);
    // Appends one character; a space or tab is dropped while the content is empty.
    void AddContent(const char& character);
    // Removes trailing whitespace from the content.
    void StripTrailingContent();
    // Appends a deep copy of child.
    void AddChild(const xmlTag& child);
    // Appends child, taking its subtree.
    void AddChild(xmlTag&& child);
    // The length of the parent's content when this element began.
    void SetParentLocation(const int32& location);
    // Empty name and content, location 0, no children, no attributes.
    void Clear();

    const LibString& Name() const { return fName; }
    const LibString& Content() const { return fContent; }
    int32 ParentLocation() const { return fParentLocation; }
    LinkList<xmlTag>& Children() { return fChildren; }
    const LinkList<xmlTag>& Children() const { return fChildren; }
    xmlTagModifiers& Modifiers() { return fModifiers; }
    const xmlTagModifiers& Modifiers() const { return fModifiers; }

    // Name, content, location, attributes and every child's own output, to standard error.
    virtual void PrintToStream();

private:
    LibString fName;
    LibString fContent;
    int32 fParentLocation = 0;
    LinkList<xmlTag> fChildren;
    xmlTagModifiers fModifiers;
};
