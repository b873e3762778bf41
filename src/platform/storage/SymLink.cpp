/*
 * Opens a node by path through BNode::SetTo and keeps it only when its stat shows a symbolic link.
 * Otherwise it unsets the node and records B_BAD_VALUE. The entry_ref and BEntry overloads turn
 * their argument into path text and reuse the path overload. The string ReadLink reads the link's
 * target text through SystemCalls, and the buffer ReadLink and IsAbsolute are built on it.
 */
#include "SymLink.h"

#include "Entry.h"
#include "SystemCalls.h"

#include <algorithm>
#include <cstring>
#include <vector>

BSymLink::BSymLink(const char* path)
{
    SetTo(path);
}

BSymLink::BSymLink(const entry_ref* ref)
{
    SetTo(ref);
}

BSymLink::BSymLink(const BEntry* entry)
{
    SetTo(entry);
}

status_t BSymLink::SetTo(const char* path)
{
    status_t status = BNode::SetTo(path);
    if (status != B_OK)
        return status;
    struct stat st;
    // A node that fails to stat or is not a link is released, so InitCheck then reports
    // B_BAD_VALUE rather than an opened node of another kind.
    if (GetStat(&st) != B_OK || !S_ISLNK(st.st_mode)) {
        Unset();
        return SetInitStatus(B_BAD_VALUE);
    }
    return B_OK;
}

status_t BSymLink::SetTo(const entry_ref* ref)
{
    if (ref == nullptr)
        return SetInitStatus(B_BAD_VALUE);
    std::string path = ref->Path();
    // An empty path means the ref names nothing, so this fails with B_ENTRY_NOT_FOUND and the node
    // is not opened.
    return path.empty() ? SetInitStatus(B_ENTRY_NOT_FOUND) : SetTo(path.c_str());
}

status_t BSymLink::SetTo(const BEntry* entry)
{
    if (entry == nullptr || entry->InitCheck() != B_OK)
        return SetInitStatus(B_BAD_VALUE);
    return SetTo(entry->PathText().c_str());
}

status_t BSymLink::ReadLink(std::string* target) const
{
    if (target == nullptr)
        return B_BAD_VALUE;
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    std::string text;
    status_t status = SystemCalls::ReadLink(PathText().c_str(), &text);
    if (status != B_OK)
        return status;
    // Longer than any path the kits take.
    if (text.size() >= 65536)
        return B_NAME_TOO_LONG;
    *target = std::move(text);
    return B_OK;
}

ssize_t BSymLink::ReadLink(char* buffer, size_t size) const
{
    if (buffer == nullptr || size == 0)
        return B_BAD_VALUE;
    std::string target;
    status_t status = ReadLink(&target);
    if (status != B_OK)
        return status;
    // Copies at most size - 1 bytes so the NUL always fits: a 10-byte target with size 8 copies 7
    // bytes and returns 7, so a return of size - 1 may mean the target was cut off.
    size_t count = std::min(target.size(), size - 1);
    memcpy(buffer, target.data(), count);
    buffer[count] = '\0';
    return ssize_t(count);
}

bool BSymLink::IsAbsolute() const
{
    std::string target;
    // Any failure, including an unset object, and an empty target both count as not absolute.
    return ReadLink(&target) == B_OK && !target.empty() && target[0] == '/';
}
