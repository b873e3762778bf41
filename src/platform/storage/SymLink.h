// BSymLink: a symbolic link node. Its attributes live in the fallback store, since
// Linux refuses user attributes on links. Not thread-safe.
#pragma once

#include "Node.h"

class BDirectory;

class BSymLink : public BNode
{
public:
    BSymLink() = default;
    explicit BSymLink(const char* path);
    explicit BSymLink(const entry_ref* ref);
    explicit BSymLink(const BEntry* entry);

    // B_BAD_VALUE when the node is not a symbolic link.
    status_t SetTo(const char* path);
    status_t SetTo(const entry_ref* ref);
    status_t SetTo(const BEntry* entry);

    // Copies the link's target, NUL-terminated, into buffer; returns its length.
    ssize_t ReadLink(char* buffer, size_t size) const;
    status_t ReadLink(std::string* target) const;
    bool IsAbsolute() const;
};
