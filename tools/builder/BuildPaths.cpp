/*
 * Answers path questions either from the text alone, splitting on '/', or with one stat call
 * through SystemCalls each. RelativeTo splits both paths with Names, skips their common leading
 * names, climbs out of the rest of base and then descends into the rest of path; "." and ".." are
 * kept as plain names, never resolved.
 */
#include "BuildPaths.h"

#include "SystemCalls.h"

#include <vector>

namespace
{

// Empty names are dropped, so "/a//b/" gives {"a", "b"} and "" gives none; the <= lets a last name
// without a trailing slash still be taken.
std::vector<std::string> Names(const std::string& path)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

} // namespace

std::string BuildPaths::Leaf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string BuildPaths::Parent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string BuildPaths::Extension(const std::string& path)
{
    const std::string leaf = Leaf(path);
    const size_t dot = leaf.rfind('.');
    // A leading dot is no extension: ".profile" gives "", while "a.tar.gz" gives ".gz".
    if (dot == std::string::npos || dot == 0 || leaf == "..")
        return std::string();
    return leaf.substr(dot);
}

std::string BuildPaths::RelativeTo(const std::string& path, const std::string& base)
{
    const std::vector<std::string> to = Names(path);
    const std::vector<std::string> from = Names(base);
    // Example: path "/a/b/c" from base "/a/d" shares one name, giving "../b/c".
    size_t common = 0;
    while (common < to.size() && common < from.size() && to[common] == from[common])
        common++;
    std::string relative;
    for (size_t i = common; i < from.size(); i++)
        relative += relative.empty() ? ".." : "/..";
    for (size_t i = common; i < to.size(); i++)
        relative += (relative.empty() ? "" : "/") + to[i];
    return relative.empty() ? std::string(".") : relative;
}

bool BuildPaths::Exists(const std::string& path)
{
    struct stat st;
    // The link itself is examined, so a link whose target is gone still exists.
    return SystemCalls::GetLinkStat(path.c_str(), &st) == B_OK;
}

bool BuildPaths::IsFolder(const std::string& path)
{
    struct stat st;
    return SystemCalls::GetStat(path.c_str(), &st) == B_OK && S_ISDIR(st.st_mode);
}

bool BuildPaths::IsFile(const std::string& path)
{
    struct stat st;
    return SystemCalls::GetStat(path.c_str(), &st) == B_OK && S_ISREG(st.st_mode);
}

bool BuildPaths::IsLink(const std::string& path)
{
    struct stat st;
    return SystemCalls::GetLinkStat(path.c_str(), &st) == B_OK && S_ISLNK(st.st_mode);
}

uint64 BuildPaths::FileSize(const std::string& path)
{
    struct stat st;
    // A failed stat gives 0, just as an empty file does.
    return SystemCalls::GetStat(path.c_str(), &st) == B_OK ? uint64(st.st_size) : 0;
}
