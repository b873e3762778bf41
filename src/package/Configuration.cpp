/*
 * Implements the schema's two helpers: LeafOf takes the text after the last slash, so "apps/Tool"
 * gives "Tool". ItemSize prefers the 64-bit size key.
 */
#include "Configuration.h"

#include "Message.h"

#include <cstring>

namespace config
{

const char* LeafOf(const char* path)
{
    if (path == nullptr)
        return "";
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

int64 ItemSize(const BMessage& item)
{
    int64 wide = 0;
    if (item.FindInt64(kFileSize64, &wide) == B_OK)
        return wide > 0 ? wide : 0;
    int32 size = 0;
    if (item.FindInt32(kFileSize, &size) == B_OK)
        return size > 0 ? size : 0;
    return 0;
}

} // namespace config
