// LibNode: a node of the file system (a link is the link itself, never its target) with
// typed attribute helpers. A BNode; one thread at a time may use a given object.
#pragma once

#include "Node.h"
#include "SupportDefs.h"

class LibNode : public BNode
{
public:
    LibNode() = default;
    // Opens the node at path without following a final link; check InitCheck.
    explicit LibNode(const char* path) : BNode(path) {}

    // Replaces the attribute name by the bytes of value (no terminator) as a string
    // attribute at offset 0. B_OK, or the error of the removal or the write (the node
    // then holds no attribute of that name).
    status_t WriteStringAttr(const char* name, const char* value);
};
