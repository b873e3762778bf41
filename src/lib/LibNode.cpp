/*
 * Adds to BNode a string-attribute writer that replaces the attribute as a whole instead of
 * overwriting it in place.
 */
#include "LibNode.h"

#include "TypeConstants.h"

#include <cstring>

status_t LibNode::WriteStringAttr(const char* name, const char* value)
{
    if (name == nullptr || value == nullptr)
        return B_BAD_VALUE;
    if (InitCheck() != B_OK)
        return InitCheck();
    // A fresh attribute, so that no longer earlier value leaves bytes behind.
    status_t removed = RemoveAttr(name);
    // A missing attribute is the normal case on a first write, not an error.
    if (removed != B_OK && removed != B_ENTRY_NOT_FOUND)
        return removed;
    size_t length = std::strlen(value);
    ssize_t written = WriteAttr(name, B_STRING_TYPE, 0, value, length);
    if (written < 0)
        return status_t(written);
    // A short write would leave a truncated value, so the attribute is removed before B_ERROR is
    // returned.
    if (size_t(written) != length) {
        RemoveAttr(name);
        return B_ERROR;
    }
    return B_OK;
}
