/*
 * Keeps paths as absolute text in lexical normal form. Normalize makes a path absolute against the
 * working folder, splits it at slashes, drops empty and "." parts, and pops one part for each
 * "..". SetTo joins path and leaf, normalizes and checks the length, and with normalize resolves
 * the folder part through RealPath. Append, GetParent and the entry_ref overload all end in SetTo,
 * so every stored path passes through it.
 */
#include "Path.h"

#include "SystemCalls.h"

#include <vector>

namespace
{

std::string CurrentFolder()
{
    std::string folder;
    // When the working folder cannot be read, relative paths are taken against the root.
    if (SystemCalls::GetWorkingFolder(&folder) != B_OK)
        return "/";
    return folder;
}

} // namespace

std::string_view BPath::ParentText(std::string_view path)
{
    size_t slash = path.find_last_of('/');
    // "name" and "/a" both give "/", while "/a/b" gives "/a".
    if (slash == std::string_view::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BPath::Normalize(const std::string& path)
{
    if (path.empty())
        return std::string();
    std::string full = path[0] == '/' ? path : CurrentFolder() + "/" + path;
    std::vector<std::string> parts;
    size_t start = 0;
    // The <= also handles the text after the last slash: "/a/b" yields "", "a" and "b", then start
    // passes the end.
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos)
            end = full.size();
        std::string part = full.substr(start, end - start);
        // A ".." at the root is dropped, so "/../x" becomes "/x".
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    std::string result;
    for (const auto& part : parts)
        result += "/" + part;
    // When every part was removed, as in "/a/..", the result is the root.
    return result.empty() ? "/" : result;
}

BPath::BPath() = default;

BPath::BPath(const char* path, const char* leaf, bool normalize)
{
    SetTo(path, leaf, normalize);
}

BPath::BPath(const entry_ref* ref)
{
    SetTo(ref);
}

status_t BPath::SetTo(const char* path, const char* leaf, bool normalize)
{
    Unset();
    if (path == nullptr || path[0] == '\0')
        return fStatus = B_BAD_VALUE;
    if (leaf != nullptr && leaf[0] == '/')
        return fStatus = B_BAD_VALUE;
    std::string full = path;
    if (leaf != nullptr && leaf[0] != '\0')
        full += "/" + std::string(leaf);
    std::string normal = Normalize(full);
    if (normal.size() >= B_PATH_NAME_LENGTH)
        return fStatus = B_NAME_TOO_LONG;
    if (normalize) {
        // Resolve the folder part through links; the leaf itself need not exist.
        size_t slash = normal.rfind('/');
        // For "/x" the folder is "/" and the leaf is "x"; for "/" the leaf is empty and the
        // resolved root stands alone.
        std::string folder = slash == 0 ? "/" : normal.substr(0, slash);
        std::string last = normal.substr(slash + 1);
        std::string base;
        status_t status = SystemCalls::RealPath(folder.c_str(), &base);
        if (status != B_OK)
            return fStatus = status;
        // This avoids a doubled slash when the folder resolves to the root.
        normal = last.empty() ? base : (base == "/" ? "/" + last : base + "/" + last);
    }
    fPath = std::move(normal);
    return fStatus = B_OK;
}

status_t BPath::SetTo(const entry_ref* ref)
{
    Unset();
    if (ref == nullptr)
        return fStatus = B_BAD_VALUE;
    std::string path = ref->Path();
    if (path.empty())
        return fStatus = B_ENTRY_NOT_FOUND;
    return SetTo(path.c_str());
}

status_t BPath::Append(const char* path, bool normalize)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (path == nullptr || path[0] == '/')
        return B_BAD_VALUE;
    // Copied because SetTo starts with Unset, which clears fPath.
    std::string base = fPath;
    return SetTo(base.c_str(), path, normalize);
}

void BPath::Unset()
{
    fPath.clear();
    fStatus = B_NO_INIT;
}

const char* BPath::Path() const
{
    return fStatus == B_OK ? fPath.c_str() : nullptr;
}

const char* BPath::Leaf() const
{
    if (fStatus != B_OK)
        return nullptr;
    // A normal path always holds a slash, so the root gives "".
    return fPath.c_str() + fPath.rfind('/') + 1;
}

status_t BPath::GetParent(BPath* parent) const
{
    if (parent == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (fPath == "/")
        return B_ENTRY_NOT_FOUND;
    size_t slash = fPath.rfind('/');
    return parent->SetTo(slash == 0 ? "/" : fPath.substr(0, slash).c_str());
}

bool BPath::operator==(const BPath& other) const
{
    // Two uninitialised paths are equal only when their failure statuses match.
    return fStatus == other.fStatus && fPath == other.fPath;
}

bool BPath::operator==(const char* path) const
{
    // Null matches any uninitialised path.
    if (path == nullptr)
        return fStatus != B_OK;
    return fStatus == B_OK && fPath == path;
}
