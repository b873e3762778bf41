// BuildPaths: the builder's questions about paths, answered by the text alone (leaf,
// parent, extension, relative path) or by one call of the system seam each (existence,
// kind, size), so that every path is resolved once, by the kernel. Stateless; any thread.
#pragma once

#include "SupportDefs.h"

#include <string>

class BuildPaths
{
public:
    // The last name of path ("" for "/"), the path without it ("/" for a name at the
    // root, "" for a bare name), and the leaf's extension with its dot ("" when the leaf
    // has none or only starts with one).
    static std::string Leaf(const std::string& path);
    static std::string Parent(const std::string& path);
    static std::string Extension(const std::string& path);
    // path as seen from base, both absolute and normal ("." when they are the same).
    static std::string RelativeTo(const std::string& path, const std::string& base);

    // Whether an entry is at path (a link itself counts), whether path leads to a folder
    // or to a regular file (links followed), and whether it is a symbolic link.
    static bool Exists(const std::string& path);
    static bool IsFolder(const std::string& path);
    static bool IsFile(const std::string& path);
    static bool IsLink(const std::string& path);
    // The size of the file path leads to, 0 when it cannot be told.
    static uint64 FileSize(const std::string& path);
};
